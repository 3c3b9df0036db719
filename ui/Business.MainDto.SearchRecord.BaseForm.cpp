/*
 * Lists the records of one class in a read-only grid and hands the slug of the chosen one to a
 * record window. The constructor declares the dataset and widgets, a descendant adds its own
 * fields, and ConstructSteps then creates the dataset and connects grid and signals. Showing the
 * window, toggling the inactive box or pressing refresh leads to SearchRecords, which fills the
 * dataset from a background task. Choosing a row or starting a new record goes to the owning
 * record window if there is one, otherwise to the window paired with ClassName().
 */
#include "Business.MainDto.SearchRecord.BaseForm.h"

#include "Base.DataSetGrid.h"

#include "Business.MainDto.MultiRecord.BaseForm.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.h"
#include "Zo.Model.h"
#include "Zo.Querying.Impl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TMainDtoSearchRecordBaseForm::TMainDtoSearchRecordBaseForm(QWidget* AOwner) : TBaseDialogForm(AOwner)
{
    // Qt draws a widget that has a parent inside it unless it carries a window flag.
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    // Null when there is no owner or the owner is another kind of window; acOkExecute and
    // acNewExecute choose their route by this.
    FMainForm = qobject_cast<TMainDtoMultiRecordBaseForm*>(AOwner);
    setWindowTitle(QStringLiteral("Pesquisa de registros"));
    resize(752, 553);

    FRecords = new TObjectDataSet(this);
    FRecords->setObjectName(QStringLiteral("odsRecords"));
    FRecords->SetLookupEnabled(false);
    // These four names are used again below: ConstructSteps hides their columns, the strike-out
    // reads Inactive and acOkExecute reads Slug. Renaming one means changing those places too.
    FRecords->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FRecords->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FRecords->AddFieldDef(QStringLiteral("Version"), ftInteger);
    FRecords->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);

    auto* content = new QVBoxLayout(LayoutGroupContent());
    content->setContentsMargins(8, 8, 8, 0);

    TDataSetGridOptions options;
    options.Buttons = 0;
    options.ReadOnly = true;
    options.Sortable = true;
    options.RowIndicator = true;
    options.ViewObjectName = QStringLiteral("grdRecords");
    FGrid = new TDataSetGrid(FRecords, {}, options, LayoutGroupContent());
    FGrid->setObjectName(QStringLiteral("grdRecordsGrid"));
    FNavigatorRefresh = FGrid->AddCustomButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                               QStringLiteral("Atualizar"), QStringLiteral("NavigatorRefresh"));
    content->addWidget(FGrid, 1);

    FSelectInactive = new QCheckBox(QStringLiteral("Selecionar registros inativos"), LayoutGroupContent());
    FSelectInactive->setObjectName(QStringLiteral("ctSelectInactiveRecords"));
    content->addWidget(FSelectInactive);

    FNew = ActionList()->AddAction(
        QStringLiteral("Novo registro..."), [this] { acNewExecute(); }, QStringLiteral("acNew"));
    FNewButton = new QPushButton(LayoutGroupFooter());
    FNewButton->setObjectName(QStringLiteral("btNewRecord"));
    TComponentFunctions::BindButtonToAction(FNewButton, FNew);
    // Index 0 puts the button ahead of whatever the footer already holds.
    if (auto* footer = qobject_cast<QHBoxLayout*>(LayoutGroupFooter()->layout()))
        footer->insertWidget(0, FNewButton);
    acOk()->setText(QStringLiteral("&Selecionar"));
    btOk()->setFixedSize(95, 25);
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
}

QTableView* TMainDtoSearchRecordBaseForm::grdRecords() const { return FGrid->View(); }

TDataSetTableModel* TMainDtoSearchRecordBaseForm::GridModel() const { return FGrid->Model(); }

QSortFilterProxyModel* TMainDtoSearchRecordBaseForm::FindProxy() const { return FGrid->Proxy(); }

QLineEdit* TMainDtoSearchRecordBaseForm::FindPanel() const { return FGrid->FindPanel(); }

QLabel* TMainDtoSearchRecordBaseForm::NavigatorInfo() const { return FGrid->NavigatorInfo(); }

// Only records the column; the grid receives it in ConstructSteps, so a later call shows nothing
// new. The first field added becomes the fifth column, after the four hidden ones.
void TMainDtoSearchRecordBaseForm::AddGridField(const QString& AFieldName, TFieldType AType, int ASize,
                                                const QString& ACaption)
{
    FRecords->AddFieldDef(AFieldName, AType, ASize);
    FColumns.append({AFieldName, ACaption, true});
}

void TMainDtoSearchRecordBaseForm::ConstructSteps()
{
    TBaseDialogForm::ConstructSteps();
    if (!FRecords->Active())
        FRecords->CreateDataSet();
    QList<TDataSetColumn> columns{{QStringLiteral("Id"), {}, true},
                                  {QStringLiteral("Slug"), {}, true},
                                  {QStringLiteral("Version"), {}, true},
                                  {QStringLiteral("Inactive"), {}, true}};
    columns.append(FColumns);
    FGrid->SetColumns(columns);
    for (const char* field : {"Id", "Slug", "Version", "Inactive"})
        FGrid->SetColumnHidden(QLatin1String(field));
    // Looked up once and captured by value, so the painting callback does no search by name; the
    // field order must not change afterwards.
    const int inactive = FRecords->FieldIndex(QStringLiteral("Inactive"));
    FGrid->SetStrikeOut([inactive](const TRowView& ARow) { return ARow.Value(inactive).toBool(); });

    connect(FGrid->View(), &QTableView::doubleClicked, this, [this] { ActionList()->Run([this] { acOkExecute(); }); });
    // SearchRecords can raise before its task starts, and Qt does not support exceptions leaving a
    // slot, so the call is wrapped.
    connect(FSelectInactive, &QCheckBox::toggled, this, [this] { TDialogs::Protect([this] { SearchRecords(); }); });
    connect(FNavigatorRefresh, &QToolButton::clicked, this, [this] { ActionList()->Run([this] { SearchRecords(); }); });
}

void TMainDtoSearchRecordBaseForm::showEvent(QShowEvent* AEvent)
{
    TBaseDialogForm::showEvent(AEvent);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they keep the current list and selection.
    if (!AEvent->spontaneous())
        TDialogs::Protect([this] { SearchRecords(); });
}

// Everything that needs the window (class name, check box, CustomSearch) is read here on the UI
// thread, and the worker gets only captured copies. Both class checks raise before the window is
// locked, so they leave no lock behind.
void TMainDtoSearchRecordBaseForm::SearchRecords()
{
    const QString className = FRecords->ObjectClass().trimmed();
    if (className.isEmpty())
        throw EDialogException(QString::fromUtf8("Classe do objeto de pesquisa não definida!"));
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(className);
    if (!entry)
        throw Exception(QStringLiteral("Object class \"%1\" not found!").arg(className));
    const QMetaObject* recordClass = entry->MetaObject;
    const bool withInactive = FSelectInactive->isChecked();
    const TCustomSearchFunc customSearch = CustomSearch();
    // The steps are separate lambdas that must share one result, and std::function needs copyable
    // captures, which a unique_ptr is not; hence the shared holder. The worker fills it and the
    // later steps read it.
    auto list = std::make_shared<std::unique_ptr<TObjectListBase>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitForm();
            // Emptied before the search, so a failed one does not leave old rows that could still
            // be opened.
            FRecords->EmptyDataSet();
        })
        ->SetOnExecute([list, customSearch, withInactive, recordClass] {
            // A custom search that returns null falls through to the generic list, while an empty
            // but non-null list counts as the answer. The inactive filter below is not applied to
            // custom results; a descendant has to build it into its own work.
            if (customSearch) {
                *list = customSearch();
                if (*list)
                    return;
            }
            // Stays null when inactive records are wanted, so SelectAll gets no condition; with
            // the box unchecked the query asks for Inactive = false.
            std::shared_ptr<IQuerying> query;
            if (!withInactive) {
                query = TQuerying::New();
                query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
            }
            *list = TMainDtoController::SelectAll(recordClass, query);
        })
        ->SetOnSuccess([this, list] {
            // With a null result the dataset simply stays empty.
            if (*list)
                FRecords->SetObjects(**list);
            FRecords->First();
            FGrid->View()->resizeColumnsToContents();
        })
        ->SetOnTerminate([this, list](bool) {
            // Frees the records now instead of when the last lambda holding them is destroyed.
            list->reset();
            UnlockWaitForm();
            FGrid->UpdateNavigator();
        })
        ->Execute();
}

// Returning without a row sets no modal result, so the window stays open. The result is set only
// after the record window was called, so an exception there also keeps it open.
void TMainDtoSearchRecordBaseForm::acOkExecute()
{
    // Only a row the user can see is opened: with the find text hiding every row nothing is.
    if (FRecords->IsEmpty() || !FGrid->SelectShownRow())
        return;
    const QString slug = FRecords->FieldByName(QStringLiteral("Slug")).AsString();
    if (FMainForm)
        FMainForm->LoadObject(slug);
    else
        TMainDtoFunctions::ShowMainFormForFindBySlug(ClassName(), slug);
    SetModalResult(mrOk);
}

// Ends with mrOk just like a selection, so the modal result does not tell a caller which of the
// two happened.
void TMainDtoSearchRecordBaseForm::acNewExecute()
{
    if (FMainForm)
        FMainForm->acNewExecute();
    else
        TMainDtoFunctions::ShowMainFormForInsert(ClassName());
    SetModalResult(mrOk);
}

#include "Business.MainDto.SearchRecord.BaseForm.h"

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
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    FMainForm = qobject_cast<TMainDtoMultiRecordBaseForm*>(AOwner);
    setWindowTitle(QStringLiteral("Pesquisa de registros"));
    resize(752, 553);

    FRecords = new TObjectDataSet(this);
    FRecords->setObjectName(QStringLiteral("odsRecords"));
    FRecords->SetLookupEnabled(false);
    FRecords->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FRecords->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FRecords->AddFieldDef(QStringLiteral("Version"), ftInteger);
    FRecords->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);

    auto* content = new QVBoxLayout(LayoutGroupContent());
    content->setContentsMargins(8, 8, 8, 0);

    FFindPanel = new QLineEdit(LayoutGroupContent());
    FFindPanel->setObjectName(QStringLiteral("FindPanel"));
    FFindPanel->setPlaceholderText(QStringLiteral("Pesquisar..."));
    FFindPanel->setClearButtonEnabled(true);
    content->addWidget(FFindPanel);

    FGrid = new QTableView(LayoutGroupContent());
    FGrid->setObjectName(QStringLiteral("grdRecords"));
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->verticalHeader()->setDefaultSectionSize(22);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    content->addWidget(FGrid, 1);

    auto* navigator = new QWidget(LayoutGroupContent());
    navigator->setObjectName(QStringLiteral("Navigator"));
    auto* navigatorLayout = new QHBoxLayout(navigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    FNavigatorRefresh = new QToolButton(navigator);
    FNavigatorRefresh->setObjectName(QStringLiteral("NavigatorRefresh"));
    FNavigatorRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    FNavigatorRefresh->setToolTip(QStringLiteral("Atualizar"));
    FNavigatorRefresh->setAutoRaise(true);
    FNavigatorInfo = new QLabel(navigator);
    FNavigatorInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    navigatorLayout->addWidget(FNavigatorRefresh);
    navigatorLayout->addWidget(FNavigatorInfo);
    navigatorLayout->addStretch();
    content->addWidget(navigator);

    FSelectInactive = new QCheckBox(QStringLiteral("Selecionar registros inativos"), LayoutGroupContent());
    FSelectInactive->setObjectName(QStringLiteral("ctSelectInactiveRecords"));
    content->addWidget(FSelectInactive);

    FNew = ActionList()->AddAction(
        QStringLiteral("Novo registro..."), [this] { acNewExecute(); }, QStringLiteral("acNew"));
    FNewButton = new QPushButton(LayoutGroupFooter());
    FNewButton->setObjectName(QStringLiteral("btNewRecord"));
    TComponentFunctions::BindButtonToAction(FNewButton, FNew);
    if (auto* footer = qobject_cast<QHBoxLayout*>(LayoutGroupFooter()->layout()))
        footer->insertWidget(0, FNewButton);
    acOk()->setText(QStringLiteral("&Selecionar"));
    btOk()->setFixedSize(95, 25);
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
}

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
    FModel = new TDataSetTableModel(FRecords, this);
    FModel->SetColumns(columns);
    const int inactive = FRecords->FieldIndex(QStringLiteral("Inactive"));
    FModel->RowStyle = [inactive](const TRowView& ARow, int ARole) -> QVariant {
        if (ARole != Qt::FontRole || !ARow.Value(inactive).toBool())
            return {};
        QFont font;
        font.setStrikeOut(true);
        return font;
    };
    FModel->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };
    FFind = new QSortFilterProxyModel(this);
    FFind->setSourceModel(FModel);
    FFind->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FFind->setFilterKeyColumn(-1);
    FGrid->setModel(FFind);
    for (int column = 0; column < 4; ++column)
        FGrid->setColumnHidden(column, true);
    FSync = new TDataSetCursorSync(FModel, FGrid->selectionModel(), this);
    FSync->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };

    // The find panel matches its text literally (never as a pattern).
    connect(FFindPanel, &QLineEdit::textChanged, this, [this](const QString& AText) {
        FFind->setFilterFixedString(AText);
        UpdateNavigator();
    });
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateNavigator(); });
    connect(FGrid, &QTableView::doubleClicked, this, [this] { ActionList()->Run([this] { acOkExecute(); }); });
    connect(FSelectInactive, &QCheckBox::toggled, this, [this] { TDialogs::Protect([this] { SearchRecords(); }); });
    connect(FNavigatorRefresh, &QToolButton::clicked, this, [this] { ActionList()->Run([this] { SearchRecords(); }); });
    connect(FRecords, &TDataSet::CurrentChanged, this, [this] { UpdateNavigator(); });
    connect(FRecords, &TDataSet::DataSetChanged, this, [this] { UpdateNavigator(); });
    UpdateNavigator();
}

void TMainDtoSearchRecordBaseForm::UpdateNavigator()
{
    if (!FRecords->Active()) {
        FNavigatorInfo->clear();
        return;
    }
    // The rows the find panel lets through.
    const QModelIndex current = FGrid->currentIndex();
    FNavigatorInfo->setText(
        QStringLiteral("Registro %1 de %2").arg(current.isValid() ? current.row() + 1 : 0).arg(FFind->rowCount()));
}

void TMainDtoSearchRecordBaseForm::showEvent(QShowEvent* AEvent)
{
    TBaseDialogForm::showEvent(AEvent);
    if (!AEvent->spontaneous())
        TDialogs::Protect([this] { SearchRecords(); });
}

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
    auto list = std::make_shared<std::unique_ptr<TObjectListBase>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitForm();
            FRecords->EmptyDataSet();
        })
        ->SetOnExecute([list, customSearch, withInactive, recordClass] {
            if (customSearch) {
                *list = customSearch();
                if (*list)
                    return;
            }
            std::shared_ptr<IQuerying> query;
            if (!withInactive) {
                query = TQuerying::New();
                query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
            }
            *list = TMainDtoController::SelectAll(recordClass, query);
        })
        ->SetOnSuccess([this, list] {
            if (*list)
                FRecords->SetObjects(**list);
            FRecords->First();
            FGrid->resizeColumnsToContents();
        })
        ->SetOnTerminate([this, list](bool) {
            list->reset();
            UnlockWaitForm();
            UpdateNavigator();
        })
        ->Execute();
}

void TMainDtoSearchRecordBaseForm::acOkExecute()
{
    // Only a row the user can see is opened: with the find text hiding every row nothing is.
    if (FRecords->IsEmpty() || !FSync->MoveToShownRow())
        return;
    const QString slug = FRecords->FieldByName(QStringLiteral("Slug")).AsString();
    if (FMainForm)
        FMainForm->LoadObject(slug);
    else
        TMainDtoFunctions::ShowMainFormForFindBySlug(ClassName(), slug);
    SetModalResult(mrOk);
}

void TMainDtoSearchRecordBaseForm::acNewExecute()
{
    if (FMainForm)
        FMainForm->acNewExecute();
    else
        TMainDtoFunctions::ShowMainFormForInsert(ClassName());
    SetModalResult(mrOk);
}

/*
 * Lists timesheets for a period and optional filters, and lets employees with the right correct or
 * delete one of them. The constructor declares the datasets and builds the controls on top of
 * them; FormCreate then sets a default period and starts one load per filter list. Loading turns
 * the controls into a plain filter value, that into a query, and the answer replaces all rows of
 * the grid's dataset. Editing opens the dialog by slug and, on OK, reads back just the selected
 * row. Each request hands its result over in a shared holder, and widgets and datasets are touched
 * only in the start, success and terminate steps.
 */
#include "Business.TimesheetManagement.MainForm.h"

#include "Base.BandedHeader.h"
#include "Base.FormVocabulary.h"
#include "Business.Employee.Dto.h"
#include "Business.GlobalData.h"
#include "Business.JobDowntime.Dto.h"
#include "Business.JobResource.Dto.h"
#include "Business.JobType.Dto.h"
#include "Business.Management.Grid.h"
#include "Business.Timesheet.Pictures.h"
#include "Business.TimesheetManagement.DialogForm.h"
#include "Business.TimesheetManagement.Fields.h"
#include "Controller.MainDto.h"
#include "Controller.TimesheetManagement.h"
#include "Zo.Async.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Editors.DateTime.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>
#include <limits>

// When set, this runs in place of the real edit dialog. It receives the parent window and the
// slug, and its result is treated like the dialog's: mrOk refreshes the row. It is static, so it
// applies to every window of this class.
std::function<int(QWidget*, const QString&)> TTimesheetManagementMainForm::EditDialogRunner;

namespace {

// Compared with the number of days between the two dates, without sign: 1 January to 2 March of a
// common year is 60 and passes, 3 March is 61 and is refused. Swapped dates are limited in the
// same way.
constexpr int MaxPeriodInDays = 60;

// The kind column: the kind's picture without text.
class TKindDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        // Reads the stored value, because the display text of this field has already been turned
        // into a caption that KindOf is not meant to parse.
        const TTimesheetKindEnum kind =
            TTimesheetPictures::KindOf(AIndex.data(TDataSetTableModel::ValueRole).toString());
        // These changes must follow the base call, which fills the option from the model and would
        // overwrite them.
        AOption->text.clear();
        AOption->icon = TTimesheetPictures::KindPicture(kind);
        // Without this flag the style ignores the icon.
        AOption->features |= QStyleOptionViewItem::HasDecoration;
        AOption->decorationSize = QSize(16, 16);
        AOption->decorationAlignment = Qt::AlignCenter;
        AOption->displayAlignment = Qt::AlignCenter;
    }
};

// A date filter that may stand empty (no limit).
TDateEdit* NewDateEdit(QWidget* AParent, const QString& AObjectName)
{
    auto* edit = new TDateEdit(AParent);
    edit->setObjectName(AObjectName);
    edit->CalendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    edit->CalendarWidget()->setGridVisible(true);
    return edit;
}

// An empty editor gives a default TDateTime, which BuildQuerying tests for and refuses with a
// message.
TDateTime DateOf(const TDateEdit* AEdit)
{
    return AEdit->IsNull() ? TDateTime() : TDateTime::FromDateAndTime(AEdit->date());
}

int CurrentId(const QComboBox* ACombo)
{
    const QVariant id = ACombo->currentData();
    return id.isValid() ? id.toInt() : 0;
}

QComboBox* NewFilterCombo(QWidget* AParent, const QString& AObjectName)
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(AObjectName);
    combo->setEditable(true);
    // Typed text is only a search. Inserting it would create items that have no id behind them.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Matches anywhere in the name, so a surname finds an employee listed by first name.
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Present from the start, so the filter already reads as 0 while the list is still loading.
    combo->addItem(QStringLiteral("Todos"), 0);
    combo->setMinimumContentsLength(14);
    // Keeps the width independent of the longest name, which would otherwise stretch the filter
    // row after a load.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// Prepares a two-column list, an id and a text. The text column's name varies because
// AppendFromList fills the rows from record classes that name it differently.
void DeclareFilterList(TDataSet& ADataSet, const QString& ATextField)
{
    ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
    ADataSet.AddFieldDef(ATextField, ftString, 350);
    ADataSet.CreateDataSet();
    ADataSet.SetLogChanges(false);
    ADataSet.SetIndexFieldNames(QStringLiteral("Id"));
}

// The grid's bands, each with the fields of its columns.
QList<std::pair<QString, QStringList>> TimesheetBands()
{
    // The order here is the column order on screen. Each name must exist among the fields that
    // TTimesheetManagementFields declares.
    const QStringList band1 = {QStringLiteral("TimesheetKind"),
                               QStringLiteral("TimesheetId"),
                               QStringLiteral("ProdOrdItemOperationQualifiedCode"),
                               QStringLiteral("TimesheetStartDate"),
                               QStringLiteral("TimesheetStartTime"),
                               QStringLiteral("TimesheetFinishDate"),
                               QStringLiteral("TimesheetFinishTime"),
                               QStringLiteral("TimesheetTotalTimeInSeconds"),
                               QStringLiteral("JobDowntimeTitle"),
                               QStringLiteral("TimesheetOrigin")};
    return {
        {QStringLiteral("Apontamento"), band1},
        {QStringLiteral("Operador"), {QStringLiteral("EmployeeId"), QStringLiteral("EmployeeFullName")}},
        {QStringLiteral("Recurso"), {QStringLiteral("JobResourceId"), QStringLiteral("JobResourceName")}},
        {QString::fromUtf8("Tipo de serviço"), {QStringLiteral("JobTypeId"), QStringLiteral("JobTypeName")}},
        {QString::fromUtf8("Operação"),
         {QStringLiteral("ProdOrdItemOperationSequence"), QStringLiteral("ProdOrdItemOperationFinished")}},
        {QString::fromUtf8("Ordem de produção"),
         {QStringLiteral("ProdOrdId"), QStringLiteral("ProdOrdTitle"), QStringLiteral("ProdOrdQuantity")}},
        {QString::fromUtf8("Item da ordem de produção"),
         {QStringLiteral("ProdOrdItemQualifiedCode"), QStringLiteral("ProdOrdItemTitle"),
          QStringLiteral("ProdOrdItemQuantity")}},
    };
}

// The columns of the bands' fields, read-only, under the captions the grid gives them (the field's label
// where none is given).
QList<TDataSetColumn> TimesheetColumns(const QList<std::pair<QString, QStringList>>& ABands)
{
    // Only fields whose caption differs from their label need an entry. JobDowntimeTitle has none,
    // for instance, and appears as "Motivo de parada".
    const QHash<QString, QString> captions = {
        {QStringLiteral("TimesheetKind"), QString()},
        {QStringLiteral("TimesheetId"), QStringLiteral("Id")},
        {QStringLiteral("TimesheetStartDate"), QString::fromUtf8("Data início")},
        {QStringLiteral("TimesheetStartTime"), QString::fromUtf8("Hora início")},
        {QStringLiteral("TimesheetFinishDate"), QStringLiteral("Data fim")},
        {QStringLiteral("TimesheetFinishTime"), QStringLiteral("Hora fim")},
        {QStringLiteral("EmployeeId"), QStringLiteral("Id")},
        {QStringLiteral("EmployeeFullName"), QStringLiteral("Nome")},
        {QStringLiteral("JobResourceId"), QStringLiteral("Id")},
        {QStringLiteral("JobResourceName"), QStringLiteral("Nome")},
        {QStringLiteral("JobTypeId"), QStringLiteral("Id")},
        {QStringLiteral("JobTypeName"), QStringLiteral("Nome")},
        {QStringLiteral("ProdOrdItemOperationSequence"), QString::fromUtf8("Sequência")},
        {QStringLiteral("ProdOrdId"), QStringLiteral("Id")},
        {QStringLiteral("ProdOrdTitle"), QString::fromUtf8("Título")},
        {QStringLiteral("ProdOrdQuantity"), QStringLiteral("Qtde.")},
        {QStringLiteral("ProdOrdItemQualifiedCode"), QString::fromUtf8("Nº")},
        {QStringLiteral("ProdOrdItemTitle"), QString::fromUtf8("Título")},
        {QStringLiteral("ProdOrdItemQuantity"), QStringLiteral("Qtde.")},
    };
    QList<TDataSetColumn> columns;
    for (const auto& band : ABands)
        for (const QString& field : band.second) {
            TDataSetColumn gridColumn{field, captions.value(field), true};
            // An empty caption means "use the field's label". TimesheetKind is listed with an
            // empty caption on purpose, so it gets a single space to keep its narrow picture
            // column from showing "Tipo".
            if (captions.contains(field) && gridColumn.Caption.isEmpty())
                gridColumn.Caption = QStringLiteral(" ");
            columns.append(gridColumn);
        }
    return columns;
}

} // namespace

TTimesheetManagementMainForm::TTimesheetManagementMainForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    setObjectName(QStringLiteral("TimesheetManagementMainForm"));
    setWindowTitle(QStringLiteral("Gerenciamento de horas"));
    // Must come before BuildLayout, which hands these datasets to the grid and to the field links.
    DeclareDataSets();
    BuildLayout();
    resize(1200, 640);
}

void TTimesheetManagementMainForm::DeclareDataSets()
{
    FTimesheets = new TDataSet(this);
    FTimesheets->setObjectName(QStringLiteral("cdsTimesheet"));
    TTimesheetManagementFields::Declare(*FTimesheets);

    FEmployees = new TDataSet(this);
    FEmployees->setObjectName(QStringLiteral("cdsEmployee"));
    DeclareFilterList(*FEmployees, QStringLiteral("FullName"));
    FJobResources = new TDataSet(this);
    FJobResources->setObjectName(QStringLiteral("cdsJobResource"));
    DeclareFilterList(*FJobResources, QStringLiteral("Name"));
    FJobTypes = new TDataSet(this);
    FJobTypes->setObjectName(QStringLiteral("cdsJobType"));
    DeclareFilterList(*FJobTypes, QStringLiteral("Name"));
    FJobDowntimes = new TDataSet(this);
    FJobDowntimes->setObjectName(QStringLiteral("cdsJobDowntime"));
    DeclareFilterList(*FJobDowntimes, QStringLiteral("Title"));

    // The order filter: one row of its own, bound to no record class, with a lookup of orders.
    FProdOrdFilter = new TObjectDataSet(this);
    FProdOrdFilter->setObjectName(QStringLiteral("odsProdOrdFilter"));
    TFieldDef id;
    id.Name = QStringLiteral("ProdOrdId");
    id.DataType = ftInteger;
    id.DisplayLabel = QStringLiteral("Id da ordem");
    FProdOrdFilter->AddFieldDef(id);
    TFieldDef title;
    title.Name = QStringLiteral("ProdOrdTitle");
    title.DataType = ftString;
    title.Size = 100;
    title.DisplayLabel = QString::fromUtf8("Título da ordem");
    FProdOrdFilter->AddFieldDef(title);
    FProdOrdFilter->CreateDataSet();
    FProdOrdFilter->SetLogChanges(false);
    // Ties the two order fields together: ProdOrdId is matched against the order's Id, and
    // ProdOrdTitle is filled from its Title.
    TLookupController::Install(*FProdOrdFilter)
        .Add(QStringLiteral("TProdOrdDto"), QStringLiteral("TBaseLookupGridSearchForm"))
        .AddKey(QStringLiteral("ProdOrdId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("ProdOrdTitle"), QStringLiteral("Title"));
    // Opens the single row that the two order editors write into. It is not posted here;
    // CaptureFilter reads the id straight from the current row.
    FProdOrdFilter->Append();
}

void TTimesheetManagementMainForm::BuildLayout()
{
    QVBoxLayout* root = MainLayoutControlGroupRoot();
    root->addWidget(BuildFilters());
    root->addWidget(BuildLegend());
    // Creates FGrid, so it must precede both the addWidget call and BuildRowActions, which
    // attaches the popup menu to it.
    BuildGrid();
    root->addWidget(FGrid, 1);
    BuildRowActions();
    // Watches each combo and its inner line edit, so that losing focus in either one reaches
    // OnFilterControlExit. Installed last, when all four combos that eventFilter compares against
    // exist.
    for (QComboBox* combo : {FEmployee, FJobResource, FJobType, FJobDowntime}) {
        combo->installEventFilter(this);
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

QGroupBox* TTimesheetManagementMainForm::BuildFilters()
{
    auto* filters = new QGroupBox(QStringLiteral("Filtros"), MainLayoutControl());
    filters->setObjectName(QStringLiteral("LayoutGroupFilters"));
    // Two lines of filters, so that each keeps room for its caption and value on a narrow main window.
    auto* lines = new QVBoxLayout(filters);
    auto* period = new QGridLayout();
    auto* order = new QGridLayout();
    lines->addLayout(period);
    lines->addLayout(order);
    FStartDate = NewDateEdit(filters, QStringLiteral("edtStartDate"));
    FEndDate = NewDateEdit(filters, QStringLiteral("edtEndDate"));
    FEmployee = NewFilterCombo(filters, QStringLiteral("cbxEmployee"));
    FJobResource = NewFilterCombo(filters, QStringLiteral("cbxJobResource"));
    FJobType = NewFilterCombo(filters, QStringLiteral("cbxJobType"));
    FJobDowntime = NewFilterCombo(filters, QStringLiteral("cbxJobDowntime"));
    FProdOrdId = TManagementFilters::NewProdOrdIdEdit(filters);
    FProdOrdTitle = TManagementFilters::NewProdOrdTitleEdit(filters);
    // Both editors share the filter row, so a value resolved by the lookup shows in the other one.
    for (QWidget* edit : {static_cast<QWidget*>(FProdOrdId), static_cast<QWidget*>(FProdOrdTitle)}) {
        TFieldLink* link = CreateFieldLink(
            edit, FProdOrdFilter, edit == FProdOrdId ? QStringLiteral("ProdOrdId") : QStringLiteral("ProdOrdTitle"));
        // Lets typing start an edit of the row without a separate command.
        link->SetAutoEdit(true);
        // The handler ignores its argument and takes the exception from std::current_exception(),
        // so it depends on the link calling it while that exception is being handled.
        link->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };
    }

    AddCaptionedRow(period, filters,
                    {
                        {QStringLiteral("Data inicial"), FStartDate},
                        {QStringLiteral("Data final"), FEndDate},
                        {QStringLiteral("Operador"), FEmployee},
                        {QStringLiteral("Recurso"), FJobResource},
                        {QString::fromUtf8("Tipo de serviço"), FJobType},
                    });
    // The three combos take the spare width; the two date editors in columns 0 and 1 do not
    // stretch.
    for (int stretch = 2; stretch < 5; ++stretch)
        period->setColumnStretch(stretch, 2);
    // The returned column is where the load button goes, beside the order filters.
    const int column = AddCaptionedRow(order, filters,
                                       {
                                           {QStringLiteral("Motivo de parada"), FJobDowntime},
                                           {QStringLiteral("Id da ordem"), FProdOrdId},
                                           {QString::fromUtf8("Título da ordem"), FProdOrdTitle},
                                       });
    order->setColumnStretch(0, 2);
    order->setColumnStretch(2, 4);

    FLoad = ActionList()->AddAction(
        QStringLiteral("Carregar apontamentos"), [this] { acLoadExecute(); }, QStringLiteral("acLoad"));
    auto* load = new QPushButton(filters);
    load->setObjectName(QStringLiteral("btLoad"));
    load->setText(FLoad->text());
    // The click goes through the action, so disabling the action also stops the button. The
    // caption was copied once and does not follow later changes of the action's text.
    connect(load, &QPushButton::clicked, FLoad, &QAction::trigger);
    order->addWidget(load, 1, column);
    return filters;
}

QWidget* TTimesheetManagementMainForm::BuildLegend()
{
    auto* legend = new QWidget(MainLayoutControl());
    legend->setObjectName(QStringLiteral("LayoutGroupLegend"));
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->setContentsMargins(4, 0, 4, 0);
    legendLayout->addWidget(new QLabel(QStringLiteral("Legenda:"), legend));
    const std::pair<TTimesheetKindEnum, const char*> entries[] = {
        {TTimesheetKindEnum::Setup, "Apontamento de setup"},
        {TTimesheetKindEnum::Production, "Apontamento de produção"},
        {TTimesheetKindEnum::Downtime, "Apontamento de motivo de parada"},
    };
    for (const auto& [kind, text] : entries) {
        auto* picture = new QLabel(legend);
        // Takes the picture from the same source as the grid's kind column, so legend and rows
        // cannot drift apart.
        picture->setPixmap(TTimesheetPictures::KindPicture(kind).pixmap(16, 16));
        picture->setEnabled(true);
        picture->setFocusPolicy(Qt::NoFocus);
        legendLayout->addWidget(picture);
        legendLayout->addWidget(new QLabel(QString::fromUtf8(text), legend));
        legendLayout->addSpacing(12);
    }
    legendLayout->addStretch();
    return legend;
}

void TTimesheetManagementMainForm::BuildGrid()
{
    // One list feeds both the columns and the bands above them, which keeps the two in step when a
    // field is added or moved.
    const QList<std::pair<QString, QStringList>> bands = TimesheetBands();
    FGrid = new TManagementGrid(FTimesheets, TimesheetColumns(bands), MainLayoutControl());
    FGrid->setObjectName(QStringLiteral("grdRecords"));
    FGrid->SetFindPanelVisible(false);
    for (const auto& band : bands)
        FGrid->AddBand(band.first, band.second);
    FGrid->SetColumnDelegate(QStringLiteral("TimesheetKind"), new TKindDelegate(FGrid));
    // Leaves a little room around the 16-pixel picture.
    FGrid->SetColumnWidth(QStringLiteral("TimesheetKind"), 28);
    // The footer adds up raw seconds, so the sum needs its own formatting; the field's display
    // hook does not see it.
    FGrid->SetSummary(QStringLiteral("TimesheetTotalTimeInSeconds"), &TTimesheetManagementMainForm::TotalTimeText);
    FGrid->Model()->RowStyle = [](const TRowView& ARow, int ARole) -> QVariant {
        // The row colours are light in either skin, so the text on them is dark in either skin too.
        if (ARole == Qt::ForegroundRole)
            return QColor(0x212121);
        // An empty variant leaves every other role to the model's normal answer.
        if (ARole != Qt::BackgroundRole)
            return {};
        switch (TTimesheetPictures::KindOf(ARow.AsString(QStringLiteral("TimesheetKind")))) {
        case TTimesheetKindEnum::Setup:
            return TSkinMaterialColors::Green50();
        case TTimesheetKindEnum::Production:
            return TSkinMaterialColors::Green100();
        // Covers downtime and also any kind that is neither setup nor production.
        default:
            return TSkinMaterialColors::Orange100();
        }
    };
}

void TTimesheetManagementMainForm::BuildRowActions()
{
    FEdit = ActionList()->AddAction(
        QStringLiteral("Editar apontamento selecionado..."), [this] { acEditExecute(); }, QStringLiteral("acEdit"));
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("pmRecords"));
    FPopup->addAction(FEdit);
    FGrid->SetPopupMenu(FPopup);
    // Enter or a double click on a row edits it.
    connect(FGrid->View(), &QAbstractItemView::activated, this, [this] {
        // The action is disabled for employees without the right, so Enter and double click do
        // nothing for them.
        if (FEdit->isEnabled())
            FEdit->trigger();
    });
}

// The period is set before the loads start, so the window is ready for a query even if the filter
// lists arrive late or fail.
void TTimesheetManagementMainForm::FormCreate()
{
    TBaseMdiChildForm::FormCreate();
    const QDate today = TClock::Now().DatePart();
    FStartDate->setDate(DefaultStartDate(today));
    FEndDate->setDate(today);
    // The four loads are independent and may end in any order. Each one touches only its own
    // dataset and combo.
    LoadFilter<TEmployeeDto>(FEmployees, FEmployee, QStringLiteral("FullName"));
    LoadFilter<TJobResourceDto>(FJobResources, FJobResource, QStringLiteral("Name"));
    LoadFilter<TJobTypeDto>(FJobTypes, FJobType, QStringLiteral("Name"));
    LoadFilter<TJobDowntimeDto>(FJobDowntimes, FJobDowntime, QStringLiteral("Title"));
}

void TTimesheetManagementMainForm::showEvent(QShowEvent* AEvent)
{
    TBaseMdiChildForm::showEvent(AEvent);
    // Evaluated on every show, not once at creation, so it follows the employee held in the global
    // data at that moment.
    ApplyRights();
}

void TTimesheetManagementMainForm::ApplyRights()
{
    const bool manages = ManagesTimesheets();
    FEdit->setVisible(manages);
    FEdit->setEnabled(manages);
    // Taking the menu away as well avoids popping up a menu whose only entry is hidden.
    FGrid->SetPopupMenu(manages ? FPopup : nullptr);
}

bool TTimesheetManagementMainForm::ManagesTimesheets()
{
    const TEmployeeDto* employee = EmployeeGlobalData().Data();
    // With no employee in the global data the answer is no.
    return employee && employee->FManagesTimeSheet;
}

// addMonths clamps to the month's last day: 31 March gives 28 February, or 29 in a leap year. The
// result is at most 31 days back, so the default period always passes the limit in BuildQuerying.
QDate TTimesheetManagementMainForm::DefaultStartDate(const QDate& AToday) { return AToday.addMonths(-1); }

// T is the record class to fetch, and ATextField names the column shown in the combo. The body
// lives in this source file, so only code here can instantiate it.
template <class T>
void TTimesheetManagementMainForm::LoadFilter(TDataSet* ADataSet, QComboBox* ACombo, const QString& ATextField)
{
    // The steps run separately and are copied, so they share one holder: the execute step fills
    // it, the success step reads it and the terminate step empties it.
    auto list = std::make_shared<std::unique_ptr<TObjectList<T>>>();
    // The pointers turn null if the object is destroyed while the request runs; the later steps
    // check them before use.
    QPointer<TDataSet> dataSet(ADataSet);
    QPointer<QComboBox> combo(ACombo);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([list] { *list = TMainDtoController::SelectAll<T>(); })
        ->SetOnSuccess([list, dataSet, ATextField] {
            // Without a list the dataset keeps its previous rows.
            if (!dataSet || !*list)
                return;
            const TDataSetControlsOff controlsOff(dataSet);
            dataSet->EmptyDataSet();
            dataSet->Append();
            // Id 0 is the value CurrentId reports as "no restriction", so choosing this row
            // switches the filter off.
            dataSet->FieldByName(QStringLiteral("Id")).SetAsInteger(0);
            dataSet->FieldByName(ATextField).SetAsString(QStringLiteral("Todos"));
            dataSet->Post();
            AppendFromList(*dataSet, **list);
            dataSet->First();
        })
        ->SetOnTerminate([this, list, dataSet, combo, ATextField](bool) {
            list->reset();
            // Counts failed loads too, so it tells how many have ended, not how many succeeded.
            ++FFilterLoadsEnded;
            if (dataSet && combo)
                FillCombo(dataSet, combo, ATextField);
        })
        ->Execute();
}

void TTimesheetManagementMainForm::FillCombo(TDataSet* ADataSet, QComboBox* ACombo, const QString& ATextField)
{
    // Clearing and refilling would otherwise emit an index change for intermediate states.
    const QSignalBlocker blocker(ACombo);
    ACombo->clear();
    TDataSetCursor cursor(*ADataSet);
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        const TRowView row = cursor.Row();
        ACombo->addItem(row.AsString(ATextField), row.AsInteger(QStringLiteral("Id")));
    }
    if (ACombo->findData(0) < 0)
        ACombo->insertItem(0, QStringLiteral("Todos"), 0);
    // "Todos" after every load, successful or not.
    ACombo->setCurrentIndex(ACombo->findData(0));
    // Puts the dataset on the same entry as the combo, the pairing that OnFilterControlExit keeps
    // up afterwards.
    ADataSet->Locate(QStringLiteral("Id"), 0);
}

bool TTimesheetManagementMainForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusOut)
        for (QComboBox* combo : {FEmployee, FJobResource, FJobType, FJobDowntime})
            if (AWatched == combo || AWatched == combo->lineEdit())
                OnFilterControlExit(combo);
    // The event is only observed, never consumed, so the combos still handle their own focus
    // change.
    return TBaseMdiChildForm::eventFilter(AWatched, AEvent);
}

void TTimesheetManagementMainForm::OnFilterControlExit(QComboBox* ACombo)
{
    const QString text = ACombo->currentText().trimmed();
    int index = text.isEmpty() ? ACombo->findData(0) : ACombo->findText(text, Qt::MatchFixedString);
    if (index < 0)
        index = ACombo->currentIndex();
    ACombo->setCurrentIndex(index);
    // Replaces the typed text with the item's own, so the text on screen and the id that will be
    // sent agree even when the index did not change.
    if (index >= 0)
        ACombo->setEditText(ACombo->itemText(index));
    // The last branch stands for the downtime combo, so a fifth filter combo would need its own
    // case here.
    TDataSet* dataSet = ACombo == FEmployee      ? FEmployees
                        : ACombo == FJobResource ? FJobResources
                        : ACombo == FJobType     ? FJobTypes
                                                 : FJobDowntimes;
    dataSet->Locate(QStringLiteral("Id"), CurrentId(ACombo));
}

// Copies the controls into a plain value, so building the query needs no widget.
TTimesheetManagementFilter TTimesheetManagementMainForm::CaptureFilter() const
{
    TTimesheetManagementFilter filter;
    filter.StartDate = DateOf(FStartDate);
    filter.EndDate = DateOf(FEndDate);
    filter.EmployeeId = CurrentId(FEmployee);
    filter.JobResourceId = CurrentId(FJobResource);
    filter.JobTypeId = CurrentId(FJobType);
    filter.JobDowntimeId = CurrentId(FJobDowntime);
    const TField* order = FProdOrdFilter->FindField(QStringLiteral("ProdOrdId"));
    // Falls back to 0, meaning any order, when the field or the row is absent.
    filter.ProdOrdId = order && !FProdOrdFilter->IsEmpty() ? order->AsInteger() : 0;
    return filter;
}

// Throws EDialogException for a missing start, a missing end or too long a period, in that order,
// so the user sees one message at a time. The caller must catch it.
std::shared_ptr<IQuerying> TTimesheetManagementMainForm::BuildQuerying(const TTimesheetManagementFilter& AFilter)
{
    // The query asks for rows only: no sort, no paging, and no "options" parameter.
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(false);
    const std::shared_ptr<IQueryingCondition> condition = query->GetCondition();
    if (IsEmptyDate(AFilter.StartDate))
        throw EDialogException(QString::fromUtf8("Necessário informar uma data inicial!"));
    const QDate start = AFilter.StartDate.DatePart();
    // The lower limit is midnight of the start day and applies to the timesheet's start; the upper
    // limit applies to its finish.
    condition->AddGreatherThanOrEqualCriteria(QStringLiteral("TimesheetStartDateTime"),
                                              TDateTime::FromDateAndTime(start));
    if (IsEmptyDate(AFilter.EndDate))
        throw EDialogException(QString::fromUtf8("Necessário informar uma data final!"));
    const QDate end = AFilter.EndDate.DatePart();
    // Extends to the last millisecond so that the whole end day counts. With 31 May as the end, a
    // timesheet from 22:00 that day to 02:00 on 1 June falls outside.
    condition->AddLessThanOrEqualCriteria(QStringLiteral("TimesheetFinishDateTime"),
                                          TDateTime::FromDateAndTime(end, QTime(23, 59, 59, 999)));
    // Whole calendar days (no daylight-saving hour can shorten one).
    if (std::llabs(start.daysTo(end)) > MaxPeriodInDays)
        throw EDialogException(QString::fromUtf8("Somente é possível selecionar um período de no máximo 60 dias!"));
    const std::pair<const char*, int> ids[] = {
        {"EmployeeId", AFilter.EmployeeId}, {"JobResourceId", AFilter.JobResourceId},
        {"JobTypeId", AFilter.JobTypeId},   {"JobDowntimeId", AFilter.JobDowntimeId},
        {"ProdOrdId", AFilter.ProdOrdId},
    };
    for (const auto& [field, id] : ids)
        if (id != 0)
            condition->AddEqualCriteria(QLatin1String(field), id);
    return query;
}

QString TTimesheetManagementMainForm::TotalTimeText(const QVariant& ASum)
{
    bool ok = false;
    // A sum that does not convert, such as an invalid variant, is shown as zero time.
    const qint64 seconds = ASum.toLongLong(&ok);
    return SecondsToTimeText(ok ? seconds : 0);
}

void TTimesheetManagementMainForm::acLoadExecute()
{
    // A date that does not read keeps its mark: nothing is loaded for dates other than those shown.
    const bool startRead = FStartDate->CommitText();
    // The start was committed on its own line first, so both editors are always checked and both
    // can be marked in one attempt; a single short-circuit test would skip the second.
    if (!FEndDate->CommitText() || !startRead)
        return;
    std::shared_ptr<IQuerying> query;
    try {
        // A refusal ends the load here, before any lock or request.
        query = BuildQuerying(CaptureFilter());
    } catch (...) {
        TDialogs::HandleException(std::current_exception());
        return;
    }
    // Shared by the steps below in the same way as in LoadFilter.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TTimesheetManagementDto>>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Carregando apontamentos...")); })
        ->SetOnExecute([list, query] { *list = TTimesheetManagementController::SelectTimesheetManagementList(query); })
        ->SetOnSuccess([this, list] {
            // Keeps bound controls from redrawing for each row while the contents are replaced.
            const TDataSetControlsOff controlsOff(FTimesheets);
            // Rows are cleared only once an answer has arrived, so a failed request leaves the
            // previous list on screen. A null list leaves the grid empty.
            FTimesheets->EmptyDataSet();
            if (*list)
                AppendFromList(*FTimesheets, **list);
            FTimesheets->First();
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitForm();
            list->reset();
        })
        ->Execute();
}

void TTimesheetManagementMainForm::acEditExecute()
{
    // Checks the right again, since the action's enabled state was set when the window was last
    // shown.
    if (FTimesheets->IsEmpty() || !ManagesTimesheets())
        return;
    const QString slug = FTimesheets->FieldByName(QStringLiteral("TimesheetSlug")).AsString();
    int result = mrCancel;
    if (EditDialogRunner) {
        result = EditDialogRunner(this, slug);
    } else {
        // The unique_ptr destroys the dialog at the end of this block, although the window is also
        // passed as its owner.
        std::unique_ptr<TTimesheetManagementDialogForm> dialog(
            TBaseForm::Create<TTimesheetManagementDialogForm>(this, slug));
        result = dialog->ShowModal();
    }
    // OK stands for a save as well as a delete. The dialog does not say which, so the refresh
    // finds out by asking for the record again.
    if (result == mrOk)
        RefreshCurrentTimesheet();
}

void TTimesheetManagementMainForm::RefreshCurrentTimesheet()
{
    if (FTimesheets->IsEmpty())
        return;
    // Carries the request from step to step: slug and bookmark go in, and either a record or the
    // Deleted mark comes out.
    struct TState
    {
        QString Slug;
        TBookmark Row = 0;
        std::unique_ptr<TTimesheetManagementDto> Record;
        bool Deleted = false;
    };
    auto state = std::make_shared<TState>();
    state->Slug = FTimesheets->FieldByName(QStringLiteral("TimesheetSlug")).AsString();
    // Remembers the position along with the slug, so the answer is written to this row and not to
    // whichever one is current later.
    state->Row = FTimesheets->GetBookmark();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(QStringLiteral("Atualizando apontamento...")); })
        ->SetOnExecute([state] {
            // "Not found" is an expected answer after a delete and becomes a result. Any other
            // error is thrown on, so the success step is skipped and the row stays as it was.
            try {
                state->Record = TTimesheetManagementController::SelectTimesheetBySlug(state->Slug);
            } catch (const ERestClientRequestException& e) {
                if (!e.IsNotFound())
                    throw;
                state->Deleted = true;
            }
        })
        ->SetOnSuccess([this, state] {
            // The row the refresh was for, even if the cursor moved meanwhile.
            if (!FTimesheets->BookmarkValid(state->Row))
                return;
            // Reached only if the bookmark is still valid; a reload in between may have removed
            // the row.
            FTimesheets->GotoBookmark(state->Row);
            const TDataSetControlsOff controlsOff(FTimesheets);
            // Three outcomes: a deleted timesheet loses its row, a record overwrites it, and with
            // neither the row is left alone.
            if (state->Deleted) {
                FTimesheets->Delete();
            } else if (state->Record) {
                FTimesheets->Edit();
                // Needs the dataset in edit state, and the change reaches the row with the Post
                // that follows.
                CopyObjectToDataSet(*FTimesheets, *state->Record);
                FTimesheets->Post();
            }
        })
        ->SetOnTerminate([this, state](bool) {
            UnlockWaitForm();
            state->Record.reset();
        })
        ->Execute();
}

/*
 * Builds the production management window: a filter row above two tabs, one listing orders and one
 * listing order items, both fed by a single load of item records. The constructor declares the two
 * datasets and lays the grids over them; each show then applies the employee's cost right to the
 * columns. A load turns the filters into a query, fetches the list through TAsync and, on success,
 * sums the records into one row per order while the item dataset takes them one by one. The
 * field-name lists at the top tie declaration, display texts, bands and totals together. The view
 * actions open the order of the current row.
 */
#include "Business.ProductionManagement.MainForm.h"

#include "Base.FormVocabulary.h"
#include "Business.GlobalData.h"
#include "Base.GridDelegates.h"
#include "Business.Management.Grid.h"
#include "Business.Partner.Utils.h"
#include "Business.ProdOrd.MainForm.h"
#include "Business.ProdOrd.SearchForm.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Controller.ProductionManagement.h"
#include "Zo.Async.h"
#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"
#include "Zo.Querying.Impl.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <utility>
#include <QVBoxLayout>

#include <limits>

namespace {

// The second counts shared by both datasets. The names matter beyond lookup: DeclareProdOrdFields
// derives the text field of each by swapping "InSeconds" for "Formatted", so a name added here
// needs that ending.
const QStringList TimeFields = {
    QStringLiteral("ExpectedTotalTimeWithSetupInSeconds"), QStringLiteral("RealizedTotalTimeWithSetupInSeconds"),
    QStringLiteral("RealizedRegisteredTimeInSeconds"), QStringLiteral("BalanceTimeInSeconds")};
// Decides what counts as a cost: Columns() hides these fields from employees without the cost
// right, and DeclareDataSets gives them the currency type. A new cost field left out of this list
// would be shown to everybody once it has a column.
const QStringList CostFields = {QStringLiteral("ExpectedCost"), QStringLiteral("RealizedProjectedCost"),
                                QStringLiteral("RealizedRegisteredCost")};
// The order of this list is a contract: the labels in DeclareProdOrdFields and the dates array in
// FillProdOrds are matched to it by position, so all three must change together.
const QStringList OrderDates = {QStringLiteral("ProdOrdDeliveryDate"), QStringLiteral("ProdOrdDraftDate"),
                                QStringLiteral("ProdOrdApprovalDate"), QStringLiteral("ProdOrdCompletionDate"),
                                QStringLiteral("ProdOrdCancelDate")};

// Time columns show their seconds as "hh:mm:ss"; cost columns show "R$ 0,00" for an empty value; the
// order's status its description.
void SetDisplayTexts(TDataSet& ADataSet)
{
    // The handlers are attached to existing fields, so this runs after CreateDataSet, and the
    // dataset must hold the status and every name in TimeFields and CostFields.
    TProdOrdStatusDelegate::ShowDescription(ADataSet.FieldByName(QStringLiteral("ProdOrdStatus")));
    for (const QString& field : TimeFields)
        ADataSet.FieldByName(field).OnGetText = [](const TField& AField, bool) {
            // Only the shown text changes; the field keeps its seconds, which is what lets the
            // grid add the column up and FillProdOrds calculate with it.
            return SecondsToTimeText(AField.AsLargeInt());
        };
    for (const QString& field : CostFields)
        ADataSet.FieldByName(field).OnGetText = [](const TField& AField, bool) {
            return ZoFormat::FormatFloat(ZoFormat::MoneyFormat(), AField.IsNull() ? 0.0 : AField.AsFloat());
        };
}

// Keeps the order of the given list and drops the cost fields when ACosts is false. With the 16
// order columns the result has 13 without costs.
QList<TDataSetColumn> Columns(const QList<std::pair<QString, QString>>& AFields, bool ACosts)
{
    QList<TDataSetColumn> result;
    for (const auto& [field, caption] : AFields)
        if (ACosts || !CostFields.contains(field))
            result.append(TDataSetColumn{field, caption, true});
    return result;
}

// The captions repeat on purpose between times and costs ("Previsto" stands for both the expected
// time and the expected cost); the bands "Tempo total com setup" and "Custo" above them tell them
// apart.
const QList<std::pair<QString, QString>>& TimeAndCostColumns()
{
    static const QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("ExpectedTotalTimeWithSetupInSeconds"), QStringLiteral("Previsto")},
        {QStringLiteral("RealizedTotalTimeWithSetupInSeconds"), QStringLiteral("Realizado (Projetado)")},
        {QStringLiteral("RealizedRegisteredTimeInSeconds"), QStringLiteral("Realizado (Apontado)")},
        {QStringLiteral("BalanceTimeInSeconds"), QStringLiteral("Saldo")},
        {QStringLiteral("ExpectedCost"), QStringLiteral("Previsto")},
        {QStringLiteral("RealizedProjectedCost"), QStringLiteral("Realizado (Projetado)")},
        {QStringLiteral("RealizedRegisteredCost"), QStringLiteral("Realizado (Apontado)")},
    };
    return columns;
}

// The full order list, costs included; callers pass it through Columns() to apply the cost right.
// Each name must be a field declared in DeclareProdOrdFields. The completion and cancellation
// dates are declared there but have no column here.
const QList<std::pair<QString, QString>>& OrderColumns()
{
    // Built once, on the first call, and returned by reference afterwards, so callers must not
    // expect the list to follow later changes.
    static const QList<std::pair<QString, QString>> columns = [] {
        QList<std::pair<QString, QString>> list = {
            {QStringLiteral("ProdOrdId"), QString::fromUtf8("Nº da OP")},
            {QStringLiteral("ProdOrdTitle"), QString::fromUtf8("Título")},
            {QStringLiteral("ProdOrdQuantity"), QStringLiteral("Qtde.")},
            {QStringLiteral("PartnerName"), QString::fromUtf8("Parceiro de negócio")},
            {QStringLiteral("ProdOrdDeliveryDate"), QStringLiteral("Prevista de entrega")},
            {QStringLiteral("ProdOrdDraftDate"), QStringLiteral("Abertura")},
            {QStringLiteral("ProdOrdApprovalDate"), QString::fromUtf8("Aprovação")},
            {QStringLiteral("ProdOrdStatus"), QStringLiteral("Status")},
            {QStringLiteral("ProdOrdCompletionPercent"), QString::fromUtf8("% de conclusão")},
        };
        list.append(TimeAndCostColumns());
        return list;
    }();
    return columns;
}

// The item counterpart of OrderColumns(). Its names must match property names of
// TProductionManagementDto, because DeclareDataSets creates the item fields from those properties.
const QList<std::pair<QString, QString>>& ItemColumns()
{
    static const QList<std::pair<QString, QString>> columns = [] {
        QList<std::pair<QString, QString>> list = {
            {QStringLiteral("ProdOrdItemQualifiedCode"), QString::fromUtf8("Nº")},
            {QStringLiteral("ProdOrdItemTitle"), QString::fromUtf8("Título")},
            {QStringLiteral("ProdOrdItemDrawingNumber"), QString::fromUtf8("Nº do desenho")},
            {QStringLiteral("ProdOrdItemQuantity"), QStringLiteral("Unit.")},
            {QStringLiteral("ProdOrdItemTotalQuantity"), QStringLiteral("Total")},
            {QStringLiteral("ProdOrdStatus"), QStringLiteral("Status da OP")},
            {QStringLiteral("ProdOrdItemFinishedDateTime"), QString::fromUtf8("Dt. de conclusão")},
            {QStringLiteral("ProdOrdItemFirstTimesheetDateTime"), QString::fromUtf8("1º apontamento")},
            {QStringLiteral("ProdOrdItemCompletionPercent"), QString::fromUtf8("% de conclusão")},
            {QStringLiteral("ProdOrdItemCurrentStep"), QStringLiteral("Etapa")},
        };
        list.append(TimeAndCostColumns());
        return list;
    }();
    return columns;
}

// AParent owns the menu, but the action stays with its action list; the menu merely shows it, so
// enabling or disabling the action acts on the menu entry too.
QMenu* NewViewMenu(QWidget* AParent, QAction* AAction, const QString& AName)
{
    auto* menu = new QMenu(AParent);
    menu->setObjectName(AName);
    menu->addAction(AAction);
    return menu;
}

} // namespace

TProductionManagementMainForm::TProductionManagementMainForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    setObjectName(QStringLiteral("ProductionManagementMainForm"));
    setWindowTitle(QString::fromUtf8("Gerenciamento da produção"));
    // Must come before BuildLayout, which hands both datasets to the grids as it creates them.
    DeclareDataSets();
    BuildLayout();
    resize(1280, 680);
}

// Gives a dataset the structure FillProdOrds writes to, so any dataset passed to that method has
// to go through here first. Fields are added before CreateDataSet, and the display texts come last
// because they look the created fields up.
void TProductionManagementMainForm::DeclareProdOrdFields(TDataSet& ADataSet)
{
    AddLabelledField(&ADataSet, QStringLiteral("ProdOrdId"), ftInteger, 0, QString::fromUtf8("Nº da OP"));
    AddLabelledField(&ADataSet, QStringLiteral("ProdOrdSlug"), ftString, 33, QStringLiteral("Slug da OP"));
    AddLabelledField(&ADataSet, QStringLiteral("ProdOrdTitle"), ftString, 100, QString::fromUtf8("Título"));
    AddLabelledField(&ADataSet, QStringLiteral("ProdOrdQuantity"), ftInteger, 0, QStringLiteral("Qtde."));
    AddLabelledField(&ADataSet, QStringLiteral("PartnerId"), ftInteger, 0, QStringLiteral("Id do parceiro"));
    AddLabelledField(&ADataSet, QStringLiteral("PartnerName"), ftString, 100, QString::fromUtf8("Parceiro de negócio"));
    // Matched by position to OrderDates.
    const QStringList dateLabels = {QStringLiteral("Prevista de entrega"), QStringLiteral("Abertura"),
                                    QString::fromUtf8("Aprovação"), QString::fromUtf8("Conclusão"),
                                    QStringLiteral("Cancelamento")};
    for (int i = 0; i < OrderDates.size(); ++i)
        AddLabelledField(&ADataSet, OrderDates.at(i), ftDateTime, 0, dateLabels.at(i));
    AddLabelledField(&ADataSet, QStringLiteral("ProdOrdStatus"), ftString, 20, QStringLiteral("Status"));
    AddLabelledField(&ADataSet, QStringLiteral("ProdOrdCompletionPercent"), ftFloat, 0,
                     QString::fromUtf8("% de conclusão"));
    for (const QString& field : TimeFields) {
        AddLabelledField(&ADataSet, field, ftLargeint, 0, field);
        QString text = field;
        // "BalanceTimeInSeconds" gives "BalanceTimeFormatted". FillProdOrds writes these text
        // fields by their full names after the sums are complete.
        text.replace(QStringLiteral("InSeconds"), QStringLiteral("Formatted"));
        AddLabelledField(&ADataSet, text, ftString, 20, text);
    }
    for (const QString& field : CostFields)
        AddLabelledField(&ADataSet, field, ftCurrency, 0, field);
    ADataSet.CreateDataSet();
    // The rows are thrown away and rebuilt on each load and nothing here sends them back, so no
    // change log is needed.
    ADataSet.SetLogChanges(false);
    // Orders are shown by number whatever order the records arrive in. FillProdOrds also counts on
    // this key staying unchanged while it walks the rows.
    ADataSet.SetIndexFieldNames(QStringLiteral("ProdOrdId"));
    SetDisplayTexts(ADataSet);
}

void TProductionManagementMainForm::DeclareDataSets()
{
    FProdOrds = new TDataSet(this);
    FProdOrds->setObjectName(QStringLiteral("cdsProdOrd"));
    DeclareProdOrdFields(*FProdOrds);

    // One field per key of the item record, filled by name.
    FProdOrdItems = new TDataSet(this);
    FProdOrdItems->setObjectName(QStringLiteral("cdsProdOrdItem"));
    const QMetaObject& meta = TProductionManagementDto::staticMetaObject;
    // Starting at propertyOffset() skips the properties inherited from base classes, so only those
    // declared by the record itself become fields.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QString name = QString::fromLatin1(property.name());
        const QMetaType type = property.metaType();
        // A type that matches no branch below ends up as text of 100 characters. The named
        // exceptions set other widths: 33 for the slug, 20 for formatted times and the status, 200
        // for the current step. A new text property that can be longer than 100 needs its own
        // branch.
        TFieldType fieldType = ftString;
        int size = 100;
        if (type == QMetaType::fromType<int>()) {
            fieldType = ftInteger;
            size = 0;
        } else if (type == QMetaType::fromType<double>()) {
            // A double becomes currency only when its name is in CostFields; percentages and other
            // measures stay plain floats.
            fieldType = CostFields.contains(name) ? ftCurrency : ftFloat;
            size = 0;
        } else if (type == QMetaType::fromType<bool>()) {
            fieldType = ftBoolean;
            size = 0;
        } else if (type == QMetaType::fromType<TDateTime>()) {
            fieldType = ftDateTime;
            size = 0;
        } else if (name == QLatin1String("ProdOrdSlug")) {
            size = 33;
        } else if (name.endsWith(QLatin1String("Formatted")) || name == QLatin1String("ProdOrdStatus")) {
            size = 20;
        } else if (name == QLatin1String("ProdOrdItemCurrentStep")) {
            size = 200;
        }
        AddLabelledField(FProdOrdItems, name, fieldType, size, name);
    }
    FProdOrdItems->CreateDataSet();
    FProdOrdItems->SetLogChanges(false);
    // Groups the items of an order together and sorts them by item code within it.
    FProdOrdItems->SetIndexFieldNames(QStringLiteral("ProdOrdId;ProdOrdItemCode"));
    // Relies on the record having properties named like the status, the time fields and the cost
    // fields, since no other code declares them for this dataset.
    SetDisplayTexts(*FProdOrdItems);
}

void TProductionManagementMainForm::BuildLayout()
{
    QVBoxLayout* root = MainLayoutControlGroupRoot();
    auto* filters = new QGroupBox(QStringLiteral("Filtros"), MainLayoutControl());
    filters->setObjectName(QStringLiteral("LayoutGroupFilters"));
    auto* grid = new QGridLayout(filters);
    FProdOrdId = TManagementFilters::NewProdOrdIdEdit(filters);
    FProdOrdTitle = TManagementFilters::NewProdOrdTitleEdit(filters);
    FPartnerName = new QComboBox(filters);
    FPartnerName->setObjectName(QStringLiteral("cbxPartnerName"));
    // Has to precede the completer settings: Qt gives a combo box a completer only once it is
    // editable, and completer() returns null before that.
    FPartnerName->setEditable(true);
    // Typed text is a search term, not a new partner, so Enter must not add it to the list.
    // CaptureFilter reads the text itself, which lets a part of a name work as a filter.
    FPartnerName->setInsertPolicy(QComboBox::NoInsert);
    FPartnerName->completer()->setCompletionMode(QCompleter::PopupCompletion);
    FPartnerName->completer()->setFilterMode(Qt::MatchContains);
    FPartnerName->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    FStatus = new QComboBox(filters);
    FStatus->setObjectName(QStringLiteral("cbxStatus"));
    // The empty item data means "no status condition" to BuildQuerying; the other entries carry
    // the status name that the query compares.
    FStatus->addItem(QStringLiteral("Todos"), QString());
    for (const TProdOrdStatusEnum status : {TProdOrdStatusEnum::Draft, TProdOrdStatusEnum::Approved,
                                            TProdOrdStatusEnum::Completed, TProdOrdStatusEnum::Canceled})
        FStatus->addItem(TProdOrdSearchForm::StatusPicture(status), TProdOrdStatusEnumHelper::GetDescription(status),
                         TProdOrdStatusEnumHelper::ToName(status));
    FStatus->setCurrentIndex(FStatus->findData(QStringLiteral("Approved")));

    const int column = AddCaptionedRow(grid, filters,
                                       {
                                           {QString::fromUtf8("Nº da OP"), FProdOrdId},
                                           {QString::fromUtf8("Título da OP"), FProdOrdTitle},
                                           {QString::fromUtf8("Parceiro de negócio"), FPartnerName},
                                           {QStringLiteral("Status"), FStatus},
                                       });
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 1);
    FLoadRecords = ActionList()->AddAction(
        QStringLiteral("Carregar dados"), [this] { acLoadRecordsExecute(); }, QStringLiteral("acLoadRecords"));
    auto* load = new QPushButton(FLoadRecords->text(), filters);
    load->setObjectName(QStringLiteral("btLoadRecords"));
    // The button goes through the action instead of calling the handler, so both ways of loading
    // share one entry point.
    connect(load, &QPushButton::clicked, FLoadRecords, &QAction::trigger);
    grid->addWidget(load, 1, column);
    root->addWidget(filters);

    FTabs = new QTabWidget(MainLayoutControl());
    FTabs->setObjectName(QStringLiteral("LayoutGroupTabs"));
    // Both grids start without cost columns, so costs cannot appear before ApplyCostRight has
    // checked the employee on show.
    FProdOrdGrid = new TManagementGrid(FProdOrds, Columns(OrderColumns(), false), FTabs);
    FProdOrdGrid->setObjectName(QStringLiteral("grdProdOrd"));
    FProdOrdItemGrid = new TManagementGrid(FProdOrdItems, Columns(ItemColumns(), false), FTabs);
    FProdOrdItemGrid->setObjectName(QStringLiteral("grdProdOrdItem"));
    const QStringList times = TimeFields;
    FProdOrdGrid->AddBand(QString::fromUtf8("Ordem de produção"),
                          {QStringLiteral("ProdOrdId"), QStringLiteral("ProdOrdTitle"),
                           QStringLiteral("ProdOrdQuantity"), QStringLiteral("PartnerName")});
    FProdOrdGrid->AddBand(QStringLiteral("Datas"),
                          {QStringLiteral("ProdOrdDeliveryDate"), QStringLiteral("ProdOrdDraftDate"),
                           QStringLiteral("ProdOrdApprovalDate")});
    FProdOrdGrid->AddBand(QString::fromUtf8("Situação atual"),
                          {QStringLiteral("ProdOrdStatus"), QStringLiteral("ProdOrdCompletionPercent")});
    FProdOrdItemGrid->AddBand(QStringLiteral("Item"),
                              {QStringLiteral("ProdOrdItemQualifiedCode"), QStringLiteral("ProdOrdItemTitle"),
                               QStringLiteral("ProdOrdItemDrawingNumber")});
    FProdOrdItemGrid->AddBand(QStringLiteral("Quantidade"),
                              {QStringLiteral("ProdOrdItemQuantity"), QStringLiteral("ProdOrdItemTotalQuantity")});
    FProdOrdItemGrid->AddBand(QString::fromUtf8("Ordem de produção"), {QStringLiteral("ProdOrdStatus")});
    FProdOrdItemGrid->AddBand(QString::fromUtf8("Situação atual"), {QStringLiteral("ProdOrdItemFinishedDateTime"),
                                                                    QStringLiteral("ProdOrdItemFirstTimesheetDateTime"),
                                                                    QStringLiteral("ProdOrdItemCompletionPercent"),
                                                                    QStringLiteral("ProdOrdItemCurrentStep")});
    // What the two grids have in common. The cost band and cost totals are set here once, although
    // the cost columns are still absent; ApplyCostRight later replaces only the column lists.
    for (TManagementGrid* grid : {FProdOrdGrid, FProdOrdItemGrid}) {
        grid->AddBand(QStringLiteral("Tempo total com setup"), times);
        grid->AddBand(QStringLiteral("Custo"), CostFields);
        grid->SetColumnDelegate(QStringLiteral("ProdOrdStatus"), new TProdOrdStatusDelegate(grid));
        for (const QString& field : times)
            grid->SetSummary(field, &TProductionManagementMainForm::TimeSumText);
        for (const QString& field : CostFields)
            grid->SetSummary(field, &TProductionManagementMainForm::CostSumText);
        grid->View()->setIconSize(QSize(16, 16));
    }
    FProdOrdGrid->SetColumnDelegate(QStringLiteral("ProdOrdCompletionPercent"),
                                    TPercentBarDelegate::NewShortest(FProdOrdGrid));
    FProdOrdItemGrid->SetColumnDelegate(QStringLiteral("ProdOrdItemCompletionPercent"),
                                        TPercentBarDelegate::NewShortest(FProdOrdItemGrid));
    FProdOrdGrid->SetColumnWidth(QStringLiteral("ProdOrdCompletionPercent"), 110);
    FProdOrdItemGrid->SetColumnWidth(QStringLiteral("ProdOrdItemCompletionPercent"), 110);
    FTabs->addTab(FProdOrdGrid, QString::fromUtf8("Ordens de produção"));
    FTabs->addTab(FProdOrdItemGrid, QString::fromUtf8("Itens das ordens de produção"));
    root->addWidget(FTabs, 1);

    // Two actions with the same caption, because each reads the current row of its own dataset:
    // the order one opens the order, the item one also locates the item in it.
    FViewProdOrd = ActionList()->AddAction(
        QString::fromUtf8("Ir para ordem de produção..."), [this] { acViewProdOrdExecute(); },
        QStringLiteral("acViewProdOrd"));
    FViewProdOrdItem = ActionList()->AddAction(
        QString::fromUtf8("Ir para ordem de produção..."), [this] { acViewProdOrdItemExecute(); },
        QStringLiteral("acViewProdOrdItem"));
    FProdOrdMenu = NewViewMenu(this, FViewProdOrd, QStringLiteral("pmProdOrd"));
    FProdOrdItemMenu = NewViewMenu(this, FViewProdOrdItem, QStringLiteral("pmProdOrdItem"));
    FProdOrdGrid->SetPopupMenu(FProdOrdMenu);
    FProdOrdItemGrid->SetPopupMenu(FProdOrdItemMenu);
    // Enter (or a double click) on a row goes to its order, as the row's menu does.
    for (const auto& [grid, action] :
         {std::pair{FProdOrdGrid, FViewProdOrd}, std::pair{FProdOrdItemGrid, FViewProdOrdItem}})
        connect(grid->View(), &QAbstractItemView::activated, action, [action] {
            if (action->isEnabled())
                action->trigger();
        });
}

void TProductionManagementMainForm::AfterConstruction()
{
    TBaseMdiChildForm::AfterConstruction();
    // The partner filter offers the active customers' names, fetched in the background.
    TPartnerUtils::DrawPartnerCustomerList(FPartnerName);
}

void TProductionManagementMainForm::showEvent(QShowEvent* AEvent)
{
    TBaseMdiChildForm::showEvent(AEvent);
    // Checked on every show rather than once, so a changed right takes effect the next time the
    // window is shown.
    ApplyCostRight();
}

void TProductionManagementMainForm::ApplyCostRight()
{
    // FCostRight remembers the right last applied as 0 or 1. When it is unchanged the method
    // returns early, and showing the window again does not set the columns anew.
    const int right = EmployeeManagesCosts() ? 1 : 0;
    if (right == FCostRight)
        return;
    FCostRight = right;
    FProdOrdGrid->SetColumns(Columns(OrderColumns(), right != 0));
    FProdOrdItemGrid->SetColumns(Columns(ItemColumns(), right != 0));
}

// Copies the widgets' values into a plain record, so BuildQuerying needs no access to the form. An
// order number of 0 and blank texts mean that the filter is not in use.
TProductionManagementFilter TProductionManagementMainForm::CaptureFilter() const
{
    TProductionManagementFilter filter;
    filter.ProdOrdId = FProdOrdId->value();
    filter.ProdOrdTitle = FProdOrdTitle->text();
    filter.PartnerName = FPartnerName->currentText();
    filter.Status = FStatus->currentData().toString();
    return filter;
}

// Each filter in use adds one condition; with none in use the query has only its sort. Title and
// partner match as parts of the text, number and status must be equal.
std::shared_ptr<IQuerying> TProductionManagementMainForm::BuildQuerying(const TProductionManagementFilter& AFilter)
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetSort()->AddItem(QStringLiteral("ProdOrdId"), TQueryingSortEnum::Asc);
    const std::shared_ptr<IQueryingCondition> condition = query->GetCondition();
    if (AFilter.ProdOrdId != 0)
        condition->AddEqualCriteria(QStringLiteral("ProdOrdId"), AFilter.ProdOrdId);
    // The trim only decides whether there is anything to search for; the condition receives the
    // text as typed.
    if (!AFilter.ProdOrdTitle.trimmed().isEmpty())
        condition->AddContainsCriteria(QStringLiteral("ProdOrdTitle"), AFilter.ProdOrdTitle);
    if (!AFilter.PartnerName.trimmed().isEmpty())
        condition->AddContainsCriteria(QStringLiteral("PartnerName"), AFilter.PartnerName);
    if (!AFilter.Status.trimmed().isEmpty())
        condition->AddEqualCriteria(QStringLiteral("ProdOrdStatus"), AFilter.Status);
    return query;
}

// Condenses item records into one row per order in two passes. The first finds or appends the
// order and adds the item's times and costs; the second derives balance, completion and texts,
// which are right only once every item is in. Two items of one order with 3600 and 1800 expected
// seconds and 2700 and 900 realized give 5400 and 3600, hence a balance of 1800. Earlier rows are
// dropped, so an empty list leaves an empty dataset.
void TProductionManagementMainForm::FillProdOrds(TDataSet& AProdOrds,
                                                 const TObjectList<TProductionManagementDto>& AList)
{
    const TDataSetControlsOff controlsOff(&AProdOrds);
    AProdOrds.EmptyDataSet();
    // Adds to the field of the row being edited, counting null as 0 so that the first item of a
    // new order works like the others. The type held by the variant picks the branch: a double is
    // added as a float, anything else as a whole number, which would lose the decimals of a cost.
    const auto add = [&AProdOrds](const QString& AField, const QVariant& AValue) {
        TField& field = AProdOrds.FieldByName(AField);
        if (AValue.typeId() == QMetaType::Double)
            field.SetAsFloat((field.IsNull() ? 0.0 : field.AsFloat()) + AValue.toDouble());
        else
            field.SetAsLargeInt((field.IsNull() ? 0 : field.AsLargeInt()) + AValue.toLongLong());
    };
    for (qsizetype i = 0; i < AList.Count(); ++i) {
        const TProductionManagementDto& record = *AList.Items(i);
        // A lookup by order number, not a comparison with the previous record, so the items of an
        // order may arrive scattered through the list.
        if (AProdOrds.Locate(QStringLiteral("ProdOrdId"), record.FProdOrdId)) {
            AProdOrds.Edit();
        } else {
            // The order's data as its first item row gives them.
            AProdOrds.Append();
            AProdOrds.FieldByName(QStringLiteral("ProdOrdId")).SetAsInteger(record.FProdOrdId);
            AProdOrds.FieldByName(QStringLiteral("ProdOrdSlug")).SetAsString(record.FProdOrdSlug);
            AProdOrds.FieldByName(QStringLiteral("ProdOrdTitle")).SetAsString(record.FProdOrdTilte);
            AProdOrds.FieldByName(QStringLiteral("ProdOrdQuantity")).SetAsInteger(record.FProdOrdQuantity);
            AProdOrds.FieldByName(QStringLiteral("ProdOrdStatus"))
                .SetAsString(TProdOrdStatusEnumHelper::ToName(record.FProdOrdStatus));
            AProdOrds.FieldByName(QStringLiteral("PartnerId")).SetAsInteger(record.FPartnerId);
            AProdOrds.FieldByName(QStringLiteral("PartnerName")).SetAsString(record.FPartnerName);
            // Same sequence as OrderDates, which the loop below uses for the field names.
            const TDateTime dates[] = {record.FProdOrdDeliveryDate, record.FProdOrdDraftDate,
                                       record.FProdOrdApprovalDate, record.FProdOrdCompletionDate,
                                       record.FProdOrdCancelDate};
            for (int d = 0; d < OrderDates.size(); ++d) {
                TField& field = AProdOrds.FieldByName(OrderDates.at(d));
                // An empty date is stored as null instead of as a date value, so the column has no
                // value to show for it.
                if (IsEmptyDate(dates[d]))
                    field.Clear();
                else
                    field.SetAsDateTime(dates[d]);
            }
        }
        // The casts to qint64 make add() take its whole-number branch, which suits the ftLargeint
        // time fields. The sums are added for new and existing orders alike.
        add(QStringLiteral("ExpectedTotalTimeWithSetupInSeconds"),
            static_cast<qint64>(record.ExpectedTotalTimeWithSetupInSeconds()));
        add(QStringLiteral("RealizedTotalTimeWithSetupInSeconds"),
            static_cast<qint64>(record.RealizedTotalTimeWithSetupInSeconds()));
        add(QStringLiteral("RealizedRegisteredTimeInSeconds"),
            static_cast<qint64>(record.FRealizedRegisteredTimeInSeconds));
        add(QStringLiteral("ExpectedCost"), record.FExpectedCost);
        add(QStringLiteral("RealizedProjectedCost"), record.FRealizedProjectedCost);
        add(QStringLiteral("RealizedRegisteredCost"), record.FRealizedRegisteredCost);
        AProdOrds.Post();
    }
    // Balance, completion and texts from the sums.
    for (AProdOrds.First(); !AProdOrds.Eof(); AProdOrds.Next()) {
        const auto sum = [&AProdOrds](const char* AField) {
            const TField& field = AProdOrds.FieldByName(QLatin1String(AField));
            return field.IsNull() ? qint64(0) : field.AsLargeInt();
        };
        // Completion is calculated from the order's totals, not as an average of item percentages,
        // so a long item weighs more than a short one. The balance turns negative when more time
        // was realized than expected.
        const qint64 expected = sum("ExpectedTotalTimeWithSetupInSeconds");
        const qint64 realized = sum("RealizedTotalTimeWithSetupInSeconds");
        const qint64 registered = sum("RealizedRegisteredTimeInSeconds");
        const qint64 balance = expected - realized;
        // ProdOrdId, the index key, is not written in this pass, so posting leaves the row in its
        // place and Next() reaches every order once.
        AProdOrds.Edit();
        AProdOrds.FieldByName(QStringLiteral("BalanceTimeInSeconds")).SetAsLargeInt(balance);
        AProdOrds.FieldByName(QStringLiteral("ProdOrdCompletionPercent"))
            .SetAsFloat(TProdOrdItemFunctions::CalculateCompletionPercent(expected, realized));
        AProdOrds.FieldByName(QStringLiteral("ExpectedTotalTimeWithSetupFormatted"))
            .SetAsString(SecondsToTimeText(expected));
        AProdOrds.FieldByName(QStringLiteral("RealizedTotalTimeWithSetupFormatted"))
            .SetAsString(SecondsToTimeText(realized));
        AProdOrds.FieldByName(QStringLiteral("RealizedRegisteredTimeFormatted"))
            .SetAsString(SecondsToTimeText(registered));
        AProdOrds.FieldByName(QStringLiteral("BalanceTimeFormatted")).SetAsString(SecondsToTimeText(balance));
        AProdOrds.Post();
    }
    // The walk ends past the last row; this puts the cursor back on an order, the one
    // acViewProdOrdExecute would open.
    AProdOrds.First();
}

// Text of a time column's total. A sum that does not convert to a number, such as an empty
// variant, is shown as zero seconds.
QString TProductionManagementMainForm::TimeSumText(const QVariant& ASum)
{
    bool ok = false;
    const qint64 seconds = ASum.toLongLong(&ok);
    return SecondsToTimeText(ok ? seconds : 0);
}

// The money counterpart of TimeSumText: a sum that cannot be converted appears as "R$ 0,00", like
// an empty cost cell.
QString TProductionManagementMainForm::CostSumText(const QVariant& ASum)
{
    bool ok = false;
    const double value = ASum.toDouble(&ok);
    return ZoFormat::FormatFloat(ZoFormat::MoneyFormat(), ok ? value : 0.0);
}

// Loads both tabs with one query. The work step touches just the captured query and result holder;
// widgets and datasets are used in the start, success and terminate steps.
void TProductionManagementMainForm::acLoadRecordsExecute()
{
    // Built here, on the UI thread, from the filters of the moment.
    const std::shared_ptr<IQuerying> query = BuildQuerying(CaptureFilter());
    // A shared holder around the owning pointer: the work, success and terminate callbacks each
    // keep a copy of the holder and so see the same list, which a plain unique_ptr captured by one
    // of them would not allow.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TProductionManagementDto>>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(); })
        ->SetOnExecute(
            [list, query] { *list = TProductionManagementController::SelectProductionManagementList(query); })
        ->SetOnSuccess([this, list] {
            // Without a list the rows of the previous load stay in both tabs.
            if (!*list)
                return;
            FillProdOrds(*FProdOrds, **list);
            // FillProdOrds guards its own dataset; this covers the item dataset until the end of
            // the callback.
            const TDataSetControlsOff controlsOff(FProdOrdItems);
            FProdOrdItems->EmptyDataSet();
            AppendFromList(*FProdOrdItems, **list);
            FProdOrdItems->First();
            // Set after both datasets are filled; the view actions do nothing until then.
            FLoaded = true;
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitForm();
            // The datasets hold their own rows by now, so the records are released here rather
            // than when the last callback goes away.
            list->reset();
        })
        ->Execute();
}

// An item id of 0 means the order as a whole; any other id also locates that item. The search is
// started before the editor is shown, and the editor is returned to the caller.
TProdOrdMainForm* TProductionManagementMainForm::OpenProdOrdEditor(const QString& ASlug, int AItemId)
{
    auto* editor = TBaseForm::Create<TProdOrdMainForm>(nullptr);
    if (AItemId == 0)
        editor->OpenForFindBySlug(ASlug);
    else
        editor->OpenForFindBySlugAndLocateItem(ASlug, AItemId);
    editor->show();
    return editor;
}

void TProductionManagementMainForm::acViewProdOrdExecute()
{
    // Menu, Enter and double click all end up here, also before the first load or after one that
    // found nothing, when there is no current row to read.
    if (!FLoaded || FProdOrds->IsEmpty())
        return;
    OpenProdOrdEditor(FProdOrds->FieldByName(QStringLiteral("ProdOrdSlug")).AsString(), 0);
}

void TProductionManagementMainForm::acViewProdOrdItemExecute()
{
    if (!FLoaded || FProdOrdItems->IsEmpty())
        return;
    const QString slug = FProdOrdItems->FieldByName(QStringLiteral("ProdOrdSlug")).AsString();
    const int itemId = FProdOrdItems->FieldByName(QStringLiteral("ProdOrdItemId")).AsInteger();
    // Both values are needed to locate an item. An id of 0 passed on would make OpenProdOrdEditor
    // open the order without going to any item.
    if (slug.trimmed().isEmpty() || itemId == 0)
        return;
    OpenProdOrdEditor(slug, itemId);
}

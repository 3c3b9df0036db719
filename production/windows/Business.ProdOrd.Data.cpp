/*
 * Sets up the nested datasets of a production order (items, and under each item its operations and
 * additional costs) and keeps their calculated values, their limits and the cost hub in step with
 * edits. The constructor declares fields and lookups; InstallRules then attaches the handlers. An
 * edited quantity or time first passes a validator that refuses totals too large to compute, then
 * the change handlers refresh dependent fields and tell the observer about costs. While an order
 * is being loaded the validators and the cost notifications stay quiet, and OrderSet catches up
 * when the load has ended.
 */
#include "Business.ProdOrd.Data.h"

#include "Business.GlobalData.h"
#include "Business.OperationMask.Dto.h"
#include "Business.OperationRows.h"
#include "Business.Partner.Utils.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Business.ProdOrd.CostAndPrice.Observer.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Functions.h"
#include "Zo.Querying.Impl.h"

namespace {

const QString CustomerChooser = QStringLiteral("TBaseLookupGridSearchForm");

QString OrderText(const char* AText) { return QString::fromUtf8(AText); }

using TOF = TProdOrdItemOperationFunctions;

void SetKeyOrNull(TField& AField, int AValue)
{
    if (AValue == 0)
        AField.Clear();
    else
        AField.SetAsInteger(AValue);
}

// One line of the order's field table. Size is given for the string fields and is 0 elsewhere;
// Kind is written out only where it differs from fkData.
struct TFieldRow
{
    const char* Name;
    TFieldType Type;
    int Size;
    const char* Label; // UTF-8
    TFieldKind Kind = fkData;
};

// DeclareOrder adds the fields in this order. Items is the list field that the item dataset is
// attached to, and it has no label. ApprovalPrice is the one calculated field and gets its value
// from the handler set in InstallCalcFields.
const TFieldRow OrderFields[] = {
    {"Title", ftString, 100, "Título"},
    {"PartnerId", ftInteger, 0, "Id do parceiro"},
    {"PartnerName", ftString, 60, "Parceiro de negócio"},
    {"Quantity", ftInteger, 0, "Quantidade"},
    {"DeliveryDate", ftDateTime, 0, "Data prevista de entrega"},
    {"DraftDate", ftDateTime, 0, "Data de abertura"},
    {"ApprovalDate", ftDateTime, 0, "Data de aprovação"},
    {"ApprovalCost", ftFloat, 0, "Custo de aprovação"},
    {"CompletionDate", ftDateTime, 0, "Data de conclusão"},
    {"CancelDate", ftDateTime, 0, "Data de cancelamento"},
    {"Status", ftString, 25, "Status"},
    {"CompletionPercent", ftFloat, 0, "Percentual de conclusão"},
    {"HourCostTableId", ftInteger, 0, "Id da tabela de custo de horas"},
    {"ProfitMarginPercent", ftFloat, 0, "Margem de lucro (%)"},
    {"FixedExpensePercent", ftFloat, 0, "Despesa fixa (%)"},
    {"RegisteredHourCost", ftFloat, 0, "Custo de horas registradas"},
    {"VariableExpensePercent", ftFloat, 0, "Despesa variável (%)"},
    {"Items", ftDataSet, 0, nullptr},
    {"ApprovalPrice", ftFloat, 0, "Preço de aprovação", fkCalculated},
};

// A nested dataset with its hidden link to the master row.
TObjectDataSet* NewDetail(const TProdOrdData::TNewNestedDataSet& ANewNested, TObjectDataSet* AParent,
                          const char* AListField, const char* AName, const char* AObjectClass, const char* AMasterField)
{
    TObjectDataSet* detail = ANewNested(AParent, QLatin1String(AListField), QLatin1String(AName),
                                        QLatin1String(AObjectClass), QLatin1String(AMasterField));
    detail->AddFieldDef(HiddenFieldDef(LabelledFieldDef(AMasterField, ftInteger)));
    return detail;
}

// Called by the validators and never returns. AValue is the refused input in the form the user
// knows: a plain number for a quantity, a time text for a time.
[[noreturn]] void RefuseTotals(const QString& AValue)
{
    throw EDialogException(OrderText("O valor %1 não é aceito: com ele, a quantidade total ou o tempo total de uma "
                                     "operação passaria do maior valor que pode ser calculado.")
                               .arg(AValue));
}

// The quantities are parameters and are not read from the datasets, so a validator can try a
// proposed quantity against the stored times before the quantity is accepted.
bool OperationFits(int AOrderQuantity, int AItemQuantity, const TRowView& AOperation)
{
    return TOF::TotalsFit(AOrderQuantity, AItemQuantity, AOperation.AsInteger(QStringLiteral("UnitaryTimeInSeconds")),
                          AOperation.AsInteger(QStringLiteral("SetupTimeInSeconds")));
}

} // namespace

// The order of the declarations is fixed by the nesting: the items are made as a detail of the
// order, and the operations and costs as details of FItems, which must therefore exist before
// them.
TProdOrdData::TProdOrdData(TObjectDataSet* AOrder, const TNewNestedDataSet& ANewNested, QObject* AParent)
    : QObject(AParent), FOrder(AOrder), FObserver(std::make_unique<TCostAndPriceObserver>())
{
    DeclareOrder();
    DeclareItems(ANewNested);
    DeclareOperations(ANewNested);
    DeclareCosts(ANewNested);
    DeclareCustomers();
}

// Defined in this file, where the observer's header is included, because deleting the owned
// observer needs its complete type.
TProdOrdData::~TProdOrdData() = default;

// ---- declarations

void TProdOrdData::DeclareOrder()
{
    FOrder->SetObjectClass(QStringLiteral("TProdOrdDto"));
    for (const TFieldRow& field : OrderFields)
        FOrder->AddFieldDef(LabelledFieldDef(field.Name, field.Type, field.Size, field.Label, field.Kind));
    // A copied order starts again from the beginning, so the dates, the status, the progress and
    // the approval cost of the source stay behind. CompleteClone relies on Status being in this
    // list: a null Status in an inserted row is how it recognises a clone.
    FOrder->SetNonClonableFields({QStringLiteral("DraftDate"), QStringLiteral("ApprovalDate"),
                                  QStringLiteral("CompletionDate"), QStringLiteral("CancelDate"),
                                  QStringLiteral("Status"), QStringLiteral("CompletionPercent"),
                                  QStringLiteral("ApprovalCost"), QStringLiteral("HourCostTableId")});
    // The field is a customer: the lookup asks for customers only.
    TLookupInfoItem& partner = TLookupController::Install(*FOrder)
                                   .Add(QStringLiteral("TPartnerDto"), CustomerChooser)
                                   .AddKey(QStringLiteral("PartnerId"), QStringLiteral("Id"))
                                   .AddResult(QStringLiteral("PartnerName"), QStringLiteral("Name"));
    partner.OnBuildRequestParams = [](const std::shared_ptr<IQuerying>& AQuerying) {
        AQuerying->GetCondition()->AddEqualCriteria(QStringLiteral("PartnerType"), QStringLiteral("Customer"));
    };
}

void TProdOrdData::DeclareItems(const TNewNestedDataSet& ANewNested)
{
    FItems = NewDetail(ANewNested, FOrder, "Items", "odsProdOrdItem", "TProdOrdItemDto", "ProdOrdId");
    FItems->AddFieldDef(LabelledFieldDef("Code", ftInteger, 0, OrderText("Código")));
    FItems->AddFieldDef(LabelledFieldDef("Title", ftString, 100, OrderText("Título")));
    FItems->AddFieldDef(LabelledFieldDef("Quantity", ftInteger, 0, QStringLiteral("Qtd. unit.")));
    FItems->AddFieldDef(LabelledFieldDef("CurrentStep", ftString, 100, OrderText("Situação atual")));
    FItems->AddFieldDef(LabelledFieldDef("FinishedDateTime", ftDateTime, 0, OrderText("Dt. finalização")));
    FItems->AddFieldDef(LabelledFieldDef("TotalQuantity", ftInteger, 0, QStringLiteral("Qtd. total"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("DrawingNumber", ftString, 100, OrderText("Nº do desenho")));
    FItems->AddFieldDef(LabelledFieldDef("QualifiedCode", ftString, 20, OrderText("Nº do item"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("CompletionPercent", ftFloat, 0, OrderText("Percentual de conclusão")));
    FItems->AddFieldDef(
        LabelledFieldDef("HasCosts", ftBoolean, 0, QStringLiteral("Possui custos adicionais"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("HasOperations", ftBoolean, 0, OrderText("Possui operações"), fkCalculated));
    FItems->AddFieldDef(LabelledFieldDef("Costs", ftDataSet));
    FItems->AddFieldDef(LabelledFieldDef("Operations", ftDataSet));
    // A copied item has not been worked on, so it takes over neither the current step nor the
    // finishing date and progress of its source.
    FItems->SetNonClonableFields(
        {QStringLiteral("CurrentStep"), QStringLiteral("FinishedDateTime"), QStringLiteral("CompletionPercent")});
}

void TProdOrdData::DeclareOperations(const TNewNestedDataSet& ANewNested)
{
    FOperations = NewDetail(ANewNested, FItems, "Operations", "odsProdOrdItemOperation", "TProdOrdItemOperationDto",
                            "ProdOrdItemId");
    FOperationRows = new TOperationRows(TOperationRows::TKind::OrderOperations, FOperations, FOrder, this);
    // The totals of the order's quantity stand between the times and the remarks.
    FOperationRows->DeclareFields([this] {
        FOperations->AddFieldDef(
            LabelledFieldDef("TotalTimeInSeconds", ftInteger, 0, QStringLiteral("Tempo total (secs.)"), fkCalculated));
        FOperations->AddFieldDef(
            LabelledFieldDef("TotalTimeFormatted", ftString, 20, QStringLiteral("Tempo total"), fkCalculated));
        FOperations->AddFieldDef(LabelledFieldDef("TotalTimeWithSetupInSeconds", ftInteger, 0,
                                                  QStringLiteral("Tempo total com setup (secs.)"), fkCalculated));
        FOperations->AddFieldDef(LabelledFieldDef("TotalTimeWithSetupFormatted", ftString, 20,
                                                  QStringLiteral("Tempo total com setup"), fkCalculated));
    });
    FOperations->AddFieldDef(LabelledFieldDef("BatchTransfer", ftBoolean, 0, OrderText("Transferência de lote")));
    FOperations->AddFieldDef(LabelledFieldDef("Finished", ftBoolean, 0, QStringLiteral("Finalizado")));
    FOperations->AddFieldDef(
        LabelledFieldDef("CostPerHour", ftCurrency, 0, QStringLiteral("Custo/hora"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("UnitaryCost", ftCurrency, 0, OrderText("Custo unitário"), fkCalculated));
    FOperations->AddFieldDef(LabelledFieldDef("TotalCost", ftCurrency, 0, QStringLiteral("Custo total"), fkCalculated));
    FOperations->SetNonClonableFields({QStringLiteral("Finished")});
}

void TProdOrdData::DeclareCosts(const TNewNestedDataSet& ANewNested)
{
    FCosts = NewDetail(ANewNested, FItems, "Costs", "odsProdOrdItemCost", "TProdOrdItemCostDto", "ProdOrdItemId");
    FCosts->AddFieldDef(LabelledFieldDef("Description", ftString, 250, OrderText("Descrição do custo adicional")));
    FCosts->AddFieldDef(LabelledFieldDef("TotalCost", ftFloat, 0, QStringLiteral("Valor total")));
}

void TProdOrdData::DeclareCustomers()
{
    FCustomers = new TDataSet(this);
    FCustomers->setObjectName(QStringLiteral("cdsCustomers"));
    FCustomers->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FCustomers->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FCustomers->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FCustomers->CreateDataSet();
    FCustomers->SetLogChanges(false);
    // Three kinds of change lead to the same signal, so whoever listens to CustomersChanged learns
    // of a refilled list, an altered row and a removed row alike.
    connect(FCustomers, &TDataSet::DataSetChanged, this, &TProdOrdData::CustomersChanged);
    connect(FCustomers, &TDataSet::RowChanged, this, &TProdOrdData::CustomersChanged);
    connect(FCustomers, &TDataSet::RowRemoved, this, &TProdOrdData::CustomersChanged);
}

TDataSet* TProdOrdData::JobTypes() const { return FOperationRows->JobTypes(); }

TDataSet* TProdOrdData::JobResources() const { return FOperationRows->JobResources(); }

void TProdOrdData::LoadPickLists()
{
    FOperationRows->LoadPickLists();
    TPartnerUtils::DrawPartnerCustomerList(FCustomers);
}

// ---- rules

void TProdOrdData::InstallRules()
{
    // InstallRules looks fields up by name, so it can run only after the constructor has declared
    // them. The indexes keep the items in the order of their codes and the costs in the order of
    // their Ids.
    FItems->SetIndexFieldNames(QStringLiteral("Code"));
    FCosts->SetIndexFieldNames(QStringLiteral("Id"));
    FOperationRows->InstallRules();
    SetDisplayFormats();
    InstallNewRowValues();
    InstallCalcFields();
    InstallTotalsValidation();
    InstallOrderReactions();
    InstallModifyRecords();
}

void TProdOrdData::SetDisplayFormats()
{
    for (const char* field : {"CostPerHour", "UnitaryCost", "TotalCost"})
        FOperations->FieldByName(QLatin1String(field)).SetDisplayFormat(ZoFormat::MoneyFormat());
    for (const char* field : {"TotalTimeFormatted", "TotalTimeWithSetupFormatted"})
        FOperations->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FItems->FieldByName(QStringLiteral("QualifiedCode")).SetAlignment(Qt::AlignCenter);
    FItems->FieldByName(QStringLiteral("CurrentStep")).SetAlignment(Qt::AlignCenter);
    FItems->FieldByName(QStringLiteral("TotalQuantity")).SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FItems->FieldByName(QStringLiteral("FinishedDateTime")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    FCosts->FieldByName(QStringLiteral("TotalCost")).SetDisplayFormat(ZoFormat::MoneyFormat());
    // CalcItemFields clears TotalQuantity when the product cannot be computed. A null is therefore
    // shown as the out-of-range text, since an empty cell would look like a value that nobody has
    // filled in.
    FItems->FieldByName(QStringLiteral("TotalQuantity")).OnGetText = [](const TField& AField, bool) {
        return AField.IsNull() ? OutOfRangeText() : QString::number(AField.AsInteger());
    };
}

void TProdOrdData::InstallNewRowValues()
{
    // While an object is being set, the row takes its values from that object, so the defaults are
    // held back.
    FOrder->OnDefineNewValues = [this](TObjectDataSet& AOrder) {
        if (!AOrder.IsSettingObject())
            DefineNewOrderValues();
    };
    // The order is asked as well as the items: loading an order also fills its nested item rows,
    // and those must keep their stored codes and quantities.
    FItems->OnDefineNewValues = [this](TObjectDataSet& AItems) {
        if (!FOrder->IsSettingObject() && !AItems.IsSettingObject())
            DefineNewItemValues(AItems);
    };
}

void TProdOrdData::DefineNewOrderValues()
{
    FOrder->FieldByName(QStringLiteral("Quantity")).SetAsInteger(1);
    FOrder->FieldByName(QStringLiteral("DraftDate")).SetAsDateTime(TDateTime::Now());
    FOrder->FieldByName(QStringLiteral("Status")).SetAsString(QStringLiteral("Draft"));
    // Without company data the hour cost table and the three percents stay unset. Where they are
    // set, each percent also goes through OrderFieldChanged, so the cost panels hear of the
    // defaults without a separate call.
    if (const TEnterpriseDto* company = EnterpriseGlobalData().Data()) {
        FOrder->FieldByName(QStringLiteral("HourCostTableId")).SetAsInteger(company->FDefHourCostTableId);
        FOrder->FieldByName(QStringLiteral("ProfitMarginPercent")).SetAsFloat(company->FDefProfitMarginPercent);
        FOrder->FieldByName(QStringLiteral("FixedExpensePercent")).SetAsFloat(company->FDefFixedExpensePercent);
        FOrder->FieldByName(QStringLiteral("VariableExpensePercent")).SetAsFloat(company->FDefVariableExpensePercent);
    }
}

// Returns true only when it has completed a clone. An ordinary new order already has the status
// "Draft" from DefineNewOrderValues, and a row that is not being inserted is left alone, so both
// give false and nothing is written.
bool TProdOrdData::CompleteClone()
{
    // A clone: what it did not copy comes from the new-order values (its quantity and percents are its own).
    if (FOrder->State() != dsInsert || !FOrder->FieldByName(QStringLiteral("Status")).IsNull())
        return false;
    FOrder->FieldByName(QStringLiteral("DraftDate")).SetAsDateTime(TDateTime::Now());
    FOrder->FieldByName(QStringLiteral("Status")).SetAsString(QStringLiteral("Draft"));
    if (const TEnterpriseDto* company = EnterpriseGlobalData().Data())
        FOrder->FieldByName(QStringLiteral("HourCostTableId")).SetAsInteger(company->FDefHourCostTableId);
    return true;
}

void TProdOrdData::DefineNewItemValues(TObjectDataSet& AItems)
{
    // The largest code is counted again only when the rows changed otherwise than by the last new item.
    const int rows = AItems.RecordCount();
    // FItemCodeRows is the row count expected if nothing but the last new item was added; the -1
    // set elsewhere matches no count and so forces a new count of the codes. GenerateCode gives
    // the next free code, hence the 1 taken off to get the largest one in use.
    if (rows != FItemCodeRows)
        FLargestItemCode = TProdOrdItemFunctions::GenerateCode(AItems) - 1;
    // If the largest of three items' codes is 7, the new item gets 8, and the cache then holds
    // code 8 and four rows. A further new item that finds four rows gets 9 without the rows being
    // read again. This keeps adding many items in a row cheap.
    const int code = TProdOrdItemFunctions::GenerateCode(QList<int>{FLargestItemCode});
    FLargestItemCode = code;
    FItemCodeRows = rows + 1;
    AItems.FieldByName(QStringLiteral("Code")).SetAsInteger(code);
    AItems.FieldByName(QStringLiteral("Quantity")).SetAsInteger(1);
}

void TProdOrdData::InstallCalcFields()
{
    // The approval cost is priced forward with the percents the order has now, so ApprovalPrice
    // moves when one of the three percents is edited, although ApprovalCost itself does not. The
    // realized panel takes its price from this field.
    FOrder->OnCalcFields = [](TDataSet& AOrder) {
        AOrder.FieldByName(QStringLiteral("ApprovalPrice"))
            .SetAsFloat(TCostAndPriceFunctions::CalculatePriceTotalValue(
                AOrder.FieldByName(QStringLiteral("ApprovalCost")).AsFloat(), TCostAndPriceFunctions::PricePercent,
                AOrder.FieldByName(QStringLiteral("FixedExpensePercent")).AsFloat(),
                AOrder.FieldByName(QStringLiteral("VariableExpensePercent")).AsFloat(),
                AOrder.FieldByName(QStringLiteral("ProfitMarginPercent")).AsFloat()));
    };
    FItems->OnCalcFields = [this](TDataSet& AItems) { CalcItemFields(AItems); };
    FOperations->OnCalcFields = [this](TDataSet& AOperations) { CalcOperationFields(AOperations); };
}

void TProdOrdData::CalcItemFields(TDataSet& AItems)
{
    const int code = AItems.FieldByName(QStringLiteral("Code")).AsInteger();
    // A new order has no number yet: its items' codes show the item's part only ("/001").
    const QString qualified =
        TProdOrdItemFunctions::GetQualifiedCode(FOrder->FieldByName(QStringLiteral("Id")).AsInteger(), code);
    AItems.FieldByName(QStringLiteral("QualifiedCode"))
        .SetAsString(FOrder->UpdateStatus() == usInserted ? qualified.mid(qualified.indexOf(QLatin1Char('/')))
                                                          : qualified);
    const int orderQuantity = FOrder->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int itemQuantity = AItems.FieldByName(QStringLiteral("Quantity")).AsInteger();
    TField& totalQuantity = AItems.FieldByName(QStringLiteral("TotalQuantity"));
    // Times of 0 make this a test of the quantities alone. The check comes before the
    // multiplication, because the total is an integer and a product beyond its range would give a
    // meaningless number.
    if (TOF::TotalsFit(orderQuantity, itemQuantity, 0, 0))
        totalQuantity.SetAsInteger(TOF::CalculateTotalQuantity(orderQuantity, itemQuantity));
    else
        totalQuantity.Clear(); // shown as OutOfRangeText()
    // The flags come from sets that RefreshItemFlags builds, keyed by item code, so that
    // calculating a row does not search the nested rows again. A change to operations or costs
    // shows here only after those sets have been rebuilt.
    AItems.FieldByName(QStringLiteral("HasOperations")).SetAsBoolean(FItemsWithOperations.contains(code));
    AItems.FieldByName(QStringLiteral("HasCosts")).SetAsBoolean(FItemsWithCosts.contains(code));
}

// Gives 0 when there is no item. The first item of an order may still be in the middle of its
// insertion while the dataset counts as empty; the IsEditing test lets its quantity be used
// already.
int TProdOrdData::CurrentItemQuantity() const
{
    return FItems->IsEmpty() && !FItems->IsEditing() ? 0 : FItems->FieldByName(QStringLiteral("Quantity")).AsInteger();
}

// The item quantity is taken from the row on which FItems stands, not from the operation, so the
// results hold for the operations of the current item. The order's quantity and hour cost table
// are not fields of the operation either, which is why OrderFieldChanged asks for a refresh when
// one of them changes.
void TProdOrdData::CalcOperationFields(TDataSet& AOperations)
{
    const int orderQuantity = FOrder->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int itemQuantity = CurrentItemQuantity();
    const int setup = AOperations.FieldByName(QStringLiteral("SetupTimeInSeconds")).AsInteger();
    const int unitary = AOperations.FieldByName(QStringLiteral("UnitaryTimeInSeconds")).AsInteger();
    if (TOF::TotalsFit(orderQuantity, itemQuantity, unitary, setup)) {
        const int total = TOF::CalculateTotalTimeInSecs(orderQuantity, itemQuantity, unitary);
        const int withSetup = TOF::CalculateTotalTimeWithSetupInSecs(total, setup);
        AOperations.FieldByName(QStringLiteral("TotalTimeInSeconds")).SetAsInteger(total);
        AOperations.FieldByName(QStringLiteral("TotalTimeFormatted")).SetAsString(SecondsToTimeText(total));
        AOperations.FieldByName(QStringLiteral("TotalTimeWithSetupInSeconds")).SetAsInteger(withSetup);
        AOperations.FieldByName(QStringLiteral("TotalTimeWithSetupFormatted"))
            .SetAsString(SecondsToTimeText(withSetup));
    } else {
        // The numeric fields become null, so that no sum can pick up a wrong number, while the
        // text fields say why there is no total.
        AOperations.FieldByName(QStringLiteral("TotalTimeInSeconds")).Clear();
        AOperations.FieldByName(QStringLiteral("TotalTimeFormatted")).SetAsString(OutOfRangeText());
        AOperations.FieldByName(QStringLiteral("TotalTimeWithSetupInSeconds")).Clear();
        AOperations.FieldByName(QStringLiteral("TotalTimeWithSetupFormatted")).SetAsString(OutOfRangeText());
    }
    const double rate =
        HourCostTableGlobalData().GetCostPerHour(FOrder->FieldByName(QStringLiteral("HourCostTableId")).AsInteger(),
                                                 AOperations.FieldByName(QStringLiteral("JobTypeId")).AsInteger());
    AOperations.FieldByName(QStringLiteral("CostPerHour")).SetAsFloat(rate);
    // The setup is part of the unitary cost.
    AOperations.FieldByName(QStringLiteral("UnitaryCost")).SetAsFloat(TOF::CalculateHourCost(setup, unitary, rate));
    // The money is had even when the time is not.
    AOperations.FieldByName(QStringLiteral("TotalCost"))
        .SetAsFloat(TOF::CalculateTotalHourCost(orderQuantity, itemQuantity, unitary, setup, rate));
}

// ---- the totals that can be computed

bool TProdOrdData::IsLoadingAny() const
{
    // Loading must not be stopped by a validator: an order whose stored values are too large has
    // to open so that it can be corrected, and CheckLoadedTotals reports it afterwards. The costs
    // dataset is not asked, since none of its fields takes part in the totals that are checked.
    return FOrder->IsSettingObject() || FItems->IsSettingObject() || FOperations->IsSettingObject();
}

void TProdOrdData::InstallTotalsValidation()
{
    // The validator receives the proposed value while the order still holds the old one, so the
    // new quantity is passed on as an argument. An invalid variant, which carries no value, is let
    // through.
    FOrder->FieldByName(QStringLiteral("Quantity")).OnValidate = [this](const TField&, const QVariant& AValue) {
        if (!IsLoadingAny() && AValue.isValid() && !OrderQuantityFits(AValue.toInt()))
            RefuseTotals(QString::number(AValue.toInt()));
    };
    FItems->FieldByName(QStringLiteral("Quantity")).OnValidate = [this](const TField&, const QVariant& AValue) {
        if (!IsLoadingAny() && AValue.isValid() && !ItemQuantityFits(AValue.toInt()))
            RefuseTotals(QString::number(AValue.toInt()));
    };
    InstallTimeValidation(true);
    InstallTimeValidation(false);
}

bool TProdOrdData::OrderQuantityFits(int AQuantity) const
{
    bool fits = true;
    // The order on screen only: the rows of orders the window showed before are not this quantity's.
    ForEachOrderItem([&](const TRowView& AItem) {
        const int itemQuantity = AItem.AsInteger(QStringLiteral("Quantity"));
        // After the first misfit the && skips the remaining tests, but the walk itself goes on to
        // the last item, because the callback has no way to end it.
        fits = fits && TOF::TotalsFit(AQuantity, itemQuantity, 0, 0);
        FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
            fits = fits && OperationFits(AQuantity, itemQuantity, AOperation);
        });
    });
    return fits;
}

bool TProdOrdData::ItemQuantityFits(int AItemQuantity) const
{
    const int orderQuantity = FOrder->FieldByName(QStringLiteral("Quantity")).AsInteger();
    // The quantities are tested by themselves first, so that an item without operations is held to
    // the limit too. Otherwise the loop would not run even once and any quantity would pass.
    bool fits = TOF::TotalsFit(orderQuantity, AItemQuantity, 0, 0);
    // The operations shown are the current item's.
    TDataSetCursor cursor(*FOperations);
    for (cursor.First(); fits && !cursor.Eof(); cursor.Next())
        fits = OperationFits(orderQuantity, AItemQuantity, cursor.Row());
    return fits;
}

// Sets the same check on either of the two time fields. An operation's total depends on both
// times, so the proposed value of one is tested together with the stored value of the other.
void TProdOrdData::InstallTimeValidation(bool AUnitary)
{
    const QString field = AUnitary ? QStringLiteral("UnitaryTimeInSeconds") : QStringLiteral("SetupTimeInSeconds");
    const QString other = AUnitary ? QStringLiteral("SetupTimeInSeconds") : QStringLiteral("UnitaryTimeInSeconds");
    FOperations->FieldByName(field).OnValidate = [this, AUnitary, other](const TField&, const QVariant& AValue) {
        if (IsLoadingAny() || !AValue.isValid())
            return;
        const int orderQuantity = FOrder->FieldByName(QStringLiteral("Quantity")).AsInteger();
        const int time = AValue.toInt();
        const int otherTime = FOperations->FieldByName(other).AsInteger();
        // TotalsFit expects the unitary time before the setup time, whichever of them is being
        // edited. A new setup of 600 beside a stored unitary time of 30 is passed as 30, 600; a
        // new unitary time of 30 beside a stored setup of 600 gives the same pair.
        if (!TOF::TotalsFit(orderQuantity, CurrentItemQuantity(), AUnitary ? time : otherTime,
                            AUnitary ? otherTime : time))
            RefuseTotals(SecondsToTimeText(time));
    };
}

// Collects the misfits of the whole order before throwing, so that the user gets one message for
// the load and not one per row. Nothing is changed: the values stay loaded, and an inactive or
// empty order passes without a test.
void TProdOrdData::CheckLoadedTotals() const
{
    if (!FOrder->Active() || FOrder->IsEmpty())
        return;
    const int quantity = FOrder->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int id = FOrder->FieldByName(QStringLiteral("Id")).AsInteger();
    QStringList where;
    ForEachOrderItem([&](const TRowView& AItem) {
        const int itemQuantity = AItem.AsInteger(QStringLiteral("Quantity"));
        const int code = AItem.AsInteger(QStringLiteral("Code"));
        if (!TOF::TotalsFit(quantity, itemQuantity, 0, 0))
            where.append(OrderText("item %1").arg(TProdOrdItemFunctions::GetQualifiedCode(id, code)));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
            if (!OperationFits(quantity, itemQuantity, AOperation))
                where.append(
                    OrderText("operação %1")
                        .arg(TOF::GetQualifiedCode(id, code, AOperation.AsInteger(QStringLiteral("Sequence")))));
        });
    });
    if (where.isEmpty())
        return;
    // The message names at most five places and counts the others: with eight misfits it lists
    // five and adds " e mais 3".
    constexpr int Named = 5;
    QString list = QStringList(where.mid(0, Named)).join(QStringLiteral(", "));
    if (where.size() > Named)
        list += OrderText(" e mais %1").arg(where.size() - Named);
    throw EDialogException(
        OrderText("A quantidade da ordem, a dos itens e os tempos das operações dão totais maiores do que "
                  "o maior valor que pode ser calculado (%1). Esses totais aparecem como \"%2\"; "
                  "corrija as quantidades ou os tempos antes de salvar.")
            .arg(list, OutOfRangeText()));
}

QString TProdOrdData::OutOfRangeText() { return OrderText("Excede o limite"); }

// Gives one text for each stored value that is below its field's lower limit, and an empty list
// when there is none or no order is shown. It reads the rows themselves, so it also finds values
// that came in by loading, when the validators do not refuse anything.
QStringList TProdOrdData::StoredValuesOutOfRange() const
{
    QStringList where;
    if (!HasOrder())
        return where;
    const int id = FOrder->FieldByName(QStringLiteral("Id")).AsInteger();
    ForEachOrderItem([&](const TRowView& AItem) {
        const int code = AItem.AsInteger(QStringLiteral("Code"));
        const int quantity = AItem.AsInteger(QStringLiteral("Quantity"));
        if (quantity < 1)
            where.append(OrderText("item %1: quantidade %2")
                             .arg(TProdOrdItemFunctions::GetQualifiedCode(id, code))
                             .arg(quantity));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
            // Both times of the operation are checked separately, so one operation can add two
            // entries. A time of 0 is accepted, unlike an item quantity of 0, because an operation
            // may have no setup.
            for (const auto& [field, caption] : {std::pair{"SetupTimeInSeconds", "tempo de setup"},
                                                 std::pair{"UnitaryTimeInSeconds", "tempo unitário"}})
            {
                const int seconds = AOperation.AsInteger(QLatin1String(field));
                if (seconds >= 0)
                    continue;
                // Named only when it is told: most orders have nothing to tell.
                const QString operation =
                    TOF::GetQualifiedCode(id, code, AOperation.AsInteger(QStringLiteral("Sequence")));
                where.append(
                    OrderText("operação %1: %2 %3").arg(operation, OrderText(caption), SecondsToTimeText(seconds)));
            }
        });
    });
    return where;
}

// Turns the list into a refusal with one entry per line, and returns quietly when the list is
// empty. It has to be called before a save, as it only throws and corrects nothing.
void TProdOrdData::RefuseStoredValuesOutOfRange() const
{
    if (const QStringList where = StoredValuesOutOfRange(); !where.isEmpty())
        throw EDialogException(OrderText("A ordem tem valores que os campos não aceitam: uma quantidade é de pelo "
                                         "menos 1 e um tempo não é negativo. Corrija-os antes de salvar:\n%1")
                                   .arg(where.join(QLatin1Char('\n'))));
}

// ---- what the cost hub is told

void TProdOrdData::InstallOrderReactions()
{
    FOrder->OnFieldValueChange = [this](TField& AField) { OrderFieldChanged(AField); };
    FOrder->OnAfterSetObject = [this](TObjectDataSet&) { OrderSet(); };
    // A cancelled new order shows the previous one again.
    FOrder->AfterCancel = [this](TDataSet&) {
        // The cached largest code and the two flag sets may still describe the cancelled order's
        // items. The count of -1 makes the next new item read the codes again, and the flags are
        // rebuilt from the rows now shown.
        FItemCodeRows = -1;
        RefreshItemFlags();
    };
}

void TProdOrdData::OrderFieldChanged(TField& AField)
{
    const QString& name = AField.FieldName();
    if (name == QLatin1String("Quantity")) {
        // The totals of items and operations contain the order's quantity, so both levels are
        // recalculated. ExpectedCost reads the order's field, which already has the new value, and
        // the hub therefore gets a quantity and a cost that belong together.
        FItems->RefreshCalcFields();
        FOperations->RefreshCalcFields();
        FObserver->NotifyQuantityListeners(AField.AsInteger(), ExpectedCost());
    } else if (name == QLatin1String("ProfitMarginPercent")) {
        FObserver->NotifyProfitMarginPercentListeners(AField.AsFloat());
    } else if (name == QLatin1String("FixedExpensePercent")) {
        FObserver->NotifyFixedExpensePercentListeners(AField.AsFloat());
    } else if (name == QLatin1String("VariableExpensePercent")) {
        FObserver->NotifyVariableExpensePercentListeners(AField.AsFloat());
    } else if (name == QLatin1String("HourCostTableId")) {
        FOperations->RefreshCalcFields();
    }
}

void TProdOrdData::OrderSet()
{
    // The order of these steps matters. The code cache and the item flags are renewed before
    // OrderLoaded, so that its receivers find them right. CheckLoadedTotals comes last because it
    // may throw: by then the order is set up and announced, and the user can correct it.
    FItemCodeRows = -1;
    RefreshItemFlags();
    emit OrderLoaded();
    CheckLoadedTotals();
}

void TProdOrdData::InstallModifyRecords()
{
    FItems->OnModifyRecord = [this](TObjectDataSet& AItems) { ItemModified(AItems); };
    FOperations->OnModifyRecord = [this](TObjectDataSet&) { DetailModified(); };
    FCosts->OnModifyRecord = [this](TObjectDataSet&) { DetailModified(); };
}

// Decides whether a change of the item rows can have altered the costs, and keeps the code cache
// honest on the way. Working out the costs walks through every item with its details, so doing
// that for each added item would make a long import slow.
void TProdOrdData::ItemModified(TObjectDataSet& AItems)
{
    if (AItems.IsEmpty()) {
        // With the last item gone both costs fall to 0, so the hub has to be told even though no
        // row is left to inspect.
        FItemCodeRows = -1;
        NotifyCostValues();
        return;
    }
    // Another row than the last new item, or that item with another code: the largest code is counted
    // again at the next new item.
    if (AItems.FieldByName(QStringLiteral("Code")).AsInteger() != FLargestItemCode)
        FItemCodeRows = -1;
    // An item without operations or costs adds nothing to the costs, and while other items remain the
    // order keeps having items: the costs stay as they were (an import of many items stays linear).
    if (AItems.RecordCount() > 1) {
        // This shortcut is not taken for a single item. It may be the order's first one, and its
        // arrival changes the realized cost even without details: RealizedCost gives 0 for an
        // order without items, but includes the registered hour cost as soon as there is one.
        bool details = false;
        // RecNo counts from 1 and RowAt from 0, so record 3 is row 2.
        const TRowView item = AItems.RowAt(AItems.RecNo() - 1);
        FOperations->ForEachDetailRow(item, [&](const TRowView&) { details = true; });
        FCosts->ForEachDetailRow(item, [&](const TRowView&) { details = true; });
        if (!details)
            return;
    }
    NotifyCostValues();
}

// Serves operations and additional costs alike. The first detail of an item, or the removal of its
// last one, turns a flag of that item, so the sets are rebuilt before the new costs go out.
void TProdOrdData::DetailModified()
{
    RefreshItemFlags();
    NotifyCostValues();
}

void TProdOrdData::NotifyCostValues()
{
    // While an order is being set its rows arrive one after another, and each cost worked out in
    // between would be that of an incomplete order.
    if (FOrder->IsSettingObject())
        return;
    FObserver->NotifyExpectedCostValueListeners(ExpectedCost());
    FObserver->NotifyRealizedCostValueListeners(RealizedCost());
}

// ---- reading the order

bool TProdOrdData::HasOrder() const { return FOrder->Active() && (!FOrder->IsEmpty() || FOrder->IsEditing()); }

TProdOrdStatusEnum TProdOrdData::Status() const
{
    // Without an order the answer is Draft, so callers can ask at any time and no empty text has
    // to be parsed.
    if (!HasOrder())
        return TProdOrdStatusEnum::Draft;
    return TProdOrdStatusEnumHelper::Parse(FOrder->FieldByName(QStringLiteral("Status")).AsString());
}

// An order without items costs 0 whatever its status is. For a draft the sum is worked out anew
// from the rows at each call, with nothing cached, so the result follows an edit immediately.
double TProdOrdData::ExpectedCost() const
{
    if (!HasOrder() || FItems->IsEmpty())
        return 0.0;
    // Once the order is no longer a draft, the cost fixed at approval counts. Later changes to its
    // items or to the hour rates then leave the expected cost as it was.
    if (Status() != TProdOrdStatusEnum::Draft)
        return FOrder->FieldByName(QStringLiteral("ApprovalCost")).AsFloat();
    const int quantity = FOrder->FieldByName(QStringLiteral("Quantity")).AsInteger();
    const int table = FOrder->FieldByName(QStringLiteral("HourCostTableId")).AsInteger();
    const THourCostTableGlobalDataObserver& hourCosts = HourCostTableGlobalData();
    double total = 0.0;
    // Every item with its own operations and costs, read from the rows (no cursor moves).
    ForEachOrderItem([&](const TRowView& AItem) {
        const int itemQuantity = AItem.AsInteger(QStringLiteral("Quantity"));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
            const double rate = hourCosts.GetCostPerHour(table, AOperation.AsInteger(QStringLiteral("JobTypeId")));
            // Each operation is cut to two decimals before it is added, so the sum agrees with
            // amounts shown in cents. Operations of 10.339 and 5.678 add 10.33 and 5.67, giving
            // 16.00, whereas cutting only the sum of 16.017 would give 16.01.
            total +=
                TruncDecimals(TOF::CalculateTotalHourCost(
                                  quantity, itemQuantity, AOperation.AsInteger(QStringLiteral("UnitaryTimeInSeconds")),
                                  AOperation.AsInteger(QStringLiteral("SetupTimeInSeconds")), rate),
                              2);
        });
        // An additional cost is already a total: it is neither multiplied by a quantity nor cut.
        FCosts->ForEachDetailRow(AItem,
                                 [&](const TRowView& ACost) { total += ACost.AsFloat(QStringLiteral("TotalCost")); });
    });
    return total;
}

// Adds the additional costs of all items to the hour cost registered on the order: 500 registered
// with costs of 120 and 80 gives 700. Unlike ExpectedCost it does not look at the status, and it
// also gives 0 when the order has no items.
double TProdOrdData::RealizedCost() const
{
    if (!HasOrder() || FItems->IsEmpty())
        return 0.0;
    double costs = 0.0;
    ForEachOrderItem([&](const TRowView& AItem) {
        FCosts->ForEachDetailRow(AItem,
                                 [&](const TRowView& ACost) { costs += ACost.AsFloat(QStringLiteral("TotalCost")); });
    });
    return FOrder->FieldByName(QStringLiteral("RegisteredHourCost")).AsFloat() + costs;
}

QString TProdOrdData::ItemDescription() const
{
    if (!FItems->Active() || FItems->IsEmpty())
        return QString();
    return QStringLiteral("%1 - %2").arg(FItems->FieldByName(QStringLiteral("QualifiedCode")).AsString(),
                                         FItems->FieldByName(QStringLiteral("Title")).AsString());
}

// Makes the found item the current one, and with it changes which operations are shown. An Id of 0
// belongs to no stored row, so it gives false without a search and the current row stays where it
// is.
bool TProdOrdData::LocateItem(int AItemId)
{
    return FItems->Active() && AItemId != 0 && FItems->Locate(QStringLiteral("Id"), AItemId);
}

// Searches the operations of the current item, so the item has to be located first with
// LocateItem.
bool TProdOrdData::LocateOperation(int AOperationId)
{
    return FOperations->Active() && AOperationId != 0 && FOperations->Locate(QStringLiteral("Id"), AOperationId);
}

// Reads the current item's operations by index, which leaves the selected operation where it is,
// and stops at the first finished one. No operations gives false.
bool TProdOrdData::ItemHasFinishedOperation() const
{
    for (int i = 0; i < FOperations->RecordCount(); ++i)
        if (FOperations->RowAt(i).AsBoolean(QStringLiteral("Finished")))
            return true;
    return false;
}

// Rebuilds both sets from nothing, so that the codes of removed or renumbered items do not linger.
// The calculated fields are refreshed last because CalcItemFields reads the finished sets.
void TProdOrdData::RefreshItemFlags()
{
    FItemsWithOperations.clear();
    FItemsWithCosts.clear();
    // By item code: unique within the order, and set on rows that have no Id yet (a clone's).
    ForEachOrderItem([&](const TRowView& AItem) {
        const int code = AItem.AsInteger(QStringLiteral("Code"));
        FOperations->ForEachDetailRow(AItem, [&](const TRowView&) { FItemsWithOperations.insert(code); });
        FCosts->ForEachDetailRow(AItem, [&](const TRowView&) { FItemsWithCosts.insert(code); });
    });
    FItems->RefreshCalcFields();
}

void TProdOrdData::ForEachOrderItem(const std::function<void(const TRowView&)>& AProc) const
{
    // The items of the order shown (its row may be a new one): the nested rows of other orders stay out.
    if (!FItems->Active())
        return;
    // The walk uses a cursor of its own, so the item selected on screen and its nested rows do not
    // change while AProc runs.
    for (auto cursor = FItems->CreateCursor(); !cursor->Eof(); cursor->Next())
        AProc(cursor->Row());
}

// ---- changes the actions make

void TProdOrdData::PostPendingRows()
{
    // The operation goes first, while the item it belongs to is still the current row; the item's
    // own post follows.
    if (FOperations->IsEditing())
        FOperations->Post();
    if (FItems->IsEditing())
        FItems->Post();
}

// Replaces all operations of the current item with those of the mask; nothing is merged, and a
// mask without items leaves the item with no operations. The caller must have made the intended
// item current, since its Id is read once at the start and used for each new row.
void TProdOrdData::InsertOperationsFromMask(const TOperationMaskDto& AMask)
{
    const int itemId = FItems->FieldByName(QStringLiteral("Id")).AsInteger();
    const TDataSetControlsOff controlsOff(FOperations);
    // The mask brings the names along with the keys, so the lookups have nothing to resolve while
    // the rows are filled.
    FOperations->SetLookupEnabled(false);
    // The cleanup runs however the method ends. It is declared after controlsOff and so is
    // destroyed before it: the pending row is dropped, the first row selected and the lookups
    // switched on again before the controls come back to life.
    struct TFinally
    {
        TObjectDataSet* D;
        ~TFinally()
        {
            // A destructor must not let an exception out, least of all while another one is
            // unwinding the stack, as that would end the program.
            try {
                // The row is still in insert state only if the import broke off between Append and
                // Post; cancelling removes that half-filled row.
                if (D->State() == dsInsert)
                    D->Cancel();
                D->First();
            } catch (...) {
                // The import's own error is the one that travels.
            }
            D->SetLookupEnabled(true);
        }
    } finally{FOperations};
    FOperations->First();
    // Each deletion makes another row current, so the loop deletes until the dataset is empty and
    // needs no step forward, which would skip rows.
    while (!FOperations->IsEmpty())
        FOperations->Delete();
    const TObjectList<TOperationMaskItemDto>& items = *AMask.Items();
    for (qsizetype i = 0; i < items.Count(); ++i) {
        const TOperationMaskItemDto& item = *items.Items(i);
        FOperations->Append();
        FOperations->FieldByName(QStringLiteral("ProdOrdItemId")).SetAsInteger(itemId);
        FOperations->FieldByName(QStringLiteral("Sequence")).SetAsInteger(item.FSequence);
        // An empty key (0) is stored as null, as a loaded record stores it.
        SetKeyOrNull(FOperations->FieldByName(QStringLiteral("JobTypeId")), item.FJobTypeId);
        FOperations->FieldByName(QStringLiteral("JobTypeName")).SetAsString(item.FJobTypeName);
        SetKeyOrNull(FOperations->FieldByName(QStringLiteral("JobResourceId")), item.FJobResourceId);
        FOperations->FieldByName(QStringLiteral("JobResourceName")).SetAsString(item.FJobResourceName);
        // Both times go through the validators set in InstallTimeValidation. The setup is tested
        // while the unitary time is still unset, and the unitary time then with the setup in
        // place, so the second assignment checks the complete pair. A misfit throws and ends the
        // import at this row.
        FOperations->FieldByName(QStringLiteral("SetupTimeInSeconds")).SetAsInteger(item.FSetupTimeInSeconds);
        FOperations->FieldByName(QStringLiteral("UnitaryTimeInSeconds")).SetAsInteger(item.FUnitaryTimeInSeconds);
        FOperations->FieldByName(QStringLiteral("Commentary")).SetAsString(item.FCommentary);
        FOperations->Post();
    }
}

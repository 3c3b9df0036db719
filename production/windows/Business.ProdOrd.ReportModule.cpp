/*
 * Turns one production order into rows of four linked in-memory datasets. The constructor lays out
 * the fields and hangs each child table on a field of its parent, so parents have to be created
 * first. LoadDataObject then walks the order object from the top down and posts a parent row
 * before it appends the children, which places each child under the row just written. Calculated
 * values pass through SetComputed, so one that fails leaves a gap in the print-out instead of
 * stopping it. KeepOnlyItem works on the order object and not on the datasets, so it has an effect
 * only before the load.
 */
#include "Business.ProdOrd.ReportModule.h"

#include "Business.GlobalData.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.Enums.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"

#include <functional>

namespace {

using TOF = TProdOrdItemOperationFunctions;

// The constructor calls this right after making each of the four datasets, so these columns lead
// in all of them. A field added here therefore appears on the order, its items, operations and
// costs alike.
void AddRecordFields(TDataSet* ADataSet)
{
    AddLabelledField(ADataSet, "Id", ftInteger);
    AddLabelledField(ADataSet, "Slug", ftString, 33);
    AddLabelledField(ADataSet, "Version", ftInteger);
    AddLabelledField(ADataSet, "Inactive", ftBoolean);
}

// A computed value that cannot be had (a product beyond 32 bits, a price that is not a number) stays empty.
void SetComputed(TDataSet& ADataSet, const char* AField, const std::function<QVariant()>& AValue)
{
    // An invalid QVariant is what stands for "empty" here; it is what gets written when the
    // calculation throws.
    QVariant value;
    try {
        value = AValue();
    } catch (const std::exception&) {
        value = QVariant();
    }
    // The write stands outside the try on purpose of scope: only a failure of the calculation
    // becomes an empty field, while an exception from the field lookup or the assignment still
    // reaches the caller.
    ADataSet.FieldByName(QLatin1String(AField)).SetValue(value);
}

} // namespace

// For each child the order of steps is: add the fields, link to the parent's dataset field, then
// create. The parent has been created by then, because the link takes a field of it.
TProdOrdReportModule::TProdOrdReportModule(QObject* AOwner) : TBaseReportModule(AOwner)
{
    FProdOrd = NewDataSet(QStringLiteral("cdsProdOrd"));
    AddRecordFields(FProdOrd);
    AddLabelledField(FProdOrd, "Title", ftString, 100);
    AddLabelledField(FProdOrd, "PartnerId", ftInteger);
    AddLabelledField(FProdOrd, "PartnerName", ftString, 60);
    AddLabelledField(FProdOrd, "HourCostTableId", ftInteger);
    AddLabelledField(FProdOrd, "Quantity", ftInteger);
    AddLabelledField(FProdOrd, "ProfitMarginPercent", ftFloat);
    AddLabelledField(FProdOrd, "FixedExpensePercent", ftFloat);
    AddLabelledField(FProdOrd, "VariableExpensePercent", ftFloat);
    AddLabelledField(FProdOrd, "DraftDate", ftDateTime);
    AddLabelledField(FProdOrd, "DeliveryDate", ftDateTime);
    AddLabelledField(FProdOrd, "ApprovalDate", ftDateTime);
    AddLabelledField(FProdOrd, "CompletionDate", ftDateTime);
    AddLabelledField(FProdOrd, "CancelDate", ftDateTime);
    AddLabelledField(FProdOrd, "CompletionPercent", ftFloat);
    AddLabelledField(FProdOrd, "Status", ftString, 25);
    AddLabelledField(FProdOrd, "ApprovalCost", ftFloat);
    // Fields marked fkInternalCalc, here and in the other tables, are those LoadDataObject works
    // out through SetComputed. The plain ones are left to CopyObjectToDataSet. A new calculated
    // field needs both the mark here and a SetComputed call there.
    AddLabelledField(FProdOrd, "ApprovalPrice", ftFloat, 0, nullptr, fkInternalCalc);
    AddLabelledField(FProdOrd, "RegisteredHourCost", ftFloat);
    AddLabelledField(FProdOrd, "Items", ftDataSet);
    AddLabelledField(FProdOrd, "StatusDescription", ftString, 50, nullptr, fkInternalCalc);
    FProdOrd->CreateDataSet();

    FItem = NewDataSet(QStringLiteral("cdsProdOrdItem"));
    AddRecordFields(FItem);
    AddLabelledField(FItem, "ProdOrdId", ftInteger);
    AddLabelledField(FItem, "Code", ftInteger, 0, "Código");
    AddLabelledField(FItem, "Title", ftString, 100, "Título");
    AddLabelledField(FItem, "Quantity", ftInteger, 0, "Qtd. unit.");
    AddLabelledField(FItem, "CurrentStep", ftString, 100, "Situação atual");
    AddLabelledField(FItem, "FinishedDateTime", ftDateTime, 0, "Dt. finalização");
    // Held as a 64-bit number because it is the product of two 32-bit quantities: 50,000 orders of
    // 50,000 pieces make 2,500,000,000, above the 32-bit limit of 2,147,483,647.
    AddLabelledField(FItem, "TotalQuantity", ftLargeint, 0, "Qtd. total", fkInternalCalc);
    AddLabelledField(FItem, "DrawingNumber", ftString, 100, "Nº do desenho");
    AddLabelledField(FItem, "QualifiedCode", ftString, 20, "Nº do item", fkInternalCalc);
    AddLabelledField(FItem, "CompletionPercent", ftFloat, 0, "Percentual de conclusão");
    AddLabelledField(FItem, "HasCosts", ftBoolean, 0, "Possui custos adicionais", fkInternalCalc);
    AddLabelledField(FItem, "HasOperations", ftBoolean, 0, "Possui operações", fkInternalCalc);
    AddLabelledField(FItem, "Costs", ftDataSet);
    AddLabelledField(FItem, "Operations", ftDataSet);
    // From here on item rows live inside the current order row. Operations and costs are linked in
    // the same way, one level further down, to the current item row.
    FItem->SetDataSetField(&FProdOrd->FieldByName(QStringLiteral("Items")));
    FItem->CreateDataSet();

    FOperation = NewDataSet(QStringLiteral("cdsProdOrdItemOperation"));
    AddRecordFields(FOperation);
    AddLabelledField(FOperation, "ProdOrdItemId", ftInteger);
    AddLabelledField(FOperation, "Sequence", ftInteger, 0, "Seq.");
    AddLabelledField(FOperation, "JobTypeId", ftInteger, 0, "Id do tipo de serviço");
    AddLabelledField(FOperation, "JobTypeName", ftString, 50, "Tipo de serviço");
    AddLabelledField(FOperation, "JobTypeInactive", ftBoolean, 0, "Tipo de serviço inativo");
    AddLabelledField(FOperation, "JobResourceId", ftInteger, 0, "Id do recurso específico");
    AddLabelledField(FOperation, "JobResourceName", ftString, 50, "Recurso específico");
    AddLabelledField(FOperation, "JobResourceInactive", ftBoolean, 0, "Recurso específico inativo");
    AddLabelledField(FOperation, "SetupTimeInSeconds", ftInteger, 0, "Tempo de setup (secs.)");
    AddLabelledField(FOperation, "SetupTimeFormatted", ftString, 20, "Tempo de setup", fkInternalCalc);
    AddLabelledField(FOperation, "UnitaryTimeInSeconds", ftInteger, 0, "Tempo unitário (secs.)");
    AddLabelledField(FOperation, "UnitaryTimeFormatted", ftString, 20, "Tempo unitário", fkInternalCalc);
    AddLabelledField(FOperation, "TotalTimeInSeconds", ftInteger, 0, "Tempo total (secs.)", fkInternalCalc);
    AddLabelledField(FOperation, "TotalTimeFormatted", ftString, 20, "Tempo total", fkInternalCalc);
    AddLabelledField(FOperation, "TotalTimeWithSetupInSeconds", ftInteger, 0, "Tempo total com setup (secs.)",
                     fkInternalCalc);
    AddLabelledField(FOperation, "TotalTimeWithSetupFormatted", ftString, 20, "Tempo total com setup", fkInternalCalc);
    AddLabelledField(FOperation, "Commentary", ftString, 500, "Observações");
    AddLabelledField(FOperation, "BatchTransfer", ftBoolean, 0, "Transferência em lote");
    AddLabelledField(FOperation, "Finished", ftBoolean, 0, "Finalizado");
    AddLabelledField(FOperation, "CostPerHour", ftCurrency, 0, "Custo/hora", fkInternalCalc);
    AddLabelledField(FOperation, "UnitaryCost", ftCurrency, 0, "Custo unitário", fkInternalCalc);
    AddLabelledField(FOperation, "TotalCost", ftCurrency, 0, "Custo total", fkInternalCalc);
    AddLabelledField(FOperation, "Code", ftString, 150, nullptr, fkInternalCalc);
    FOperation->SetDataSetField(&FItem->FieldByName(QStringLiteral("Operations")));
    FOperation->CreateDataSet();

    FCost = NewDataSet(QStringLiteral("cdsProdOrdItemCost"));
    AddRecordFields(FCost);
    AddLabelledField(FCost, "ProdOrdItemId", ftInteger);
    AddLabelledField(FCost, "Description", ftString, 250);
    AddLabelledField(FCost, "TotalCost", ftCurrency);
    FCost->SetDataSetField(&FItem->FieldByName(QStringLiteral("Costs")));
    FCost->CreateDataSet();
}

void TProdOrdReportModule::KeepOnlyItem(TProdOrdDto& AOrder, int AItemId)
{
    TObjectList<TProdOrdItemDto>* items = AOrder.Items();
    // Deleting moves the later items down by one index. Going backwards, the indexes still to be
    // visited do not shift: with ids 5, 7, 9 and 7 to keep, index 2 goes, 1 stays, 0 goes. When no
    // item has the id, the list ends up empty.
    for (qsizetype i = items->Count() - 1; i >= 0; --i)
        if (items->Items(i)->Id() != AItemId)
            items->Delete(i);
}

// The data object must hold a TProdOrdDto. It is only read here, and the loops rely on the cursor
// of each parent dataset staying on the row just posted while its children are added.
void TProdOrdReportModule::LoadDataObject(const TReportData& ADataObject)
{
    const TProdOrdDto& order = DataRecord<TProdOrdDto>(ADataObject);
    // Read once, so the order, its operations and its additional costs are all filled under the
    // same answer.
    const bool costs = EmployeeManagesCosts();
    const THourCostTableGlobalDataObserver& hourCosts = HourCostTableGlobalData();

    FProdOrd->Append();
    // "Items" is left out because it is a nested dataset; the item loop below fills it row by row.
    // "Costs" and "Operations" are left out of the item copy for the same reason.
    CopyObjectToDataSet(*FProdOrd, order, {QStringLiteral("Items")});
    SetComputed(*FProdOrd, "StatusDescription",
                [&] { return TProdOrdStatusEnumHelper::GetDescription(order.FStatus); });
    // The approval price is derived from the cost and the three percentages, so it is calculated
    // only for someone who may see those. Otherwise it is never set and stays empty.
    if (costs) {
        SetComputed(*FProdOrd, "ApprovalPrice", [&] {
            return TCostAndPriceFunctions::CalculatePriceTotalValue(
                order.FApprovalCost, TCostAndPriceFunctions::PricePercent, order.FFixedExpensePercent,
                order.FVariableExpensePercent, order.FProfitMarginPercent);
        });
    } else {
        // The copy above has already written these values, so they have to be taken out again
        // before the row is posted. ApprovalPrice needs no clearing, as this branch never set it.
        // A new cost field on the order belongs in this list.
        for (const char* field : {"ApprovalCost", "RegisteredHourCost", "ProfitMarginPercent", "FixedExpensePercent",
                                  "VariableExpensePercent"})
            FProdOrd->FieldByName(QLatin1String(field)).Clear();
    }
    // Posted before any item is appended, so that the item rows have a finished order row to
    // belong to.
    FProdOrd->Post();

    for (const TProdOrdItemDto* item : *order.Items()) {
        FItem->Append();
        CopyObjectToDataSet(*FItem, *item, {QStringLiteral("Costs"), QStringLiteral("Operations")});
        // Both factors are widened before the multiplication. Widening only the result would come
        // too late, since the product would already have overflowed as an int.
        SetComputed(*FItem, "TotalQuantity", [&] { return qint64(order.FQuantity) * qint64(item->FQuantity); });
        SetComputed(*FItem, "QualifiedCode",
                    [&] { return TProdOrdItemFunctions::GetQualifiedCode(order.Id(), item->FCode); });
        // These two flags come from the lists themselves and do not depend on the cost right:
        // without it a reader still learns that an item has additional costs, but not how much
        // they are.
        SetComputed(*FItem, "HasCosts", [&] { return !item->Costs()->IsEmpty(); });
        SetComputed(*FItem, "HasOperations", [&] { return !item->Operations()->IsEmpty(); });
        FItem->Post();

        for (const TProdOrdItemOperationDto* operation : *item->Operations()) {
            FOperation->Append();
            CopyObjectToDataSet(*FOperation, *operation);
            const int setup = operation->FSetupTimeInSeconds;
            const int unitary = operation->FUnitaryTimeInSeconds;
            SetComputed(*FOperation, "SetupTimeFormatted", [&] { return SecondsToTimeText(setup); });
            SetComputed(*FOperation, "UnitaryTimeFormatted", [&] { return SecondsToTimeText(unitary); });
            SetComputed(*FOperation, "TotalTimeInSeconds",
                        [&] { return TOF::CalculateTotalTimeInSecs(order.FQuantity, item->FQuantity, unitary); });
            // The total is calculated again instead of being read back from TotalTimeInSeconds,
            // because that field may just have been left empty. If the product fails, it fails
            // here too and the text stays empty as well, rather than showing a zero time.
            SetComputed(*FOperation, "TotalTimeFormatted", [&] {
                return SecondsToTimeText(TOF::CalculateTotalTimeInSecs(order.FQuantity, item->FQuantity, unitary));
            });
            // Here the unitary time comes before the setup time, while CalculateHourCost below
            // takes setup first. Both are ints, so a swap would compile without complaint and give
            // wrong figures.
            SetComputed(*FOperation, "TotalTimeWithSetupInSeconds", [&] {
                return TOF::CalculateTotalTimeWithSetupInSecs(order.FQuantity, item->FQuantity, unitary, setup);
            });
            SetComputed(*FOperation, "TotalTimeWithSetupFormatted", [&] {
                return SecondsToTimeText(
                    TOF::CalculateTotalTimeWithSetupInSecs(order.FQuantity, item->FQuantity, unitary, setup));
            });
            SetComputed(*FOperation, "Code",
                        [&] { return TOF::GetCode(order.Id(), item->FCode, operation->FSequence); });
            // Without the cost right the three cost fields are simply never set, so unlike the
            // order's fields they need no clearing.
            if (costs) {
                // Looked up once per operation, by the order's cost table and the operation's job
                // type, and then shared by all three cost fields so that they agree with one
                // another.
                const double costPerHour = hourCosts.GetCostPerHour(order.FHourCostTableId, operation->FJobTypeId);
                SetComputed(*FOperation, "CostPerHour", [&] { return costPerHour; });
                SetComputed(*FOperation, "UnitaryCost",
                            [&] { return TOF::CalculateHourCost(setup, unitary, costPerHour); });
                // The total time already includes the setup, so it goes in as a single number of
                // seconds. When that time cannot be worked out, the exception leaves the total
                // cost empty too.
                SetComputed(*FOperation, "TotalCost", [&] {
                    return TOF::CalculateHourCost(qint64(TOF::CalculateTotalTimeWithSetupInSecs(
                                                      order.FQuantity, item->FQuantity, unitary, setup)),
                                                  costPerHour);
                });
            }
            FOperation->Post();
        }
        // Costs are siblings of the operations, not their children: FItem has not moved since its
        // Post, so these rows attach to the same item.
        for (const TProdOrdItemCostDto* cost : *item->Costs()) {
            FCost->Append();
            CopyObjectToDataSet(*FCost, *cost);
            // Only the amount is withheld; the description of the cost is still printed.
            if (!costs)
                FCost->FieldByName(QStringLiteral("TotalCost")).Clear();
            FCost->Post();
        }
    }
    // Leaves the order dataset on its first record, where a template starts reading.
    FProdOrd->First();
}

#include "Business.ProdOrd.ReportModule.h"

#include "Business.GlobalData.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.Enums.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.DataSet.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"

#include <functional>

namespace {

using TOF = TProdOrdItemOperationFunctions;

void Add(TDataSet* ADataSet, const char* AName, TFieldType AType, int ASize = 0, const char* ALabel = nullptr,
         TFieldKind AKind = fkData)
{
    TFieldDef def;
    def.Name = QLatin1String(AName);
    def.DataType = AType;
    def.Size = ASize;
    def.FieldKind = AKind;
    if (ALabel)
        def.DisplayLabel = QString::fromUtf8(ALabel);
    ADataSet->AddFieldDef(def);
}

void AddRecordFields(TDataSet* ADataSet)
{
    Add(ADataSet, "Id", ftInteger);
    Add(ADataSet, "Slug", ftString, 33);
    Add(ADataSet, "Version", ftInteger);
    Add(ADataSet, "Inactive", ftBoolean);
}

// A computed value that cannot be had (a product beyond 32 bits, a price that is not a number) stays empty.
void SetComputed(TDataSet& ADataSet, const char* AField, const std::function<QVariant()>& AValue)
{
    QVariant value;
    try {
        value = AValue();
    } catch (const std::exception&) {
        value = QVariant();
    }
    ADataSet.FieldByName(QLatin1String(AField)).SetValue(value);
}

} // namespace

TProdOrdReportModule::TProdOrdReportModule(QObject* AOwner) : TBaseReportModule(AOwner)
{
    FProdOrd = NewDataSet(QStringLiteral("cdsProdOrd"));
    AddRecordFields(FProdOrd);
    Add(FProdOrd, "Title", ftString, 100);
    Add(FProdOrd, "PartnerId", ftInteger);
    Add(FProdOrd, "PartnerName", ftString, 60);
    Add(FProdOrd, "HourCostTableId", ftInteger);
    Add(FProdOrd, "Quantity", ftInteger);
    Add(FProdOrd, "ProfitMarginPercent", ftFloat);
    Add(FProdOrd, "FixedExpensePercent", ftFloat);
    Add(FProdOrd, "VariableExpensePercent", ftFloat);
    Add(FProdOrd, "DraftDate", ftDateTime);
    Add(FProdOrd, "DeliveryDate", ftDateTime);
    Add(FProdOrd, "ApprovalDate", ftDateTime);
    Add(FProdOrd, "CompletionDate", ftDateTime);
    Add(FProdOrd, "CancelDate", ftDateTime);
    Add(FProdOrd, "CompletionPercent", ftFloat);
    Add(FProdOrd, "Status", ftString, 25);
    Add(FProdOrd, "ApprovalCost", ftFloat);
    Add(FProdOrd, "ApprovalPrice", ftFloat, 0, nullptr, fkInternalCalc);
    Add(FProdOrd, "RegisteredHourCost", ftFloat);
    Add(FProdOrd, "Items", ftDataSet);
    Add(FProdOrd, "StatusDescription", ftString, 50, nullptr, fkInternalCalc);
    FProdOrd->CreateDataSet();

    FItem = NewDataSet(QStringLiteral("cdsProdOrdItem"));
    AddRecordFields(FItem);
    Add(FItem, "ProdOrdId", ftInteger);
    Add(FItem, "Code", ftInteger, 0, "Código");
    Add(FItem, "Title", ftString, 100, "Título");
    Add(FItem, "Quantity", ftInteger, 0, "Qtd. unit.");
    Add(FItem, "CurrentStep", ftString, 100, "Situação atual");
    Add(FItem, "FinishedDateTime", ftDateTime, 0, "Dt. finalização");
    Add(FItem, "TotalQuantity", ftLargeint, 0, "Qtd. total", fkInternalCalc);
    Add(FItem, "DrawingNumber", ftString, 100, "Nº do desenho");
    Add(FItem, "QualifiedCode", ftString, 20, "Nº do item", fkInternalCalc);
    Add(FItem, "CompletionPercent", ftFloat, 0, "Percentual de conclusão");
    Add(FItem, "HasCosts", ftBoolean, 0, "Possui custos adicionais", fkInternalCalc);
    Add(FItem, "HasOperations", ftBoolean, 0, "Possui operações", fkInternalCalc);
    Add(FItem, "Costs", ftDataSet);
    Add(FItem, "Operations", ftDataSet);
    FItem->SetDataSetField(&FProdOrd->FieldByName(QStringLiteral("Items")));
    FItem->CreateDataSet();

    FOperation = NewDataSet(QStringLiteral("cdsProdOrdItemOperation"));
    AddRecordFields(FOperation);
    Add(FOperation, "ProdOrdItemId", ftInteger);
    Add(FOperation, "Sequence", ftInteger, 0, "Seq.");
    Add(FOperation, "JobTypeId", ftInteger, 0, "Id do tipo de serviço");
    Add(FOperation, "JobTypeName", ftString, 50, "Tipo de serviço");
    Add(FOperation, "JobTypeInactive", ftBoolean, 0, "Tipo de serviço inativo");
    Add(FOperation, "JobResourceId", ftInteger, 0, "Id do recurso específico");
    Add(FOperation, "JobResourceName", ftString, 50, "Recurso específico");
    Add(FOperation, "JobResourceInactive", ftBoolean, 0, "Recurso específico inativo");
    Add(FOperation, "SetupTimeInSeconds", ftInteger, 0, "Tempo de setup (secs.)");
    Add(FOperation, "SetupTimeFormatted", ftString, 20, "Tempo de setup", fkInternalCalc);
    Add(FOperation, "UnitaryTimeInSeconds", ftInteger, 0, "Tempo unitário (secs.)");
    Add(FOperation, "UnitaryTimeFormatted", ftString, 20, "Tempo unitário", fkInternalCalc);
    Add(FOperation, "TotalTimeInSeconds", ftInteger, 0, "Tempo total (secs.)", fkInternalCalc);
    Add(FOperation, "TotalTimeFormatted", ftString, 20, "Tempo total", fkInternalCalc);
    Add(FOperation, "TotalTimeWithSetupInSeconds", ftInteger, 0, "Tempo total com setup (secs.)", fkInternalCalc);
    Add(FOperation, "TotalTimeWithSetupFormatted", ftString, 20, "Tempo total com setup", fkInternalCalc);
    Add(FOperation, "Commentary", ftString, 500, "Observações");
    Add(FOperation, "BatchTransfer", ftBoolean, 0, "Transferência em lote");
    Add(FOperation, "Finished", ftBoolean, 0, "Finalizado");
    Add(FOperation, "CostPerHour", ftCurrency, 0, "Custo/hora", fkInternalCalc);
    Add(FOperation, "UnitaryCost", ftCurrency, 0, "Custo unitário", fkInternalCalc);
    Add(FOperation, "TotalCost", ftCurrency, 0, "Custo total", fkInternalCalc);
    Add(FOperation, "Code", ftString, 150, nullptr, fkInternalCalc);
    FOperation->SetDataSetField(&FItem->FieldByName(QStringLiteral("Operations")));
    FOperation->CreateDataSet();

    FCost = NewDataSet(QStringLiteral("cdsProdOrdItemCost"));
    AddRecordFields(FCost);
    Add(FCost, "ProdOrdItemId", ftInteger);
    Add(FCost, "Description", ftString, 250);
    Add(FCost, "TotalCost", ftCurrency);
    FCost->SetDataSetField(&FItem->FieldByName(QStringLiteral("Costs")));
    FCost->CreateDataSet();
}

void TProdOrdReportModule::KeepOnlyItem(TProdOrdDto& AOrder, int AItemId)
{
    TObjectList<TProdOrdItemDto>* items = AOrder.Items();
    for (qsizetype i = items->Count() - 1; i >= 0; --i)
        if (items->Items(i)->Id() != AItemId)
            items->Delete(i);
}

void TProdOrdReportModule::LoadDataObject(const TReportData& ADataObject)
{
    const TProdOrdDto& order = DataRecord<TProdOrdDto>(ADataObject);
    const bool costs = EmployeeManagesCosts();
    const THourCostTableGlobalDataObserver& hourCosts = HourCostTableGlobalData();

    FProdOrd->Append();
    CopyObjectToDataSet(*FProdOrd, order, {QStringLiteral("Items")});
    SetComputed(*FProdOrd, "StatusDescription",
                [&] { return TProdOrdStatusEnumHelper::GetDescription(order.FStatus); });
    if (costs) {
        SetComputed(*FProdOrd, "ApprovalPrice", [&] {
            return TCostAndPriceFunctions::CalculatePriceTotalValue(
                order.FApprovalCost, TCostAndPriceFunctions::PricePercent, order.FFixedExpensePercent,
                order.FVariableExpensePercent, order.FProfitMarginPercent);
        });
    } else {
        for (const char* field : {"ApprovalCost", "RegisteredHourCost", "ProfitMarginPercent", "FixedExpensePercent",
                                  "VariableExpensePercent"})
            FProdOrd->FieldByName(QLatin1String(field)).Clear();
    }
    FProdOrd->Post();

    for (const TProdOrdItemDto* item : *order.Items()) {
        FItem->Append();
        CopyObjectToDataSet(*FItem, *item, {QStringLiteral("Costs"), QStringLiteral("Operations")});
        SetComputed(*FItem, "TotalQuantity", [&] { return qint64(order.FQuantity) * qint64(item->FQuantity); });
        SetComputed(*FItem, "QualifiedCode",
                    [&] { return TProdOrdItemFunctions::GetQualifiedCode(order.Id(), item->FCode); });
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
            SetComputed(*FOperation, "TotalTimeFormatted", [&] {
                return SecondsToTimeText(TOF::CalculateTotalTimeInSecs(order.FQuantity, item->FQuantity, unitary));
            });
            SetComputed(*FOperation, "TotalTimeWithSetupInSeconds", [&] {
                return TOF::CalculateTotalTimeWithSetupInSecs(order.FQuantity, item->FQuantity, unitary, setup);
            });
            SetComputed(*FOperation, "TotalTimeWithSetupFormatted", [&] {
                return SecondsToTimeText(
                    TOF::CalculateTotalTimeWithSetupInSecs(order.FQuantity, item->FQuantity, unitary, setup));
            });
            SetComputed(*FOperation, "Code",
                        [&] { return TOF::GetCode(order.Id(), item->FCode, operation->FSequence); });
            if (costs) {
                const double costPerHour = hourCosts.GetCostPerHour(order.FHourCostTableId, operation->FJobTypeId);
                SetComputed(*FOperation, "CostPerHour", [&] { return costPerHour; });
                SetComputed(*FOperation, "UnitaryCost",
                            [&] { return TOF::CalculateHourCost(setup, unitary, costPerHour); });
                SetComputed(*FOperation, "TotalCost", [&] {
                    return TOF::CalculateHourCost(qint64(TOF::CalculateTotalTimeWithSetupInSecs(
                                                      order.FQuantity, item->FQuantity, unitary, setup)),
                                                  costPerHour);
                });
            }
            FOperation->Post();
        }
        for (const TProdOrdItemCostDto* cost : *item->Costs()) {
            FCost->Append();
            CopyObjectToDataSet(*FCost, *cost);
            if (!costs)
                FCost->FieldByName(QStringLiteral("TotalCost")).Clear();
            FCost->Post();
        }
    }
    FProdOrd->First();
}

/*
 * Recalculates the realized side of an order's price from the cost that the hub reports. The
 * price, the quantity and the two expense percents are read from the order row at each
 * notification, so the panel follows the order and not its own earlier values. The base class's
 * ExecuteSettingValue runs the step and then brings the unitary values, the chart and the display
 * up to date.
 */
#include "Business.ProdOrd.CostAndPrice.Realized.Frame.h"

#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Zo.DataSet.h"

using TCF = TCostAndPriceFunctions;

TProdOrdCostAndPriceRealizedFrame::TProdOrdCostAndPriceRealizedFrame(QWidget* AHostPanel, TDataSet* AProdOrdDataSet,
                                                                     TCostAndPriceObserver* AObserver)
    : TProdOrdCostAndPriceFrame(AHostPanel, AProdOrdDataSet, AObserver)
{
    setObjectName(QStringLiteral("ProdOrdCostAndPriceRealizedFrame"));
    SetReadOnly(true);
}

void TProdOrdCostAndPriceRealizedFrame::AfterConstruction()
{
    TProdOrdCostAndPriceFrame::AfterConstruction();
    // From here on the percent edits show the display dataset, so the percents worked out below
    // never pass through the order's fields.
    BindPercentEdits(cdsData());
    SetReadOnly(ReadOnly());
}

void TProdOrdCostAndPriceRealizedFrame::SetInitialValues(int AQuantity, double ACostTotalValue,
                                                         double AFixedExpensePercent, double AVariableExpensePercent)
{
    if (IsSettingValue())
        return;
    FValues.Quantity = AQuantity;
    FValues.PricePercent = TCF::PricePercent;
    FValues.CostTotalValue = ACostTotalValue;
    FValues.FixedExpensePercent = AFixedExpensePercent;
    FValues.VariableExpensePercent = AVariableExpensePercent;
    OnChangeRealizedCostValue(ACostTotalValue);
}

double TProdOrdCostAndPriceRealizedFrame::ProdOrdValue(const QString& AFieldName) const
{
    TDataSet* order = ProdOrdDataSet();
    if (!order || !order->Active() || order->IsEmpty())
        return 0.0;
    const TField* field = order->FindField(AFieldName);
    return field ? field->AsFloat() : 0.0;
}

int TProdOrdCostAndPriceRealizedFrame::ProdOrdQuantity() const
{
    TDataSet* order = ProdOrdDataSet();
    if (!order || !order->Active() || order->IsEmpty())
        return 0;
    const TField* field = order->FindField(QStringLiteral("Quantity"));
    return field ? field->AsInteger() : 0;
}

void TProdOrdCostAndPriceRealizedFrame::OnChangeRealizedCostValue(double AValue)
{
    double price = 0.0;
    // A price that cannot be read counts as no price: the panel is reset and the error does not
    // reach the hub that is notifying its listeners.
    try {
        price = ProdOrdValue(QStringLiteral("ApprovalPrice"));
    } catch (const std::exception&) {
        price = 0.0;
    }
    if (price <= 0.0 || AValue <= 0.0) {
        ResetValues();
        return;
    }
    // The order of the assignments matters. Both expense totals are taken from the price first,
    // the margin total is what remains after the cost and those two, and the margin percent needs
    // that margin total.
    ExecuteSettingValue([this, AValue, price] {
        FValues.CostTotalValue = AValue;
        FValues.PricePercent = TCF::PricePercent;
        FValues.Quantity = ProdOrdQuantity();
        FValues.FixedExpensePercent = ProdOrdValue(QStringLiteral("FixedExpensePercent"));
        FValues.VariableExpensePercent = ProdOrdValue(QStringLiteral("VariableExpensePercent"));
        FValues.PriceTotalValue = price;
        FValues.CostPercent = TCF::CalculateCostPercent(AValue, price);
        FValues.FixedExpenseTotalValue = TCF::CalculateFixedExpenseTotalValue(price, FValues.FixedExpensePercent);
        FValues.VariableExpenseTotalValue =
            TCF::CalculateVariableExpenseTotalValue(price, FValues.VariableExpensePercent);
        FValues.ProfitMarginTotalValue = TCF::CalculateProfitMarginTotalValue(
            price, AValue, FValues.VariableExpenseTotalValue, FValues.FixedExpenseTotalValue);
        FValues.ProfitMarginPercent = TCF::CalculateProfitMarginPercent(FValues.ProfitMarginTotalValue, price);
    });
}

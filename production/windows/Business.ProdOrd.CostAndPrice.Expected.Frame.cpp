/*
 * Prices an order in two directions over the shared FValues. Forward, the cost and three percents
 * give the price; backward, a typed price gives the cost's share and the profit takes what is
 * left. Both run as steps of the base class's ExecuteSettingValue, which then derives unit values,
 * chart and display, drops steps requested meanwhile and returns to the displayed values when a
 * step throws. A refused percent never starts a step: its last accepted value goes back into the
 * order field.
 */
#include "Business.ProdOrd.CostAndPrice.Expected.Frame.h"

#include "Business.Calculation.Exceptions.h"
#include "Business.ProdOrd.CostAndPrice.Edits.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Zo.DataSet.h"

using TCF = TCostAndPriceFunctions;

TProdOrdCostAndPriceExpectedFrame::TProdOrdCostAndPriceExpectedFrame(QWidget* AHostPanel, TDataSet* AProdOrdDataSet,
                                                                     TCostAndPriceObserver* AObserver)
    : TProdOrdCostAndPriceFrame(AHostPanel, AProdOrdDataSet, AObserver)
{
    setObjectName(QStringLiteral("ProdOrdCostAndPriceExpectedFrame"));
    // The values the user never types are skipped by the tab key (the profit total stays a stop).
    QWidget* const skipped[] = {edtPriceUnitaryValue(),
                                edtCostUnitaryValue(),
                                edtFixedExpenseUnitaryValue(),
                                edtVariableExpenseUnitaryValue(),
                                edtProfitMarginUnitaryValue(),
                                edtCostTotalValue(),
                                edtFixedExpenseTotalValue(),
                                edtVariableExpenseTotalValue(),
                                edtPricePercent(),
                                edtCostPercent()};
    // ClickFocus takes these edits out of the tab order but still lets the mouse reach them, for
    // instance to select and copy a value.
    for (QWidget* edit : skipped)
        edit->setFocusPolicy(Qt::ClickFocus);
}

void TProdOrdCostAndPriceExpectedFrame::SetInitialValues(int AQuantity, double ACostTotalValue,
                                                         double AProfitMarginPercent, double AFixedExpensePercent,
                                                         double AVariableExpensePercent)
{
    // The assignments below happen outside ExecuteSettingValue, so its own guard would come too
    // late: a running step would find its inputs changed halfway.
    if (IsSettingValue())
        return;
    FValues.Quantity = AQuantity;
    FValues.PricePercent = TCF::PricePercent;
    FValues.CostTotalValue = ACostTotalValue;
    FValues.ProfitMarginPercent = AProfitMarginPercent;
    FValues.FixedExpensePercent = AFixedExpensePercent;
    FValues.VariableExpensePercent = AVariableExpensePercent;
    // With all inputs stored, one forward pass is enough. It also raises a negative cost to 0.
    OnChangeExpectedCostValue(ACostTotalValue);
}

void TProdOrdCostAndPriceExpectedFrame::OnChangeQuantity(int AQuantity, double AExpectedTotalCost)
{
    int quantity = AQuantity;
    // The unit values are divided by the quantity, so it is kept at 1 or more: -3 is used as 1 and
    // written to the order as 1.
    if (quantity <= 0) {
        quantity = 1;
        RestoreProdOrdFieldValue(QStringLiteral("Quantity"), 1);
    }
    FValues.Quantity = quantity;
    OnChangeExpectedCostValue(AExpectedTotalCost);
}

void TProdOrdCostAndPriceExpectedFrame::OnChangeExpectedCostValue(double AValue)
{
    const double value = AValue < 0.0 ? 0.0 : AValue;
    ExecuteSettingValue([this, value] {
        FValues.CostTotalValue = value;
        ForwardStep();
    });
}

// Unlike the expenses, a negative margin is accepted: it plans a sale at a loss. With fixed 10 and
// variable 15 the limit is 100 - 10 - 15 - 1 = 74, so 75 is refused.
void TProdOrdCostAndPriceExpectedFrame::OnChangeProfitMarginPercent(double AValue)
{
    if (TCF::ProfitMarginPercentExceedsMaximumAllowedValue(AValue, FValues.FixedExpensePercent,
                                                           FValues.VariableExpensePercent))
    {
        // FValues is still untouched here, so it holds the last accepted margin.
        RestoreProdOrdFieldValue(QStringLiteral("ProfitMarginPercent"), FValues.ProfitMarginPercent);
        return;
    }
    ExecuteSettingValue([this, AValue] {
        FValues.ProfitMarginPercent = AValue;
        ForwardStep();
    });
}

// The limit moves with the other two percents: margin 20 and variable 10 leave at most 69 for the
// fixed expense.
void TProdOrdCostAndPriceExpectedFrame::OnChangeFixedExpensePercent(double AValue)
{
    if (AValue < 0.0
        || TCF::FixedExpensePercentExceedsMaximumAllowedValue(AValue, FValues.ProfitMarginPercent,
                                                              FValues.VariableExpensePercent))
    {
        RestoreProdOrdFieldValue(QStringLiteral("FixedExpensePercent"), FValues.FixedExpensePercent);
        return;
    }
    ExecuteSettingValue([this, AValue] {
        FValues.FixedExpensePercent = AValue;
        ForwardStep();
    });
}

// Same test as for the fixed expense, with the roles of the two expenses exchanged.
void TProdOrdCostAndPriceExpectedFrame::OnChangeVariableExpensePercent(double AValue)
{
    if (AValue < 0.0
        || TCF::VariableExpensePercentExceedsMaximumAllowedValue(AValue, FValues.ProfitMarginPercent,
                                                                 FValues.FixedExpensePercent))
    {
        RestoreProdOrdFieldValue(QStringLiteral("VariableExpensePercent"), FValues.VariableExpensePercent);
        return;
    }
    ExecuteSettingValue([this, AValue] {
        FValues.VariableExpensePercent = AValue;
        ForwardStep();
    });
}

// The order matters: the cost's share gives the price, and the price gives the three totals. Cost
// 60 with fixed 10, variable 10 and margin 20 leaves the cost 60% of the price, so the price is
// 100 and the totals are 10, 10 and 20.
void TProdOrdCostAndPriceExpectedFrame::ForwardStep()
{
    FValues.CostPercent = TCF::CalculateCostPercent(FValues.PricePercent, FValues.FixedExpensePercent,
                                                    FValues.VariableExpensePercent, FValues.ProfitMarginPercent);
    FValues.PriceTotalValue = TCF::CalculatePriceTotalValue(FValues.CostTotalValue, FValues.CostPercent);
    FValues.FixedExpenseTotalValue =
        TCF::CalculateFixedExpenseTotalValue(FValues.PriceTotalValue, FValues.FixedExpensePercent);
    FValues.VariableExpenseTotalValue =
        TCF::CalculateVariableExpenseTotalValue(FValues.PriceTotalValue, FValues.VariableExpensePercent);
    FValues.ProfitMarginTotalValue =
        TCF::CalculateProfitMarginTotalValue(FValues.PriceTotalValue, FValues.ProfitMarginPercent);
}

// The expense percents stay fixed and the margin absorbs the difference. Cost 60 and a typed price
// of 120 give a cost share of 50%, expenses of 12 each at 10%, a profit of 120 - 60 - 12 - 12 = 36
// and a margin of 30%.
void TProdOrdCostAndPriceExpectedFrame::PriceTotalValueChanged(double AValue)
{
    ExecuteSettingValue([this, AValue] {
        // Tested before FValues changes. Cost 50 allows a price of 5000 (1%) but not 10000 (0.5%);
        // with a cost of 0 a positive price is refused too.
        const double costPercent = TCF::CalculateCostPercent(FValues.CostTotalValue, AValue);
        // The percent rules keep at least one point of the price for the cost; so does a typed price.
        if (costPercent < TCF::MinimumCostPercent)
            throw EInvalidOp(
                QStringLiteral("The price leaves the cost less than %1 percentage point").arg(TCF::MinimumCostPercent));
        FValues.PriceTotalValue = AValue;
        FValues.CostPercent = costPercent;
        FValues.FixedExpenseTotalValue = TCF::CalculateFixedExpenseTotalValue(AValue, FValues.FixedExpensePercent);
        FValues.VariableExpenseTotalValue =
            TCF::CalculateVariableExpenseTotalValue(AValue, FValues.VariableExpensePercent);
        FValues.ProfitMarginTotalValue = TCF::CalculateProfitMarginTotalValue(
            AValue, FValues.CostTotalValue, FValues.VariableExpenseTotalValue, FValues.FixedExpenseTotalValue);
        FValues.ProfitMarginPercent = TCF::CalculateProfitMarginPercent(FValues.ProfitMarginTotalValue, AValue);
        // Written inside the step on purpose: otherwise the first write could start a forward pass
        // that replaces the typed price.
        SetProdOrdFieldValue(QStringLiteral("ProfitMarginPercent"), FValues.ProfitMarginPercent);
        SetProdOrdFieldValue(QStringLiteral("FixedExpensePercent"), FValues.FixedExpensePercent);
        SetProdOrdFieldValue(QStringLiteral("VariableExpensePercent"), FValues.VariableExpensePercent);
    });
}

// Without an order nothing is written, and the panel still prices. Exceptions go to the caller.
void TProdOrdCostAndPriceExpectedFrame::SetProdOrdFieldValue(const QString& AFieldName, const QVariant& AValue)
{
    TDataSet* order = ProdOrdDataSet();
    if (!order)
        return;
    if (!order->IsEditing())
        order->Edit();
    order->FieldByName(AFieldName).SetValue(AValue);
}

void TProdOrdCostAndPriceExpectedFrame::RestoreProdOrdFieldValue(const QString& AFieldName, double AValue)
{
    try {
        TDataSet* order = ProdOrdDataSet();
        // A closed or empty order has no row to correct. The quantity goes back as an integer, the
        // percents as doubles.
        if (order && order->Active() && !order->IsEmpty())
            SetProdOrdFieldValue(AFieldName,
                                 AFieldName == QLatin1String("Quantity") ? QVariant(int(AValue)) : QVariant(AValue));
    } catch (const std::exception&) {
        // The order stays as the user left it; the panel keeps its values.
    }
}

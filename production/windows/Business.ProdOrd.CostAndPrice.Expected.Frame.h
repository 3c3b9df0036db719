#pragma once

#include "Business.ProdOrd.CostAndPrice.Frame.h"

#include <QVariant>

// The "Projetado" panel: the markup of the order planned forward from its expected cost and its three
// percents, or backward from a sale price that the user types.
//
// Rules that are easy to miss:
// - A new percent is tested before anything is recalculated: a profit margin above what the other two
//   leave (100 - fixed - variable - 1), or a fixed or variable expense that is negative or above that, is
//   refused by writing the panel's current percent back into the order field; nothing is recalculated.
// - SetInitialValues takes the order's percents without that test.
// - A typed price prices backward and writes the three percents into the order (profit, fixed, variable,
//   in this order); the notifications they cause come back while the panel is recalculating and are
//   dropped. A typed price that leaves the cost less than 1 percentage point of it (0 or a negative price
//   among them) is refused: the display returns to the previous price.
// - A quantity of 0 or less that reaches the panel is written back into the order as 1.
class TProdOrdCostAndPriceExpectedFrame : public TProdOrdCostAndPriceFrame
{
    Q_OBJECT

public:
    TProdOrdCostAndPriceExpectedFrame(QWidget* AHostPanel, TDataSet* AProdOrdDataSet, TCostAndPriceObserver* AObserver);
    QString ClassName() const override { return QStringLiteral("TProdOrdCostAndPriceExpectedFrame"); }

    // Ignored while recalculating.
    void SetInitialValues(int AQuantity, double ACostTotalValue, double AProfitMarginPercent,
                          double AFixedExpensePercent, double AVariableExpensePercent);

    void OnChangeQuantity(int AQuantity, double AExpectedTotalCost) override;
    void OnChangeExpectedCostValue(double AValue) override;
    void OnChangeProfitMarginPercent(double AValue) override;
    void OnChangeFixedExpensePercent(double AValue) override;
    void OnChangeVariableExpensePercent(double AValue) override;

protected:
    // The user changed the display's price (cdsDataPriceTotalValueChange).
    void PriceTotalValueChanged(double AValue) override;
    // Puts the order into edit unless it is editing or inserting already and sets the field.
    void SetProdOrdFieldValue(const QString& AFieldName, const QVariant& AValue);

private:
    // Forward pricing from the cost and the three percents.
    void ForwardStep();
    // Writes a refused percent back (no failure leaves the panel).
    void RestoreProdOrdFieldValue(const QString& AFieldName, double AValue);
};

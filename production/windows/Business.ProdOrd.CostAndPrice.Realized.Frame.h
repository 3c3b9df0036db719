#pragma once

#include "Business.ProdOrd.CostAndPrice.Frame.h"

// The "Realizado" panel: the realized cost set against the price fixed at approval (the order's calculated
// field "ApprovalPrice"), priced backward: what margin the realized cost leaves at the approved price.
// A price or a cost of 0 or less (a draft order, an order without realized cost) shows zeros. The panel
// is read-only, and its three percent edits show its own display (the realized shares), not the order.
class TProdOrdCostAndPriceRealizedFrame : public TProdOrdCostAndPriceFrame
{
    Q_OBJECT

public:
    TProdOrdCostAndPriceRealizedFrame(QWidget* AHostPanel, TDataSet* AProdOrdDataSet, TCostAndPriceObserver* AObserver);
    QString ClassName() const override { return QStringLiteral("TProdOrdCostAndPriceRealizedFrame"); }

    // Ignored while recalculating.
    void SetInitialValues(int AQuantity, double ACostTotalValue, double AFixedExpensePercent,
                          double AVariableExpensePercent);

    void OnChangeRealizedCostValue(double AValue) override;

protected:
    void AfterConstruction() override;

private:
    // A field of the order (0 when the order has no row or no such field).
    double ProdOrdValue(const QString& AFieldName) const;
    int ProdOrdQuantity() const;
};

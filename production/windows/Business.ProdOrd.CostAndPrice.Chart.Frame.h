#pragma once

#include "Base.Frame.h"

class QChartView;
class QPieSeries;
class TDataSet;

// The small pie of a cost and price panel: the shares of the sale price taken by the cost ("C"), the
// fixed expenses ("DF"), the variable expenses ("DV") and the profit margin ("ML"). The slices come from
// a one-table dataset (Description, Percent), indexed on Description. A negative share has no slice, so
// a slice's label shows its own percent and never Qt's share of the drawn total (which differs as soon
// as a slice is skipped). No legend, no series caption.
class TProdOrdCostAndPriceChartFrame : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TProdOrdCostAndPriceChartFrame(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TProdOrdCostAndPriceChartFrame"); }

    // Rebuilds the slices, in the order C, DF, DV, ML: a negative percent is skipped, the others are cut
    // to 2 decimals.
    void SetValues(double ACostPercent, double AFixedExpensePercent, double AVariableExpensePercent,
                   double AProfitMarginPercent);

    // The slice captions take the skin's content text colour.
    void SkinChanged(TSkinNameEnum ASkin) override;

    TDataSet* cdsData() const { return FData; }
    QChartView* ChartView() const { return FChartView; }
    QPieSeries* Series() const { return FSeries; }

private:
    void RebuildSeries();

    TDataSet* FData = nullptr;
    QChartView* FChartView = nullptr;
    QPieSeries* FSeries = nullptr;
};

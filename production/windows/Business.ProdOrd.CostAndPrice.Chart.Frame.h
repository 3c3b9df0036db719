#pragma once

#include "Base.Frame.h"

#include <QColor>
#include <QFont>

#include <array>
#include <optional>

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
    // to 2 decimals. The same shares in the same font and colours as the slices shown leave them as they
    // are (the editor sets its panels again at every change of state).
    void SetValues(double ACostPercent, double AFixedExpensePercent, double AVariableExpensePercent,
                   double AProfitMarginPercent);

    // The slice captions take the skin's content text colour.
    void SkinChanged(TSkinNameEnum ASkin) override;

    TDataSet* cdsData() const { return FData; }
    QChartView* ChartView() const { return FChartView; }
    QPieSeries* Series() const { return FSeries; }

private:
    // What the slices were built from.
    struct TLook
    {
        std::array<double, 4> Shares{};
        QFont Font;
        QColor TextColor;
        QColor BorderColor;
        bool operator==(const TLook&) const = default;
    };

    void RebuildSeries();
    TLook CurrentLook(const std::array<double, 4>& AShares) const;

    TDataSet* FData = nullptr;
    QChartView* FChartView = nullptr;
    QPieSeries* FSeries = nullptr;
    std::optional<TLook> FShown;
};

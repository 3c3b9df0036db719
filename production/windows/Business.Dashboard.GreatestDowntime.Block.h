#pragma once

#include "Business.Dashboard.Base.Block.h"
#include "Business.TimesheetDowntime.Enums.h"

class QComboBox;
class QLabel;
class QToolButton;
class TDashboardGreatestDowntimeInfoBlock;

// "Top 5 motivos de parada": the five downtime reasons that took the most time in the chosen period,
// one bar each, every bar measured against the sum of the five. A load removes the old bars first, so
// after a failure the block stays empty; a reply without reasons shows "<Sem dados para exibir>".
class TDashboardGreatestDowntimeBlock : public TDashboardBaseBlock
{
    Q_OBJECT

public:
    static constexpr int TopItems = 5;

    explicit TDashboardGreatestDowntimeBlock(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TDashboardGreatestDowntimeBlock"); }

    void LoadData(TGreatestDowntimesPeriodEnum APeriod);
    // 0 CurrentMonth, 1 LastThirtyDays, 2 LastSixtyDays, 3 LastNinetyDays.
    TGreatestDowntimesPeriodEnum SelectedPeriod() const;

    QList<TDashboardGreatestDowntimeInfoBlock*> Bars() const;
    QLabel* EmptyDataLabel() const;
    QComboBox* ctPeriod() const { return FPeriod; }
    QToolButton* btnRefresh() const { return FRefresh; }

protected:
    void AfterConstruction() override;

private:
    void RemoveItems();

    QComboBox* FPeriod = nullptr;
    QToolButton* FRefresh = nullptr;
    QWidget* FItems = nullptr;
    QVBoxLayout* FItemsLayout = nullptr;
};

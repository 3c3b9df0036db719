#pragma once

#include "Business.Dashboard.Base.Block.h"
#include "Business.MachineLoad.Enums.h"

#include <QMap>
#include <QStringList>

class QBarSet;
class QChartView;
class QComboBox;
class QLabel;
class QToolButton;
class TDashboardMachineLoadInfoBlock;
class TDataSet;
class TMachineLoadDto;

// "Carga x máquina": available against occupied hours per job type for the next 30, 60 or 90 days, as a
// bar chart sorted by job-type name, with the period's four totals beside it. The block loads when it is
// created, when the period changes and on its refresh button; a load empties the chart first and, after
// a failure, leaves it empty (figures and sub-title keep their texts).
//
// Two items with the same job-type name keep the first one's hint, and their categories are made unique
// (the later ones get their job-type id in parentheses), so every item keeps a bar of its own.
class TDashboardMachineLoadBlock : public TDashboardBaseBlock
{
    Q_OBJECT

public:
    explicit TDashboardMachineLoadBlock(QWidget* AOwner = nullptr);
    ~TDashboardMachineLoadBlock() override;
    QString ClassName() const override { return QStringLiteral("TDashboardMachineLoadBlock"); }

    // One background task for the period.
    void LoadData(TMachineLoadPeriodEnum APeriod);
    // The period of the combo's selected item (0 ThirtyDays, 1 SixtyDays, 2 NinetyDays).
    TMachineLoadPeriodEnum SelectedPeriod() const;

    // Sub-title, figures, hints and chart rows from a loaded period (the success step).
    void ShowMachineLoad(const TMachineLoadDto& ALoad);

    // The chart as drawn: categories in order, the bar heights in hours, the hint of a category.
    QStringList Categories() const { return FCategories; }
    QList<double> AvailableHours() const;
    QList<double> OccupiedHours() const;
    QString HintOf(int ACategoryIndex) const;

    QComboBox* ctPeriod() const { return FPeriod; }
    QToolButton* btnRefresh() const { return FRefresh; }
    QLabel* lbSubTitle() const { return FSubTitle; }
    QChartView* grdData() const { return FChartView; }
    TDataSet* cdsData() const { return FData; }
    TDashboardMachineLoadInfoBlock* AvailableTimeInfo() const { return FAvailableTimeInfo; }
    TDashboardMachineLoadInfoBlock* OccupiedTimeInfo() const { return FOccupiedTimeInfo; }
    TDashboardMachineLoadInfoBlock* RemainingTimeInfo() const { return FRemainingTimeInfo; }
    TDashboardMachineLoadInfoBlock* OccupancyRateInfo() const { return FOccupancyRateInfo; }

    void SkinChanged(TSkinNameEnum ASkin) override;

protected:
    void AfterConstruction() override;

private:
    void RebuildChart();
    // The value axis up to a little above the highest bar, in as many round steps as the plot's height
    // keeps apart, each label with the decimals its step needs (so that it reads its gridline's value).
    void FitValueAxis();

    // Job-type name to its hint ("Horas disponíveis: ..." and three more lines, CR LF between).
    QMap<QString, QString> FHints;
    QStringList FCategories;
    QStringList FCategoryNames;
    double FHighest = 0.0;
    // The plot height the value axis was last fitted to.
    qreal FFittedHeight = -1.0;
    QComboBox* FPeriod = nullptr;
    QToolButton* FRefresh = nullptr;
    QLabel* FSubTitle = nullptr;
    QChartView* FChartView = nullptr;
    QBarSet* FAvailableSet = nullptr;
    QBarSet* FOccupiedSet = nullptr;
    TDataSet* FData = nullptr;
    TDashboardMachineLoadInfoBlock* FAvailableTimeInfo = nullptr;
    TDashboardMachineLoadInfoBlock* FOccupiedTimeInfo = nullptr;
    TDashboardMachineLoadInfoBlock* FRemainingTimeInfo = nullptr;
    TDashboardMachineLoadInfoBlock* FOccupancyRateInfo = nullptr;
};

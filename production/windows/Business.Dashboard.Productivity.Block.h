#pragma once

#include "Business.Dashboard.Base.Block.h"
#include "Business.Timesheet.Productivity.Dto.h"
#include "Zo.ObjectList.h"

#include <QDate>
#include <QMap>

class QChartView;
class QComboBox;
class TDateEdit;
class QLabel;
class QPieSeries;
class QToolButton;
class TDataSet;

// "Produtividade por recurso": a pie of one job resource's time by status over a period (this week,
// Monday to Sunday, at first). The job resources load first; when that load ends, successfully or not,
// the first one is chosen and its productivity loads. Each job resource is listed once. Without a job
// resource nothing is asked and "<Sem dados para exibir>" shows; a period of more than 90 days is refused
// before any request; a failed load keeps the previous pie.
//
// The slices go by status text in ascending order and take their colours from their position: red,
// green, gray, then yellow, with outlines one shade darker. Two records with the same status text keep
// the first one's hint.
class TDashboardProductivityBlock : public TDashboardBaseBlock
{
    Q_OBJECT

public:
    static constexpr int MaxPeriodDays = 90;

    explicit TDashboardProductivityBlock(QWidget* AOwner = nullptr);
    ~TDashboardProductivityBlock() override;
    QString ClassName() const override { return QStringLiteral("TDashboardProductivityBlock"); }

    // The status text of a record: "Setup", "Produzindo", "Em parada", else "Sem apontamentos".
    static QString StatusText(TTimesheetStatusEnum AStatus);

    // Pushes a pending date, then loads the chosen job resource over the two dates.
    void Refresh();
    // Raises EDialogException for a span of more than 90 whole days; no request for job resource 0.
    void LoadData(int AJobResourceId, const QDate& AInitialDate, const QDate& AFinalDate);
    // Rows, hints and pie from a reply (the success step).
    void Fill(const TObjectList<TTimesheetProductivityDto>& AList);

    // The id of the chosen job resource, 0 without one.
    int SelectedJobResourceId() const;
    QString HintOf(const QString& AStatusText) const { return FHints.value(AStatusText); }
    bool IsChartShown() const;

    QComboBox* ctJobResource() const { return FJobResource; }
    TDateEdit* dtInitialDateTime() const { return FInitialDate; }
    TDateEdit* dtFinalDateTime() const { return FFinalDate; }
    QToolButton* btnRefresh() const { return FRefresh; }
    QChartView* cxGrid() const { return FChartView; }
    QPieSeries* PieSeries() const { return FSeries; }
    QLabel* lbEmptyData() const { return FEmptyData; }
    TDataSet* cdsJobResource() const { return FJobResources; }
    TDataSet* cdsData() const { return FData; }

    void SkinChanged(TSkinNameEnum ASkin) override;

protected:
    void AfterConstruction() override;

private:
    void FillJobResourceCombo();
    void RebuildPie();
    void ShowChart(bool AShow);

    QMap<QString, QString> FHints;
    QComboBox* FJobResource = nullptr;
    TDateEdit* FInitialDate = nullptr;
    TDateEdit* FFinalDate = nullptr;
    QToolButton* FRefresh = nullptr;
    QChartView* FChartView = nullptr;
    QPieSeries* FSeries = nullptr;
    QLabel* FEmptyData = nullptr;
    TDataSet* FJobResources = nullptr;
    TDataSet* FData = nullptr;
};

#pragma once

#include "Base.MdiChildForm.h"

class QLayout;
class QScrollArea;
class QTabWidget;
class TDashboardGreatestDowntimeBlock;
class TDashboardMachineLoadBlock;
class TDashboardProdOrdQuantifierBlock;
class TDashboardProductivityBlock;
class TDashboardTimesheetOpenedBlock;

// "Dashboard": the order counts above the machine load on the left; on the right, in a 450 px column
// (wider when its blocks need it), the operations in progress and the productivity pie as two tabs of one
// area, and the greatest downtimes below. A window smaller than the blocks need scrolls them. The blocks
// are made on the first show and each loads its own data; nothing reloads by itself.
class TDashboardMainForm : public TBaseMdiChildForm
{
    Q_OBJECT

public:
    explicit TDashboardMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TDashboardMainForm")

    void SkinChanged(TSkinNameEnum ASkin) override;

    QWidget* pnProdOrdQuantifier() const { return FProdOrdQuantifier; }
    QWidget* pnMachineLoad() const { return FMachineLoad; }
    QWidget* pnTimesheetOpenedProductive() const { return FTimesheetOpenedProductive; }
    QWidget* pnOpenedDowntime() const { return FOpenedDowntime; }

    // The blocks, once shown.
    TDashboardMachineLoadBlock* MachineLoadBlock() const { return FMachineLoadBlock; }
    TDashboardProdOrdQuantifierBlock* ProdOrdQuantifierBlock() const { return FProdOrdQuantifierBlock; }
    TDashboardTimesheetOpenedBlock* TimesheetOpenedBlock() const { return FTimesheetOpenedBlock; }
    TDashboardProductivityBlock* ProductivityBlock() const { return FProductivityBlock; }
    TDashboardGreatestDowntimeBlock* GreatestDowntimeBlock() const { return FGreatestDowntimeBlock; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void FormShow();
    QLayout* BuildLeftColumn();
    QWidget* BuildRightColumn();

    QScrollArea* FScroll = nullptr;
    QWidget* FContent = nullptr;
    QWidget* FProdOrdQuantifier = nullptr;
    QWidget* FMachineLoad = nullptr;
    QWidget* FTimesheetOpenedProductive = nullptr;
    QWidget* FOpenedDowntime = nullptr;
    QTabWidget* FSharedTabs = nullptr;
    TDashboardMachineLoadBlock* FMachineLoadBlock = nullptr;
    TDashboardProdOrdQuantifierBlock* FProdOrdQuantifierBlock = nullptr;
    TDashboardTimesheetOpenedBlock* FTimesheetOpenedBlock = nullptr;
    TDashboardProductivityBlock* FProductivityBlock = nullptr;
    TDashboardGreatestDowntimeBlock* FGreatestDowntimeBlock = nullptr;
    bool FShown = false;
};

#pragma once

#include "Base.MdiChildForm.h"

class QSplitter;
class TDashboardGreatestDowntimeBlock;
class TDashboardMachineLoadBlock;
class TDashboardProdOrdQuantifierBlock;
class TDashboardProductivityBlock;
class TDashboardTimesheetOpenedBlock;

// "Dashboard": the order counts above the machine load on the left; on the right, in a 450 px column, the
// operations in progress above the productivity pie (the two share their area in a vertical splitter)
// and the greatest downtimes below. The blocks are made on the first show and each loads its own data;
// nothing reloads by itself.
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

    QWidget* FContent = nullptr;
    QWidget* FProdOrdQuantifier = nullptr;
    QWidget* FMachineLoad = nullptr;
    QWidget* FTimesheetOpenedProductive = nullptr;
    QWidget* FOpenedDowntime = nullptr;
    QSplitter* FSplitter = nullptr;
    TDashboardMachineLoadBlock* FMachineLoadBlock = nullptr;
    TDashboardProdOrdQuantifierBlock* FProdOrdQuantifierBlock = nullptr;
    TDashboardTimesheetOpenedBlock* FTimesheetOpenedBlock = nullptr;
    TDashboardProductivityBlock* FProductivityBlock = nullptr;
    TDashboardGreatestDowntimeBlock* FGreatestDowntimeBlock = nullptr;
    bool FShown = false;
};

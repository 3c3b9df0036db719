/*
 * Fills two class registries in one pass: eight window classes go to the form registry and one
 * report module goes to the report registry. Each call passes its class as a template argument,
 * which is why the header of each registered class is included here.
 */
#include "Production.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Base.ReportModule.h"
#include "Business.Dashboard.MainForm.h"
#include "Business.OperationMask.MainForm.h"
#include "Business.OperationMask.SearchForm.h"
#include "Business.ProdOrd.MainForm.h"
#include "Business.ProdOrd.ReportModule.h"
#include "Business.ProdOrd.SearchForm.h"
#include "Business.ProductionManagement.MainForm.h"
#include "Business.TimesheetManagement.MainForm.h"
#include "Business.ProductionLiveTracking.MainForm.h"

void RegisterProductionWindowsClasses()
{
    TFormRegistry::Register<TDashboardMainForm>();
    TFormRegistry::Register<TOperationMaskMainForm>();
    TFormRegistry::Register<TOperationMaskSearchForm>();
    TFormRegistry::Register<TProdOrdSearchForm>();
    TFormRegistry::Register<TProdOrdMainForm>();
    TFormRegistry::Register<TTimesheetManagementMainForm>();
    TFormRegistry::Register<TProductionManagementMainForm>();
    TFormRegistry::Register<TProductionLiveTrackingMainForm>();
    // The report module is not a window, so it goes to its own registry and is not found among the
    // forms.
    TReportModuleRegistry::Register<TProdOrdReportModule>();
}

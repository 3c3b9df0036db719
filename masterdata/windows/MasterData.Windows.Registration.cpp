/*
 * Enters the window classes in the form registry and the report modules in a registry of their
 * own. The class is given as a template argument, so each one needs its header included above.
 */
#include "MasterData.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Business.Enterprise.MainForm.h"
#include "Business.HourCostTable.MainForm.h"
#include "Business.HourCostTable.SearchForm.h"
#include "Business.JobDowntime.MainForm.h"
#include "Business.JobDowntime.ReportModule.h"
#include "Business.JobDowntime.SearchForm.h"
#include "Business.JobResource.MainForm.h"
#include "Business.JobResource.ReportModule.h"
#include "Business.JobResource.SearchForm.h"
#include "Business.JobType.MainForm.h"
#include "Business.JobType.SearchForm.h"

// A new window or report module needs its own line here besides its include. Job resources and
// downtimes have entries in both registries; the enterprise has a main form but no search form.
void RegisterMasterDataWindowsClasses()
{
    TFormRegistry::Register<TJobTypeMainForm>();
    TFormRegistry::Register<TJobTypeSearchForm>();
    TFormRegistry::Register<TJobResourceMainForm>();
    TFormRegistry::Register<TJobResourceSearchForm>();
    TFormRegistry::Register<TJobDowntimeMainForm>();
    TFormRegistry::Register<TJobDowntimeSearchForm>();
    TFormRegistry::Register<THourCostTableMainForm>();
    TFormRegistry::Register<THourCostTableSearchForm>();
    TFormRegistry::Register<TEnterpriseMainForm>();
    TReportModuleRegistry::Register<TJobResourceReportModule>();
    TReportModuleRegistry::Register<TJobDowntimeReportModule>();
}

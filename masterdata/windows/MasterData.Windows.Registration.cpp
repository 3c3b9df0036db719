#include "MasterData.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Base.ReportModule.h"
#include "Business.Employee.MainForm.h"
#include "Business.Employee.ReportModule.h"
#include "Business.Employee.SearchForm.h"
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
#include "Business.Partner.MainForm.h"
#include "Business.Partner.SearchForm.h"
#include "Business.Shift.MainForm.h"
#include "Business.Shift.SearchForm.h"

void RegisterMasterDataWindowsClasses()
{
    TFormRegistry::Register<TPartnerMainForm>();
    TFormRegistry::Register<TPartnerSearchForm>();
    TFormRegistry::Register<TShiftMainForm>();
    TFormRegistry::Register<TShiftSearchForm>();
    TFormRegistry::Register<TEmployeeMainForm>();
    TFormRegistry::Register<TEmployeeSearchForm>();
    TFormRegistry::Register<TJobTypeMainForm>();
    TFormRegistry::Register<TJobTypeSearchForm>();
    TFormRegistry::Register<TJobResourceMainForm>();
    TFormRegistry::Register<TJobResourceSearchForm>();
    TFormRegistry::Register<TJobDowntimeMainForm>();
    TFormRegistry::Register<TJobDowntimeSearchForm>();
    TFormRegistry::Register<THourCostTableMainForm>();
    TFormRegistry::Register<THourCostTableSearchForm>();
    TFormRegistry::Register<TEnterpriseMainForm>();
    TReportModuleRegistry::Register<TEmployeeReportModule>();
    TReportModuleRegistry::Register<TJobResourceReportModule>();
    TReportModuleRegistry::Register<TJobDowntimeReportModule>();
}

#include "MasterData.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Base.ReportModule.h"
#include "Business.Employee.MainForm.h"
#include "Business.Employee.ReportModule.h"
#include "Business.Employee.SearchForm.h"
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
    TReportModuleRegistry::Register<TEmployeeReportModule>();
}

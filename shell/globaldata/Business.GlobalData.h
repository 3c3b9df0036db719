#pragma once

#include "Business.GlobalData.Employee.h"
#include "Business.GlobalData.Enterprise.h"
#include "Business.GlobalData.HourCostTable.h"
#include "Business.GlobalData.UserProfile.h"

// The process-wide observers of the global-data cache, each made on its first use (on the UI thread)
// and living to the end of the process. They hold nothing until the first refresh after a login.
TUserProfileGlobalDataObserver& UserProfileGlobalData();
TEnterpriseGlobalDataObserver& EnterpriseGlobalData();
THourCostTableGlobalDataObserver& HourCostTableGlobalData();
TEmployeeGlobalDataObserver& EmployeeGlobalData();

// The logged-in employee's right to see costs; false while no employee is held.
bool EmployeeManagesCosts();

// Empties all four (the start of the refresh after a login: what a failed refresh leaves is absent data,
// never the previous user's).
void ClearGlobalData();

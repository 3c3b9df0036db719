/*
 * Keeps the four cache observers as function-local statics, which the right check and the clearing
 * reach through the same accessors.
 */
#include "Business.GlobalData.h"

TUserProfileGlobalDataObserver& UserProfileGlobalData()
{
    static TUserProfileGlobalDataObserver instance;
    return instance;
}

TEnterpriseGlobalDataObserver& EnterpriseGlobalData()
{
    static TEnterpriseGlobalDataObserver instance;
    return instance;
}

THourCostTableGlobalDataObserver& HourCostTableGlobalData()
{
    static THourCostTableGlobalDataObserver instance;
    return instance;
}

TEmployeeGlobalDataObserver& EmployeeGlobalData()
{
    static TEmployeeGlobalDataObserver instance;
    return instance;
}

bool EmployeeManagesCosts()
{
    const TEmployeeDto* employee = EmployeeGlobalData().Data();
    return employee && employee->FManagesCosts;
}

void ClearGlobalData()
{
    // Each call tells its listeners null at once, so a listener told here can still read old data
    // from the observers further down.
    UserProfileGlobalData().ClearData();
    EnterpriseGlobalData().ClearData();
    HourCostTableGlobalData().ClearData();
    EmployeeGlobalData().ClearData();
}

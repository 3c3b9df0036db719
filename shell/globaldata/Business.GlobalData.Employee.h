#pragma once

#include "Business.Employee.Dto.h"
#include "Zo.GlobalData.h"

using IEmployeeGlobalDataListener = IGlobalDataListener<TEmployeeDto>;

// The employee record of the logged-in user. Holding nothing means no employee, and so no right to
// manage costs.
class TEmployeeGlobalDataObserver : public ZoGlobalData::TGlobalDataObserver<TEmployeeDto, IEmployeeGlobalDataListener>
{};

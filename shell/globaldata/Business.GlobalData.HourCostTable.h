#pragma once

#include "Business.HourCostTable.Dto.h"
#include "Zo.GlobalData.h"

using THourCostTableList = TObjectList<THourCostTableDto>;
using IHourCostTableGlobalDataListener = IGlobalDataListener<THourCostTableList>;

// Every hour-cost table with its items, inactive ones included.
class THourCostTableGlobalDataObserver
    : public ZoGlobalData::TGlobalDataObserver<THourCostTableList, IHourCostTableGlobalDataListener>
{
public:
    // The cost per hour of a job type. With a table id, the first item of that job type whose
    // HourCostTableId is the id; with table id 0, the first item of that job type in a table marked
    // Current (tables and items walked in list order). 0.0 when nothing matches or nothing is held.
    double GetCostPerHour(int AHourCostTableId, int AJobTypeId) const;
};

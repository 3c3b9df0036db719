#pragma once

#include "Business.Timesheet.Enums.h"
#include "Business.TimesheetDowntime.Enums.h"
#include "Business.TimesheetDowntime.Greatest.Dto.h"
#include "Zo.ObjectList.h"

#include <memory>

class TTimesheetDowntimeController
{
public:
    // POST "/timesheets/downtimes" with the start body.
    static void StartDowntime(int AJobDowntimeId, int AProdOrdItemOperationId, int AJobResourceId, int AEmployeeId,
                              TTimesheetOriginEnum AOrigin);
    // PUT "/timesheets/downtimes/" + the operation id, no body.
    static void FinishDowntime(int AProdOrdItemOperationId);
    // GET "/timesheets/downtimes/greatests" with "period" and "topitems".
    static std::unique_ptr<TObjectList<TTimesheetDowntimeGreatestDto>>
    SelectGreatests(TGreatestDowntimesPeriodEnum APeriod, int ATopItems);
};

#pragma once

#include "Business.TimesheetManagement.Dto.h"
#include "Business.TimesheetManagement.Edit.Dto.h"
#include "Zo.ObjectList.h"
#include "Zo.Querying.Intf.h"

#include <memory>

// The server's "/management/timesheet" resources: the timesheets of a query, one timesheet by slug, its
// correction and its deletion. Each call is one request through the REST client, on the caller's (worker)
// thread; failures pass to the caller (a missing timesheet: ERestClientRequestException with 404). The
// caller owns what is returned. Slugs travel as one path segment; a blank one or one with "/" is refused
// before anything is sent.
class TTimesheetManagementController
{
public:
    static std::unique_ptr<TObjectList<TTimesheetManagementDto>>
    SelectTimesheetManagementList(const std::shared_ptr<IQuerying>& AQuerying);
    static std::unique_ptr<TTimesheetManagementDto> SelectTimesheetBySlug(const QString& ATimesheetSlug);
    // PUT to the body's own slug with the body as JSON; the answer is not read.
    static void UpdateTimesheet(const TTimesheetManagementEditDto& ATimesheet);
    static void DeleteTimesheet(const QString& ATimesheetSlug);
};

#pragma once

#include "TestServer.Routes.h"

// The management routes of the server, answered from the stored timesheets (the server's class
// "ttimesheet", see TestServer.Domain.h), orders with their items and operations, employees, job resources,
// job types, downtime reasons and hour-cost tables:
// - GET /management/timesheet (condition, sort, pagination): one row per timesheet with what it refers
//   to (employee names, job resource, the operation's job type, downtime reason, order, item, operation);
//   a running timesheet (no finish) counts as finishing now for the criteria on its finish;
// - GET /management/timesheet/<slug>: one row, 404 when there is none;
// - PUT /management/timesheet/<slug> {TimesheetSlug, TimesheetStartDate "yyyy-MM-dd", TimesheetStartTime
//   "hh:mm:ss", TimesheetFinishDate, TimesheetFinishTime}: the new start and finish (a finish date of
//   1899-12-30 or blank leaves it running); 422 for a finish before the start, 400 for a body that does not
//   read, 404 for an unknown slug, 204 after the change;
// - DELETE /management/timesheet/<slug>: 204, 404 when there is none;
//   both changes need the right ManagesTimeSheet of the employee whose user name is the caller's (403);
// - GET /management/production (condition, sort, pagination): one row per order item. Expected times are
//   the sums of the item's operations; realized setup is what setup timesheets registered, realized
//   unitary time the registered production seconds per piece of the total quantity, registered time every
//   timesheet of the item up to now; costs are those times at the cost per hour of each operation's job
//   type in the order's hour-cost table (else the current table, else the first). The criteria may name
//   "ProdOrdTitle" for the order's title (which travels as "ProdOrdTilte").
class TTestServerManagement
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};

#pragma once

#include "TestServer.Routes.h"

// The live-tracking route of the server:
// - GET /livetracking (query parameters are ignored): one row per active job resource, in Id order, with
//   the resource's running timesheet (a stored TTimesheet without FinishDateTime): Status "Idle" without
//   one, else its Kind; StartDateTime of the running timesheet; the nested Employee, ProdOrd,
//   ProdOrdItem and Operation of its operation. A running setup or production has ExpectedTimeInSeconds =
//   order quantity x item quantity x unitary time + setup time, and RegisteredTimeInSeconds = the setup
//   and production seconds registered on the operation up to now (as /timesheets/openeds/productives
//   counts them); a running downtime has JobDowntimeId and JobDowntimeTitle and no times. Idle rows leave
//   every other member empty.
class TTestServerLiveTracking
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};

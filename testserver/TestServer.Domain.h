#pragma once

#include "TestServer.Routes.h"
#include "TestServer.Store.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The production, timesheet, machine-load and employee routes of the server:
// - PUT /employees/password {EmployeeId, NewPassword (Base64)};
// - /productionorders: GET list (condition, pagination, sort, options), /quantifiers, /first, /last,
//   /<slug>, /<slug>/prior, /<slug>/next; PUT /approveds/<slug>, /completeds/<slug>, /canceleds/<slug>,
//   /<slug>/revoke (no body; 422 from the wrong status);
// - POST and DELETE /productionorderoperations/finisheds/<operation slug>;
// - /timesheets: GET /employees[/<job resource id>], /jobresources/<employee id>, /operations/<job
//   resource id>, /openeds/downtimes, /openeds/productives, /jobresources/<id>/productivity
//   (InitialDateTime, FinalDateTime), /downtimes/greatests (period, topitems); GET and DELETE
//   /terminals/<code>; POST /terminals; POST /downtimes; PUT /downtimes/<operation id>;
// - GET /machineload (period).
// A route module of the server (TestServer.Routes.h).
// Orders are the stored records of TProdOrdDto; employees may work on the job resources of the stored
// TEmployeeJobResourceDto links; terminals are stored TTimesheetTerminalDto records; timesheets are stored
// records of the server's own class TTimesheet: EmployeeId, JobResourceId, ProdOrdItemOperationId,
// JobDowntimeId, Kind ("Setup", "Production", "Downtime"), Origin ("Eletronic", "Manual"), StartDateTime
// and FinishDateTime ("" while it runs). Date-times are wall-clock values marked "Z", never converted.
class TTestServerDomain
{
public:
    using TQuery = TTestHeaders;
    using TAnswer = TTestRouteAnswer;

    // False when the path is none of these routes. Raises ETestServerError for errors.
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);

    // The server's wall clock: the setting "clock.now" (ISO text) when a test fixed it, else the local
    // clock taken as a naive value.
    static QDateTime Now(TTestServerStore& AStore);
    static QString IsoText(const QDateTime& AValue);
    // A naive value from "yyyy-MM-ddThh:mm:ss[.zzz][Z]"; invalid for anything else.
    static QDateTime ParseIso(const QString& AText);
};

/*
 * Serves the timesheet resources: lists of employees, job resources, operations, open entries and
 * productivity, plus the terminals bound to a job resource. Timesheets() starts a request below
 * "/timesheets", the method adds ids, checked codes or parameters, and for lists ReadList sends it
 * and parses the reply. A terminal is looked up, created and deleted under "/terminals", with its
 * code in the path for lookup and deletion and in the body for creation.
 */
#include "Controller.Timesheet.h"

#include "Business.TimesheetTerminal.Dto.h"
#include "Zo.RestClient.PathSegment.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

// Sends the prepared GET and parses a list of T. A null from the loader becomes an empty list, so
// the methods built on this never return null.
template <class T>
std::unique_ptr<TObjectList<T>> ReadList(THttpRequest ARequest)
{
    const THttpResponse response = ARequest.Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TObjectList<T>>(response.RawBytes());
    return result ? std::move(result) : std::make_unique<TObjectList<T>>();
}

// AResource is appended as it is and must begin with "/": "/employees" gives
// "/timesheets/employees". Variable parts are added by the caller as path segments.
THttpRequest Timesheets(const QString& AResource)
{
    return TRestClient::New().Resource(QStringLiteral("/timesheets") + AResource);
}

} // namespace

TTimesheetController::TList<TTimesheetEmployeeDto> TTimesheetController::ListEmployees()
{
    return ReadList<TTimesheetEmployeeDto>(Timesheets(QStringLiteral("/employees")));
}

TTimesheetController::TList<TTimesheetEmployeeDto> TTimesheetController::ListEmployeesByJobResource(int AJobResourceId)
{
    return ReadList<TTimesheetEmployeeDto>(
        Timesheets(QStringLiteral("/employees")).AddPathSegment(QString::number(AJobResourceId)));
}

// The id after "/jobresources" is an employee's here, whereas GetJobResourceProductivity puts a
// job resource id in the same place, followed by "productivity".
TTimesheetController::TList<TTimesheetJobResourceDto> TTimesheetController::ListJobResources(int AEmployeeId)
{
    return ReadList<TTimesheetJobResourceDto>(
        Timesheets(QStringLiteral("/jobresources")).AddPathSegment(QString::number(AEmployeeId)));
}

TTimesheetController::TList<TTimesheetProdOrdItemOperationDto>
TTimesheetController::ListProdOrdItemOperations(int AJobResourceId)
{
    return ReadList<TTimesheetProdOrdItemOperationDto>(
        Timesheets(QStringLiteral("/operations")).AddPathSegment(QString::number(AJobResourceId)));
}

TTimesheetController::TList<TTimesheetOpenedDowntimeDto> TTimesheetController::ListCurrentOpenedDowntime()
{
    return ReadList<TTimesheetOpenedDowntimeDto>(Timesheets(QStringLiteral("/openeds/downtimes")));
}

TTimesheetController::TList<TTimesheetOpenedProductiveDto> TTimesheetController::ListCurrentOpenedProductive()
{
    return ReadList<TTimesheetOpenedProductiveDto>(Timesheets(QStringLiteral("/openeds/productives")));
}

// A single object is read without ReadList, so nothing replaces a null from the loader and callers
// must allow for one.
std::unique_ptr<TTimesheetJobResourceDto>
TTimesheetController::GetJobResourceByTerminalCode(const QString& ATimesheetTerminalCode)
{
    const THttpResponse response = Timesheets(QStringLiteral("/terminals"))
                                       .AddPathSegment(CheckedPathSegment(ATimesheetTerminalCode, "terminal code"))
                                       .Get();
    return TJsonUtils::LoadObjectFromUtf8<TTimesheetJobResourceDto>(response.RawBytes());
}

// Job resource 7 gives "/timesheets/jobresources/7/productivity", with the interval in two query
// parameters.
TTimesheetController::TList<TTimesheetProductivityDto>
TTimesheetController::GetJobResourceProductivity(int AJobResourceId, TDateTime AInitialDateTime,
                                                 TDateTime AFinalDateTime)
{
    return ReadList<TTimesheetProductivityDto>(
        Timesheets(QStringLiteral("/jobresources"))
            .AddPathSegment(QString::number(AJobResourceId))
            .AddPathSegment(QStringLiteral("productivity"))
            .AddParam(QStringLiteral("InitialDateTime"), AInitialDateTime.ToIsoText())
            .AddParam(QStringLiteral("FinalDateTime"), AFinalDateTime.ToIsoText()));
}

void TTimesheetController::InsertTimesheetTerminal(int AJobResourceId, const QString& ATerminalCode,
                                                   const QString& ATerminalDescription)
{
    TTimesheetTerminalDto body;
    body.FJobResourceId = AJobResourceId;
    body.FCode = ATerminalCode;
    body.FDescription = ATerminalDescription;
    Timesheets(QStringLiteral("/terminals"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&body), QStringLiteral("application/json"))
        .Post();
}

// Without the check a blank or dotted code could aim the DELETE at another resource.
void TTimesheetController::DeleteTimesheetTerminal(const QString& ATimesheetTerminalCode)
{
    Timesheets(QStringLiteral("/terminals"))
        .AddPathSegment(CheckedPathSegment(ATimesheetTerminalCode, "terminal code"))
        .Delete();
}

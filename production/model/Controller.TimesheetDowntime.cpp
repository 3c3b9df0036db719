/*
 * Starts and finishes downtimes and reads the greatest ones, each through one request under
 * "/timesheets/downtimes". Starting sends a JSON body, while finishing names only the operation in
 * the path, so the caller needs no id from the start call to end a downtime.
 */
#include "Controller.TimesheetDowntime.h"

#include "Business.TimesheetDowntime.Start.Dto.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

void TTimesheetDowntimeController::StartDowntime(int AJobDowntimeId, int AProdOrdItemOperationId, int AJobResourceId,
                                                 int AEmployeeId, TTimesheetOriginEnum AOrigin)
{
    TDowntimeStartDto body;
    // The arguments come in another order than these fields, and the four ids are plain ints: a
    // swapped pair still compiles, so match them by name.
    body.FOrigin = AOrigin;
    body.FEmployeeId = AEmployeeId;
    body.FJobResourceId = AJobResourceId;
    body.FProdOrdItemOperationId = AProdOrdItemOperationId;
    body.FJobDowntimeId = AJobDowntimeId;
    TRestClient::New()
        .Resource(QStringLiteral("/timesheets/downtimes"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&body), QStringLiteral("application/json"))
        .Post();
}

void TTimesheetDowntimeController::FinishDowntime(int AProdOrdItemOperationId)
{
    TRestClient::New()
        .Resource(QStringLiteral("/timesheets/downtimes"))
        .AddPathSegment(QString::number(AProdOrdItemOperationId))
        .Put();
}

std::unique_ptr<TObjectList<TTimesheetDowntimeGreatestDto>>
TTimesheetDowntimeController::SelectGreatests(TGreatestDowntimesPeriodEnum APeriod, int ATopItems)
{
    // The period travels as its name and the limit as decimal text; nothing is sorted or cut here,
    // so both are left to the server.
    const THttpResponse response =
        TRestClient::New()
            .Resource(QStringLiteral("/timesheets/downtimes/greatests"))
            .AddParam(QStringLiteral("period"), TGreatestDowntimesPeriodEnumHelper::ToName(APeriod))
            .AddParam(QStringLiteral("topitems"), QString::number(ATopItems))
            .Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TObjectList<TTimesheetDowntimeGreatestDto>>(response.RawBytes());
    return result ? std::move(result) : std::make_unique<TObjectList<TTimesheetDowntimeGreatestDto>>();
}

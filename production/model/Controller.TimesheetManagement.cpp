/*
 * Lists, reads, corrects and deletes timesheets under one resource. The list call goes to the
 * resource itself with the query, and the other calls go through BySlug, which checks the slug and
 * appends it.
 */
#include "Controller.TimesheetManagement.h"

#include "Zo.RestClient.PathSegment.h"
#include "Zo.Exception.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

const QString Resource = QStringLiteral("/management/timesheet");

THttpRequest BySlug(const QString& ASlug)
{
    return TRestClient::New().Resource(Resource).AddPathSegment(CheckedPathSegment(ASlug, "timesheet slug"));
}

} // namespace

std::unique_ptr<TObjectList<TTimesheetManagementDto>>
TTimesheetManagementController::SelectTimesheetManagementList(const std::shared_ptr<IQuerying>& AQuerying)
{
    const THttpResponse response = TRestClient::New(AQuerying).Resource(Resource).Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TObjectList<TTimesheetManagementDto>>(response.RawBytes());
    return result ? std::move(result) : std::make_unique<TObjectList<TTimesheetManagementDto>>();
}

std::unique_ptr<TTimesheetManagementDto>
TTimesheetManagementController::SelectTimesheetBySlug(const QString& ATimesheetSlug)
{
    const THttpResponse response = BySlug(ATimesheetSlug).Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TTimesheetManagementDto>(response.RawBytes());
    // One named timesheet was asked for, so a null is an error here and not an empty result:
    // callers get an object or an exception. The slug is cut to 100 characters to keep the message
    // short.
    if (!result)
        throw Exception(QStringLiteral("The server answered no timesheet for \"%1\"").arg(ATimesheetSlug.left(100)));
    return result;
}

void TTimesheetManagementController::UpdateTimesheet(const TTimesheetManagementEditDto& ATimesheet)
{
    // Path and body take the slug from the same object, so the two cannot disagree.
    BySlug(ATimesheet.FTimesheetSlug).AddBody(TJsonUtils::SaveObjectToString(ATimesheet)).Put();
}

void TTimesheetManagementController::DeleteTimesheet(const QString& ATimesheetSlug) { BySlug(ATimesheetSlug).Delete(); }

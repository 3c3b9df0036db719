/*
 * Reads and replaces the job resources of one employee. Both calls start from the file-local
 * Request(), so they address the same route for a given slug and differ only in the verb and the
 * body.
 */
#include "Controller.EmployeeJobResource.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {
// The slug is one path segment whatever it holds.
THttpRequest Request(const QString& AEmployeeSlug)
{
    // The request is kept in a local because the chained calls change it in place; that same
    // object is then returned.
    THttpRequest request = TRestClient::New();
    request.Resource(QStringLiteral("/employees/jobresources")).AddPathSegment(AEmployeeSlug);
    return request;
}
} // namespace

std::unique_ptr<TObjectList<TEmployeeJobResourceSelectDto>>
TEmployeeJobResourceController::SelectJobResourceList(const QString& AEmployeeSlug)
{
    const THttpResponse response = Request(AEmployeeSlug).Get();
    // The list exists before the reply is parsed, so a reply without items gives the caller an
    // empty list and not null.
    auto list = std::make_unique<TObjectList<TEmployeeJobResourceSelectDto>>();
    TJsonUtils::LoadObjectFromUtf8(*list, response.RawBytes());
    return list;
}

void TEmployeeJobResourceController::UpdateJobResourceList(const QString& AEmployeeSlug,
                                                           const TEmployeeJobResourceUpdateDto& AJobResources)
{
    Request(AEmployeeSlug)
        .AddBody(TJsonUtils::SaveObjectToUtf8(&AJobResources), QStringLiteral("application/json"))
        .Put();
}

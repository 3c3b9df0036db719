/*
 * Fetches the job resource summaries with one GET and parses the reply into a new list.
 */
#include "Controller.JobResource.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

std::unique_ptr<TObjectList<TJobResourceSummaryDto>> TJobResourceController::SelectAllSummary(bool ASelectInactive)
{
    // The parameter is sent in both cases, as the text "False" when inactive resources are not
    // wanted.
    const THttpResponse response =
        TRestClient::New()
            .Resource(QStringLiteral("/jobresources/summary"))
            .AddParam(QStringLiteral("Inactive"), ASelectInactive ? QStringLiteral("True") : QStringLiteral("False"))
            .Get();
    auto list = std::make_unique<TObjectList<TJobResourceSummaryDto>>();
    TJsonUtils::LoadObjectFromUtf8(*list, response.RawBytes());
    return list;
}

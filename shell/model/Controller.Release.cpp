/*
 * Fetches the releases with one GET and loads the JSON body into a new list the caller owns.
 */
#include "Controller.Release.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

std::unique_ptr<TReleaseList> TReleaseController::GetReleases()
{
    const THttpResponse response = TRestClient::New().Resource(QStringLiteral("/releases")).Get();
    auto releases = std::make_unique<TReleaseList>();
    TJsonUtils::LoadObjectFromUtf8(*releases, response.RawBytes());
    return releases;
}

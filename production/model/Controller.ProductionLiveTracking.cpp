/*
 * Reads the live tracking rows in one GET and gives back a list that is never null.
 */
#include "Controller.ProductionLiveTracking.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

std::unique_ptr<TObjectList<TProductionLiveTrackingDto>>
TProductionLiveTrackingController::SelectProductionLiveTrackingList(const std::shared_ptr<IQuerying>& AQuerying)
{
    // The query is optional, so a null one selects the overload without arguments instead of being
    // passed on.
    const THttpResponse response =
        (AQuerying ? TRestClient::New(AQuerying) : TRestClient::New()).Resource(QStringLiteral("/livetracking")).Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TObjectList<TProductionLiveTrackingDto>>(response.RawBytes());
    return result ? std::move(result) : std::make_unique<TObjectList<TProductionLiveTrackingDto>>();
}

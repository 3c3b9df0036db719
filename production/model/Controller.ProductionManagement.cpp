/*
 * Reads the production management rows in one GET, with the query deciding which rows come back.
 */
#include "Controller.ProductionManagement.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

std::unique_ptr<TObjectList<TProductionManagementDto>>
TProductionManagementController::SelectProductionManagementList(const std::shared_ptr<IQuerying>& AQuerying)
{
    const THttpResponse response = TRestClient::New(AQuerying).Resource(QStringLiteral("/management/production")).Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TObjectList<TProductionManagementDto>>(response.RawBytes());
    // A null from the loader turns into an empty list, so the result needs no null check.
    return result ? std::move(result) : std::make_unique<TObjectList<TProductionManagementDto>>();
}

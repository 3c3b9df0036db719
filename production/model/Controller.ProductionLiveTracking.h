#pragma once

#include "Business.ProductionLiveTracking.Dto.h"
#include "Zo.ObjectList.h"

#include <memory>

class IQuerying;

class TProductionLiveTrackingController
{
public:
    // GET "/livetracking" with the query's URL parameters (none without a query): one row per job
    // resource, in the server's order. The caller owns the list.
    static std::unique_ptr<TObjectList<TProductionLiveTrackingDto>>
    SelectProductionLiveTrackingList(const std::shared_ptr<IQuerying>& AQuerying = nullptr);
};

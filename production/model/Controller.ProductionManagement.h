#pragma once

#include "Business.ProductionManagement.Dto.h"
#include "Zo.ObjectList.h"
#include "Zo.Querying.Intf.h"

#include <memory>

// The server's "/management/production": one row per order item of the orders a query selects. One
// request on the caller's (worker) thread; failures pass to the caller; the caller owns the list.
class TProductionManagementController
{
public:
    static std::unique_ptr<TObjectList<TProductionManagementDto>>
    SelectProductionManagementList(const std::shared_ptr<IQuerying>& AQuerying);
};

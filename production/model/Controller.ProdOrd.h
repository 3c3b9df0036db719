#pragma once

#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.Quantifier.Dto.h"
#include "Business.ProdOrd.Search.Dto.h"
#include "Zo.Querying.Intf.h"

#include <memory>

// The production-order routes. Each call is one request through the REST client, run on the calling
// (worker) thread; every failure passes to the caller (a missing order: ERestClientRequestException with
// HttpStatus 404). The caller owns every returned object. Orders are saved through the generic record
// routes as a change set.
class TProdOrdController
{
public:
    // Status changes: PUT without a body.
    static void Approve(const QString& ASlug);
    static void Complete(const QString& ASlug);
    static void Cancel(const QString& ASlug);
    static void Revoke(const QString& ASlug);

    // GET "/productionorders" with the query's parameters.
    static std::unique_ptr<TObjectList<TProdOrdSearchDto>> Search(const std::shared_ptr<IQuerying>& AQuerying);
    static std::unique_ptr<TProdOrdQuantifierDto> SelectQuantifier();
    // The order with its items, costs and operations.
    static std::unique_ptr<TProdOrdDto> SelectBySlug(const QString& ASlug);
    static std::unique_ptr<TProdOrdDto> SelectPriorBySlug(const QString& ASlug);
    static std::unique_ptr<TProdOrdDto> SelectNextBySlug(const QString& ASlug);
    static std::unique_ptr<TProdOrdDto> SelectFirst();
    static std::unique_ptr<TProdOrdDto> SelectLast();
};

#pragma once

#include "TestServer.Routes.h"

// The operation-mask route of the server that is not a generic record route:
// - POST /operationmasks/prodorditem/<item id>?title=<title>: a new mask of the server's class
//   "toperationmaskdto" titled as given, with one item per operation of that order item (in sequence
//   order; job type, job resource, times and remarks copied); 201 with the stored mask. 400 for a title
//   that is missing or blank or an id that is not a positive whole number, 404 for an item that no order
//   holds, 405 for another method.
// Masks are otherwise read and written through the generic /dtos/ routes.
class TTestServerOperationMasks
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};

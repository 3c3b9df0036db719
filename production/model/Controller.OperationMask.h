#pragma once

#include <QString>

// The operation-mask call that is not a generic record call. Runs on the calling (worker) thread; every
// failure propagates.
class TOperationMaskController
{
public:
    TOperationMaskController() = delete;

    // The server builds a new mask titled ATitle from the operations of the order item AProdOrdItemId:
    // POST "/operationmasks/prodorditem/<id>" with the query parameter "title" and no body. The reply is
    // not read.
    static void InsertFromProdOrdItem(int AProdOrdItemId, const QString& ATitle);
};

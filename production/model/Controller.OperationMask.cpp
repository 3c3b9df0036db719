/*
 * Posts one request per call, with the item id in the path: item 15 gives
 * "/operationmasks/prodorditem/15".
 */
#include "Controller.OperationMask.h"

#include "Zo.RestClient.h"

void TOperationMaskController::InsertFromProdOrdItem(int AProdOrdItemId, const QString& ATitle)
{
    TRestClient::New()
        .Resource(QStringLiteral("/operationmasks/prodorditem"))
        .AddPathSegment(QString::number(AProdOrdItemId))
        .AddParam(QStringLiteral("title"), ATitle)
        .Post();
}

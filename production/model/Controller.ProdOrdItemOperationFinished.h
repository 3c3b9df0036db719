#pragma once

#include <QString>

// Finishing and reopening an operation of an order item (finishing happens on the shop floor; the order
// editor reopens).
class TProdOrdItemOperationFinishedController
{
public:
    // POST "/productionorderoperations/finisheds/" + slug, no body.
    static void FinishOperation(const QString& ASlug);
    // DELETE on the same resource.
    static void ReopenOperation(const QString& ASlug);
};

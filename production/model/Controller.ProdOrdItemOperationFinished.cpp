/*
 * Finishes or reopens an operation through two HTTP verbs on one address, which Request builds
 * after checking the slug, so a refused one throws before anything is sent.
 */
#include "Controller.ProdOrdItemOperationFinished.h"

#include "Zo.RestClient.PathSegment.h"
#include "Zo.RestClient.h"

namespace {

THttpRequest Request(const QString& ASlug)
{
    return TRestClient::New()
        .Resource(QStringLiteral("/productionorderoperations/finisheds"))
        .AddPathSegment(CheckedPathSegment(ASlug, "operation slug"));
}

} // namespace

void TProdOrdItemOperationFinishedController::FinishOperation(const QString& ASlug) { Request(ASlug).Post(); }

void TProdOrdItemOperationFinishedController::ReopenOperation(const QString& ASlug) { Request(ASlug).Delete(); }

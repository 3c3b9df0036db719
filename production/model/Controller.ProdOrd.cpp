/*
 * Turns calls on production orders into single HTTP requests and their JSON replies into objects.
 * A slug passes through CheckedPathSegment while the request is being built, so a refused one
 * throws before anything is sent. Status changes drop the reply, so a caller that needs the new
 * state must read the order again. Single orders are read through ReadOrder, and the search has
 * its own handling of a null result.
 */
#include "Controller.ProdOrd.h"

#include "Zo.RestClient.PathSegment.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

// Root of the routes in this unit; sub-resources are appended to it, so it carries no trailing
// slash.
const QString Orders = QStringLiteral("/productionorders");

// Sends a prepared GET and parses one order. It adds no fallback, so whatever the loader returns,
// null included, reaches the caller.
std::unique_ptr<TProdOrdDto> ReadOrder(THttpRequest ARequest)
{
    const THttpResponse response = ARequest.Get();
    return TJsonUtils::LoadObjectFromUtf8<TProdOrdDto>(response.RawBytes());
}

} // namespace

void TProdOrdController::Approve(const QString& ASlug)
{
    TRestClient::New()
        .Resource(Orders + QStringLiteral("/approveds"))
        .AddPathSegment(CheckedPathSegment(ASlug, "order slug"))
        .Put();
}

void TProdOrdController::Complete(const QString& ASlug)
{
    TRestClient::New()
        .Resource(Orders + QStringLiteral("/completeds"))
        .AddPathSegment(CheckedPathSegment(ASlug, "order slug"))
        .Put();
}

void TProdOrdController::Cancel(const QString& ASlug)
{
    TRestClient::New()
        .Resource(Orders + QStringLiteral("/canceleds"))
        .AddPathSegment(CheckedPathSegment(ASlug, "order slug"))
        .Put();
}

// Here the slug comes before the action, as in "/productionorders/a1/revoke"; the other status
// changes put it last, as in "/productionorders/approveds/a1".
void TProdOrdController::Revoke(const QString& ASlug)
{
    TRestClient::New()
        .Resource(Orders)
        .AddPathSegment(CheckedPathSegment(ASlug, "order slug"))
        .AddPathSegment(QStringLiteral("revoke"))
        .Put();
}

std::unique_ptr<TObjectList<TProdOrdSearchDto>> TProdOrdController::Search(const std::shared_ptr<IQuerying>& AQuerying)
{
    const THttpResponse response = TRestClient::New(AQuerying).Resource(Orders).Get();
    auto result = TJsonUtils::LoadObjectFromUtf8<TObjectList<TProdOrdSearchDto>>(response.RawBytes());
    // A null from the loader becomes an empty list, so callers can loop without a null check.
    return result ? std::move(result) : std::make_unique<TObjectList<TProdOrdSearchDto>>();
}

std::unique_ptr<TProdOrdQuantifierDto> TProdOrdController::SelectQuantifier()
{
    const THttpResponse response = TRestClient::New().Resource(Orders + QStringLiteral("/quantifiers")).Get();
    return TJsonUtils::LoadObjectFromUtf8<TProdOrdQuantifierDto>(response.RawBytes());
}

std::unique_ptr<TProdOrdDto> TProdOrdController::SelectBySlug(const QString& ASlug)
{
    return ReadOrder(TRestClient::New().Resource(Orders).AddPathSegment(CheckedPathSegment(ASlug, "order slug")));
}

// ASlug names the order to step from, not the one returned; the server picks the neighbour.
std::unique_ptr<TProdOrdDto> TProdOrdController::SelectPriorBySlug(const QString& ASlug)
{
    return ReadOrder(TRestClient::New()
                         .Resource(Orders)
                         .AddPathSegment(CheckedPathSegment(ASlug, "order slug"))
                         .AddPathSegment(QStringLiteral("prior")));
}

std::unique_ptr<TProdOrdDto> TProdOrdController::SelectNextBySlug(const QString& ASlug)
{
    return ReadOrder(TRestClient::New()
                         .Resource(Orders)
                         .AddPathSegment(CheckedPathSegment(ASlug, "order slug"))
                         .AddPathSegment(QStringLiteral("next")));
}

std::unique_ptr<TProdOrdDto> TProdOrdController::SelectFirst()
{
    return ReadOrder(TRestClient::New().Resource(Orders + QStringLiteral("/first")));
}

std::unique_ptr<TProdOrdDto> TProdOrdController::SelectLast()
{
    return ReadOrder(TRestClient::New().Resource(Orders + QStringLiteral("/last")));
}

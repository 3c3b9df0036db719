/*
 * Reads and changes report templates on the server, with records travelling as JSON. Request only
 * builds the path and checks nothing, so each method passes its key through CheckedPathSegment
 * first. An insert is the one call that may go out without a key.
 */
#include "Controller.Report.h"

#include "Zo.RestClient.PathSegment.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

THttpRequest Request(const QString& AKey)
{
    THttpRequest request = TRestClient::New();
    // An empty key (a new template) leaves the path ending in "/".
    if (AKey.isEmpty())
        request.Resource(QStringLiteral("/reports/"));
    else
        request.Resource(QStringLiteral("/reports")).AddPathSegment(AKey);
    return request;
}

} // namespace

std::unique_ptr<TObjectList<TReportDto>> TReportController::GetReports(const QString& AIdentifier)
{
    const THttpResponse response = Request(CheckedPathSegment(AIdentifier, "identifier")).Get();
    auto list = std::make_unique<TObjectList<TReportDto>>();
    const QByteArray body = response.RawBytes();
    // A blank body is not JSON, so it skips the parser and the list stays empty.
    if (!body.trimmed().isEmpty())
        TJsonUtils::LoadObjectFromUtf8(*list, body);
    return list;
}

void TReportController::InsertReport(const TReportDto& AReport)
{
    // CheckedPathSegment refuses a blank key, so the empty slug of a new template has to bypass
    // it.
    const QString slug = AReport.Slug().isEmpty() ? QString() : CheckedPathSegment(AReport.Slug(), "slug");
    Request(slug).AddBody(TJsonUtils::SaveObjectToUtf8(&AReport), QStringLiteral("application/json")).Post();
}

void TReportController::UpdateReport(const TReportDto& AReport)
{
    Request(CheckedPathSegment(AReport.Slug(), "slug"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&AReport), QStringLiteral("application/json"))
        .Put();
}

void TReportController::DeleteReport(const QString& ASlug) { Request(CheckedPathSegment(ASlug, "slug")).Delete(); }

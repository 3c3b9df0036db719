#include "Controller.Report.h"

#include "Zo.Exception.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

// A key that goes into the path as one segment: a blank key, "/" or "\" inside it, "." or ".." would
// address another resource and are refused before anything is sent.
QString Segment(const QString& AValue, const char* AWhat)
{
    const QString trimmed = AValue.trimmed();
    if (trimmed.isEmpty() || AValue.contains(QLatin1Char('/')) || AValue.contains(QLatin1Char('\\'))
        || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        throw Exception(QStringLiteral("Invalid %1: \"%2\"").arg(QLatin1String(AWhat), AValue.left(100)));
    return AValue;
}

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
    const THttpResponse response = Request(Segment(AIdentifier, "identifier")).Get();
    auto list = std::make_unique<TObjectList<TReportDto>>();
    const QByteArray body = response.RawBytes();
    if (!body.trimmed().isEmpty())
        TJsonUtils::LoadObjectFromUtf8(*list, body);
    return list;
}

void TReportController::InsertReport(const TReportDto& AReport)
{
    const QString slug = AReport.Slug().isEmpty() ? QString() : Segment(AReport.Slug(), "slug");
    Request(slug).AddBody(TJsonUtils::SaveObjectToUtf8(&AReport), QStringLiteral("application/json")).Post();
}

void TReportController::UpdateReport(const TReportDto& AReport)
{
    Request(Segment(AReport.Slug(), "slug"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&AReport), QStringLiteral("application/json"))
        .Put();
}

void TReportController::DeleteReport(const QString& ASlug) { Request(Segment(ASlug, "slug")).Delete(); }

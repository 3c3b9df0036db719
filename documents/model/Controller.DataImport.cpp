#include "Controller.DataImport.h"

#include "Zo.Exception.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

// A key that goes into the path as one segment: a blank key, "/" inside it, "." or ".." would address
// another resource and are refused before anything is sent.
QString Segment(const QString& AValue, const char* AWhat)
{
    const QString trimmed = AValue.trimmed();
    if (trimmed.isEmpty() || AValue.contains(QLatin1Char('/')) || AValue.contains(QLatin1Char('\\'))
        || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        throw Exception(QStringLiteral("Invalid %1: \"%2\"").arg(QLatin1String(AWhat), AValue.left(100)));
    return AValue;
}

THttpRequest Request(const QString& AKey, const char* AWhat)
{
    THttpRequest request = TRestClient::New();
    // An empty key (a new scheme) leaves the path ending in "/".
    if (AKey.isEmpty())
        request.Resource(QStringLiteral("/dataimports/"));
    else
        request.Resource(QStringLiteral("/dataimports")).AddPathSegment(Segment(AKey, AWhat));
    return request;
}

} // namespace

std::unique_ptr<TDataImportDto> TDataImportController::GetDataImport(const QString& AIdentifier)
{
    const THttpResponse response = Request(Segment(AIdentifier, "identifier"), "identifier").Get();
    return TJsonUtils::LoadObjectFromUtf8<TDataImportDto>(response.RawBytes());
}

void TDataImportController::InsertDataImport(const TDataImportDto& ADataImport)
{
    Request(ADataImport.Slug(), "slug")
        .AddBody(TJsonUtils::SaveObjectToUtf8(&ADataImport), QStringLiteral("application/json"))
        .Post();
}

void TDataImportController::UpdateDataImport(const TDataImportDto& ADataImport)
{
    Request(Segment(ADataImport.Slug(), "slug"), "slug")
        .AddBody(TJsonUtils::SaveObjectToUtf8(&ADataImport), QStringLiteral("application/json"))
        .Put();
}

void TDataImportController::DeleteDataImport(const QString& ASlug) { Request(Segment(ASlug, "slug"), "slug").Delete(); }

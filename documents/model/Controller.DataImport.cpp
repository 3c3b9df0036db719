/*
 * Carries import schemes to and from the server as JSON, one request per call. The four methods
 * share Request, which builds the path and accepts an empty key for the sake of inserts. Reading,
 * updating and deleting therefore check their key before calling it.
 */
#include "Controller.DataImport.h"

#include "Zo.RestClient.PathSegment.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {

THttpRequest Request(const QString& AKey, const char* AWhat)
{
    THttpRequest request = TRestClient::New();
    // An empty key (a new scheme) leaves the path ending in "/".
    if (AKey.isEmpty())
        request.Resource(QStringLiteral("/dataimports/"));
    else
        request.Resource(QStringLiteral("/dataimports")).AddPathSegment(CheckedPathSegment(AKey, AWhat));
    return request;
}

} // namespace

std::unique_ptr<TDataImportDto> TDataImportController::GetDataImport(const QString& AIdentifier)
{
    // The check here is not redundant: Request would take an empty identifier and address
    // "/dataimports/" itself.
    const THttpResponse response = Request(CheckedPathSegment(AIdentifier, "identifier"), "identifier").Get();
    return TJsonUtils::LoadObjectFromUtf8<TDataImportDto>(response.RawBytes());
}

void TDataImportController::InsertDataImport(const TDataImportDto& ADataImport)
{
    // The slug goes in unchecked because a new scheme has none; Request still checks one that is
    // not empty.
    Request(ADataImport.Slug(), "slug")
        .AddBody(TJsonUtils::SaveObjectToUtf8(&ADataImport), QStringLiteral("application/json"))
        .Post();
}

void TDataImportController::UpdateDataImport(const TDataImportDto& ADataImport)
{
    Request(CheckedPathSegment(ADataImport.Slug(), "slug"), "slug")
        .AddBody(TJsonUtils::SaveObjectToUtf8(&ADataImport), QStringLiteral("application/json"))
        .Put();
}

void TDataImportController::DeleteDataImport(const QString& ASlug)
{
    Request(CheckedPathSegment(ASlug, "slug"), "slug").Delete();
}

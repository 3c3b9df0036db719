/*
 * Serves import schemes as stored records, found by Identifier for reading and by slug for
 * changing and deleting. A body passes through SchemeBody, which validates it, and then Scripts,
 * which copies the accepted members into a record; only then is the record stored. Every refusal
 * is thrown before the store is written, so a failed request changes nothing. The second path
 * segment changes meaning with the method: an identifier for GET, a slug for PUT and DELETE, and
 * unused for POST.
 */
#include "TestServer.DataImports.h"

#include "TestServer.Wire.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

const QString Schemes = QStringLiteral("tdataimportdto");

QJsonObject SchemeBody(const QByteArray& ABody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        ThrowBadRequest(QStringLiteral("The request has no JSON object body"));
    const QJsonObject body = document.object();
    const QJsonValue identifier = body.value(QStringLiteral("Identifier"));
    if (!identifier.isString() || identifier.toString().trimmed().isEmpty())
        ThrowBadRequest(QStringLiteral("Member \"Identifier\" is missing or blank"));
    for (const QString& key :
         {QStringLiteral("PreparationScript"), QStringLiteral("ExecutionScript"), QStringLiteral("CompletionScript")})
    {
        // An absent script is accepted, but JSON null is not: null is a value other than undefined
        // and is no string. The decoded bytes are dropped, since only the success of the decoding
        // matters here.
        const QJsonValue value = body.value(key);
        QByteArray bytes;
        if (!value.isUndefined()
            && (!value.isString() || !TTestServerWire::DecodeBase64(value.toString().toLatin1(), bytes)))
            ThrowBadRequest(QStringLiteral("Member \"%1\" is not Base64 text").arg(key));
    }
    return body;
}

// Compares without case and trims only the argument, which suffices because POST stores
// identifiers already trimmed. The first match in store order wins.
std::optional<QJsonObject> ByIdentifier(TTestServerStore& AStore, const QString& ATenant, const QString& AIdentifier)
{
    for (const QJsonObject& record : AStore.Records(ATenant, Schemes))
        if (record.value(QStringLiteral("Identifier")).toString().compare(AIdentifier.trimmed(), Qt::CaseInsensitive)
            == 0)
            return record;
    return std::nullopt;
}

// Replaces all three scripts and the Inactive flag rather than merging them: a member missing from
// the body becomes an empty text, or false for Inactive. A PUT must therefore send the scripts it
// wants to keep.
QJsonObject Scripts(const QJsonObject& ABody, QJsonObject ARecord)
{
    for (const QString& key :
         {QStringLiteral("PreparationScript"), QStringLiteral("ExecutionScript"), QStringLiteral("CompletionScript")})
        ARecord.insert(key, ABody.value(key).toString());
    ARecord.insert(QStringLiteral("Inactive"), ABody.value(QStringLiteral("Inactive")).toBool());
    return ARecord;
}

} // namespace

bool TTestServerDataImports::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    const QStringList& segments = ARequest.Segments;
    if (segments.size() != 2 || segments.at(0) != QLatin1String("dataimports"))
        return false;
    TTestServerStore& store = ARequest.Store;
    const QString& tenant = ARequest.Tenant;
    const QString& method = ARequest.Method;
    // May be an empty text. GET, PUT and DELETE answer that with 404, while POST ignores the
    // segment.
    const QString key = segments.at(1);
    if (method == QLatin1String("GET")) {
        if (key.isEmpty())
            ThrowNotFound(QStringLiteral("No identifier given"));
        const auto scheme = ByIdentifier(store, tenant, key);
        if (!scheme)
            ThrowNotFound(QStringLiteral("No import scheme for %1").arg(key.left(200)));
        AAnswer = {200, TTestServerWire::Compact(*scheme)};
        return true;
    }
    if (method == QLatin1String("POST")) {
        const QJsonObject body = SchemeBody(ARequest.Body);
        const QString identifier = body.value(QStringLiteral("Identifier")).toString().trimmed();
        // Because the lookup ignores case, "Orders" conflicts with a stored "orders". Without this
        // check GET would reach only the first of the two.
        if (ByIdentifier(store, tenant, identifier))
            ThrowStatus(409, QStringLiteral("An import scheme exists for %1").arg(identifier.left(200)));
        QJsonObject record;
        record.insert(QStringLiteral("Id"), store.NextId(tenant, Schemes));
        record.insert(QStringLiteral("Slug"), TTestServerWire::NewSlug());
        record.insert(QStringLiteral("Version"), 1);
        record.insert(QStringLiteral("Identifier"), identifier);
        record = Scripts(body, record);
        store.PutRecord(tenant, Schemes, record);
        AAnswer = {201, TTestServerWire::Compact(record)};
        return true;
    }
    if (method == QLatin1String("PUT") || method == QLatin1String("DELETE")) {
        // An empty key skips the store lookup and ends in the same 404 as an unknown slug.
        const auto stored = key.isEmpty() ? std::nullopt : store.RecordBySlug(tenant, Schemes, key);
        if (!stored)
            ThrowNotFound(QStringLiteral("Import scheme not found: \"%1\"").arg(key.left(200)));
        if (method == QLatin1String("DELETE")) {
            store.DeleteRecord(tenant, Schemes, key);
            AAnswer = {204, {}};
            return true;
        }
        // Starts from the stored record, so Id, Slug and Identifier survive. SchemeBody still
        // demands an Identifier in the body, but its value is not copied: a PUT can't rename a
        // scheme.
        QJsonObject record = Scripts(SchemeBody(ARequest.Body), *stored);
        record.insert(QStringLiteral("Version"), stored->value(QStringLiteral("Version")).toInteger() + 1);
        store.PutRecord(tenant, Schemes, record);
        AAnswer = {200, TTestServerWire::Compact(record)};
        return true;
    }
    ThrowStatus(405, QStringLiteral("Method %1 is not allowed on %2").arg(method, ARequest.Path.left(200)));
}

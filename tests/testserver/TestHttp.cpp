/*
 * Sends one blocking libcurl request per call and gathers transport code, status, body and headers
 * into a THttpResult. While curl_easy_perform runs, libcurl calls the two collectors, which write
 * into the result through the pointers set beforehand. WireQuery builds a query string for the
 * caller to append to the URL, and passes each encoded object through HttpEscape for the outer
 * layer of encoding.
 */
#include "TestHttp.h"

#include "TestServer.Wire.h"

#include <QJsonDocument>

namespace {

size_t CollectBody(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    static_cast<QByteArray*>(AUser)->append(AData, qsizetype(ASize * ACount));
    // Any other count than the one offered makes libcurl abort the transfer with a write error.
    return ASize * ACount;
}

size_t CollectHeader(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    const QByteArray line = QByteArray(AData, qsizetype(ASize * ACount)).trimmed();
    const qsizetype colon = line.indexOf(':');
    // The status line and the closing blank line also arrive here and have no colon. A repeated
    // header keeps its last value.
    if (colon > 0)
        static_cast<QMap<QByteArray, QByteArray>*>(AUser)->insert(line.left(colon).trimmed().toLower(),
                                                                  line.mid(colon + 1).trimmed());
    return ASize * ACount;
}

} // namespace

QJsonObject THttpResult::Object() const { return QJsonDocument::fromJson(Body).object(); }

QJsonArray THttpResult::Array() const { return QJsonDocument::fromJson(Body).array(); }

THttpResult HttpRequest(const QByteArray& AMethod, const QString& AUrl, const QByteArray& ABody,
                        const QList<QByteArray>& AHeaders, long ATimeoutMs)
{
    THttpResult result;
    CURL* curl = curl_easy_init();
    const QByteArray url = AUrl.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, AMethod.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ATimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.Headers);
    // Null and empty differ: a null body sends none, while "" sends an empty one with a JSON
    // content type.
    if (!ABody.isNull()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, ABody.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(ABody.size()));
    }
    curl_slist* headers = nullptr;
    // A name without a value removes the header libcurl would add to large bodies, and with it the
    // wait for a 100 answer.
    headers = curl_slist_append(headers, "Expect:");
    for (const QByteArray& header : AHeaders)
        headers = curl_slist_append(headers, header.constData());
    if (!ABody.isNull())
        headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    result.Code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

QByteArray HttpEscape(const QByteArray& AValue)
{
    char* escaped = curl_easy_escape(nullptr, AValue.constData(), int(AValue.size()));
    const QByteArray result(escaped);
    curl_free(escaped);
    return result;
}

QByteArray WireQuery(const QList<QPair<QByteArray, QJsonObject>>& AParams)
{
    QByteArray query;
    for (const auto& [name, object] : AParams) {
        if (object.isEmpty())
            continue;
        query += (query.isEmpty() ? "?" : "&") + name + "=" + HttpEscape(TTestServerWire::EncodeParam(object));
    }
    return query;
}

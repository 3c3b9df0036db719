/*
 * Derives text, header values and JSON from the status, headers and body bytes set at
 * construction. Nothing is cached, so each JSONValue call parses the body again.
 */
#include "Zo.Http.Response.h"

#include "Zo.Http.Exceptions.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonArray>
#include <QJsonObject>

THttpResponse::THttpResponse(int AStatusCode, QList<THeader> AHeaders, QByteArray ABody)
    : FStatusCode(AStatusCode), FHeaders(std::move(AHeaders)), FBody(std::move(ABody))
{}

QString THttpResponse::Content() const { return QString::fromUtf8(FBody); }

QString THttpResponse::Header(const QString& AName) const
{
    for (const THeader& header : FHeaders)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

bool THttpResponse::HasHeader(const QString& AName) const
{
    // Needed beside Header, whose empty result could also be a header sent with an empty value.
    for (const THeader& header : FHeaders)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QJsonValue THttpResponse::JSONValue() const
{
    // An empty body is a parse error too, so it raises the first exception below and does not come
    // back as an empty value.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(FBody, &error);
    if (error.error != QJsonParseError::NoError)
        throw EHttpInvalidJsonException(
            QStringLiteral("Invalid JSON response at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    throw EHttpInvalidJsonException(QStringLiteral("Invalid JSON response: not an object or an array"));
}

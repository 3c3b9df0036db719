#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// The answer to one request: status, headers (in the order received, names as sent) and body.
class THttpResponse
{
public:
    using THeader = QPair<QString, QString>;

    THttpResponse() = default;
    THttpResponse(int AStatusCode, QList<THeader> AHeaders, QByteArray ABody);

    int StatusCode() const { return FStatusCode; }
    // The body as text (UTF-8).
    QString Content() const;
    // The body as received (after any content decoding such as gzip).
    const QByteArray& RawBytes() const { return FBody; }
    const QByteArray& ContentStream() const { return FBody; }
    qsizetype ContentLength() const { return FBody.size(); }

    const QList<THeader>& Headers() const { return FHeaders; }
    // The value of the first header of that name, compared without regard to case (HTTP/2 sends names in
    // lower case); empty when there is none.
    QString Header(const QString& AName) const;
    bool HasHeader(const QString& AName) const;

    // The body parsed as a JSON object or array. Raises EHttpInvalidJsonException when it is neither.
    QJsonValue JSONValue() const;

private:
    int FStatusCode = 0;
    QList<THeader> FHeaders;
    QByteArray FBody;
};

#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <curl/curl.h>

// A small libcurl client for the server's own tests: one easy handle per request, as a client would do.
struct THttpResult
{
    CURLcode Code = CURLE_OK;
    long Status = 0;
    QByteArray Body;
    QMap<QByteArray, QByteArray> Headers; // names in lower case

    QJsonObject Object() const;
    QJsonArray Array() const;
};

THttpResult HttpRequest(const QByteArray& AMethod, const QString& AUrl, const QByteArray& ABody = {},
                        const QList<QByteArray>& AHeaders = {}, long ATimeoutMs = 10000);

// A query string of wire parameters: each wire object encoded as the client does (JSON, Base64 with line
// breaks, percent-encoded), then percent-encoded once more by the HTTP layer.
QByteArray WireQuery(const QList<QPair<QByteArray, QJsonObject>>& AParams);
// Percent-encoding of the HTTP layer (libcurl's).
QByteArray HttpEscape(const QByteArray& AValue);

/*
 * Supplies the client's default timeout, header values, protocol names, ports and error text, and
 * inherits the shared header names and the 404 status, so both sets are reached through one class.
 */
#pragma once

#include "Zo.Rest.Consts.h"

class TRestClientConsts : public TRestConsts
{
public:
    static constexpr int DefaultTimeout = 30000; // milliseconds
    // "application/json, text/plain; q=0.9, text/html; q=0.8," (the trailing comma included).
    static QString DefaultAccept()
    {
        return QStringLiteral("%1, %2; q=0.9, %3; q=0.8,")
            .arg(QStringLiteral("application/json"), QStringLiteral("text/plain"), QStringLiteral("text/html"));
    }
    static QString DefaultAcceptCharset() { return QStringLiteral("utf-8, *;q=0.8"); }
    static QString HttpProtocol() { return QStringLiteral("http"); }
    static constexpr int HttpProtocolDefPort = 9010;
    static QString HttpsProtocol() { return QStringLiteral("https"); }
    static constexpr int HttpsProtocolDefPort = 443;
    // The caller fills %1 with the detail of the error.
    static QString DefaultErrorMsg() { return QStringLiteral("Rest client error: %1"); }
};

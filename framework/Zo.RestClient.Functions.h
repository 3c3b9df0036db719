#pragma once

#include "Zo.RestClient.Enums.h"

#include <QString>

class TRestClientFunctions
{
public:
    // "http" or "https".
    static QString ProtocolText(THttpProtocolEnum AProtocol);
    // 9010 for Http, 443 for Https.
    static int DefaultPort(THttpProtocolEnum AProtocol);
    // "<protocol>://<server>:<port>" (the server without tenant, for the connection test).
    static QString FormatBaseUrl(THttpProtocolEnum AProtocol, const QString& AServer, int APort);
    // "<protocol>://<subdomain>.<server>:<port>".
    static QString FormatBaseUrl(THttpProtocolEnum AProtocol, const QString& AServer, const QString& ASubDomain,
                                 int APort);

    // A tenant is one DNS label: letters, digits and "-", 1 to 63 characters, not starting or ending
    // with "-".
    static bool IsValidSubDomain(const QString& ASubDomain);
    // A host name (DNS labels joined by dots) or an IP address; no scheme, user, port or path.
    static bool IsValidServer(const QString& AServer);

    // Raises ERestClientInvalidConfigException with the configuration error text around AReason.
    [[noreturn]] static void RefuseConfig(const QString& AReason);
};

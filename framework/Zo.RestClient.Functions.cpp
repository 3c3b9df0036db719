/*
 * Composes base addresses from protocol, server, tenant and port, and checks server and tenant by
 * syntax alone, without a name lookup. The formatters join their arguments unchecked, so
 * validation has to come first.
 */
#include "Zo.RestClient.Functions.h"

#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Exceptions.h"

#include <QHostAddress>
#include <QRegularExpression>

QString TRestClientFunctions::ProtocolText(THttpProtocolEnum AProtocol)
{
    return AProtocol == THttpProtocolEnum::Https ? TRestClientConsts::HttpsProtocol()
                                                 : TRestClientConsts::HttpProtocol();
}

int TRestClientFunctions::DefaultPort(THttpProtocolEnum AProtocol)
{
    return AProtocol == THttpProtocolEnum::Https ? TRestClientConsts::HttpsProtocolDefPort
                                                 : TRestClientConsts::HttpProtocolDefPort;
}

// An IPv6 server must arrive in its brackets, as "[::1]", or its colons run into the port's.
QString TRestClientFunctions::FormatBaseUrl(THttpProtocolEnum AProtocol, const QString& AServer, int APort)
{
    return ProtocolText(AProtocol) + QStringLiteral("://") + AServer + QLatin1Char(':') + QString::number(APort);
}

QString TRestClientFunctions::FormatBaseUrl(THttpProtocolEnum AProtocol, const QString& AServer,
                                            const QString& ASubDomain, int APort)
{
    return ProtocolText(AProtocol) + QStringLiteral("://") + ASubDomain + QLatin1Char('.') + AServer + QLatin1Char(':')
           + QString::number(APort);
}

bool TRestClientFunctions::IsValidSubDomain(const QString& ASubDomain)
{
    // 1 + 61 + 1 characters give the limit of 63; the group is optional so that a single character
    // passes.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    return label.match(ASubDomain).hasMatch();
}

bool TRestClientFunctions::IsValidServer(const QString& AServer)
{
    if (AServer.isEmpty() || AServer.size() > 253)
        return false;
    // Only bracketed text is parsed as an address: "[::1]" is read as "::1", while a bracketed
    // IPv4 address is refused.
    if (AServer.startsWith(QLatin1Char('[')) && AServer.endsWith(QLatin1Char(']'))) {
        const QHostAddress address(AServer.mid(1, AServer.size() - 2));
        return address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    for (const QString& part : AServer.split(QLatin1Char('.')))
        if (!IsValidSubDomain(part))
            return false;
    return true;
}

void TRestClientFunctions::RefuseConfig(const QString& AReason)
{
    throw ERestClientInvalidConfigException(TRestClientConsts::DefaultErrorMsg().arg(AReason));
}

/*
 * Keeps the server's address parts under one mutex and builds the base URL from them. Each setter
 * checks its value first and takes the lock only to store it, so a refused value leaves the old
 * one in place. The port is stored as given, and 0 is turned into the protocol's default when it
 * is read.
 */
#include "Zo.RestClient.Config.Impl.h"

#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.RestClient.Functions.h"

THttpProtocolEnum TRestClientConfig::GetProtocol() const
{
    QMutexLocker lock(&FLock);
    return FProtocol;
}

QString TRestClientConfig::GetServer() const
{
    QMutexLocker lock(&FLock);
    return FServer;
}

QString TRestClientConfig::GetSubDomain() const
{
    QMutexLocker lock(&FLock);
    return FSubDomain;
}

int TRestClientConfig::GetPort() const
{
    QMutexLocker lock(&FLock);
    // Worked out at each read, so a port left at 0 follows a later change of protocol.
    return FPort == 0 ? TRestClientFunctions::DefaultPort(FProtocol) : FPort;
}

std::shared_ptr<IRestClientConfig> TRestClientConfig::SetProtocol(THttpProtocolEnum AProtocol)
{
    QMutexLocker lock(&FLock);
    FProtocol = AProtocol;
    // Needs the object to be owned by a shared_ptr, as the factory makes it; otherwise this throws
    // std::bad_weak_ptr.
    return shared_from_this();
}

std::shared_ptr<IRestClientConfig> TRestClientConfig::SetServer(const QString& AServer)
{
    // Checked as the container checks it: an empty server is refused there, anything else but a host name
    // or an address here, so that no later change can put a scheme, a user, a port or a path in the URL.
    const QString server = AServer.trimmed();
    if (!server.isEmpty() && !TRestClientFunctions::IsValidServer(server))
        TRestClientFunctions::RefuseConfig(
            QStringLiteral("invalid server address \"%1\" (a host name or an IP address only).").arg(server));
    QMutexLocker lock(&FLock);
    // Stored untrimmed; GetBaseUrl trims it when it builds the URL.
    FServer = AServer;
    return shared_from_this();
}

std::shared_ptr<IRestClientConfig> TRestClientConfig::SetSubDomain(const QString& ASubDomain)
{
    const QString subDomain = ASubDomain.trimmed();
    if (!subDomain.isEmpty() && !TRestClientFunctions::IsValidSubDomain(subDomain))
        TRestClientFunctions::RefuseConfig(
            QStringLiteral("invalid tenant \"%1\" (letters, digits and \"-\" only).").arg(ASubDomain));
    QMutexLocker lock(&FLock);
    FSubDomain = subDomain;
    return shared_from_this();
}

std::shared_ptr<IRestClientConfig> TRestClientConfig::SetPort(int APort)
{
    if (APort < 0)
        TRestClientFunctions::RefuseConfig(QStringLiteral("no port specified."));
    if (APort > 65535)
        TRestClientFunctions::RefuseConfig(QStringLiteral("invalid port %1 (1 to 65535).").arg(APort));
    QMutexLocker lock(&FLock);
    FPort = APort;
    return shared_from_this();
}

QString TRestClientConfig::GetBaseUrl() const
{
    // One lock spans all the parts, so the URL never mixes old and new values. GetPort must not be
    // called here: it takes the same non-recursive mutex and would deadlock.
    QMutexLocker lock(&FLock);
    const int port = FPort == 0 ? TRestClientFunctions::DefaultPort(FProtocol) : FPort;
    const QString server = FServer.trimmed();
    if (FSubDomain.isEmpty())
        return TRestClientFunctions::FormatBaseUrl(FProtocol, server, port);
    return TRestClientFunctions::FormatBaseUrl(FProtocol, server, FSubDomain, port);
}

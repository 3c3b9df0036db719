#pragma once

#include "Zo.RestClient.Enums.h"

#include <QString>

#include <memory>

// Where the server is: protocol, server, tenant (the first label of the host name) and port (0: the
// protocol's default port). Setters return the configuration so that calls chain. The setters check what
// they are given as the container does when it is built (ERestClientInvalidConfigException, nothing
// changed): a server that is not a host name or an address, a negative port or one above 65535, a tenant
// that is not one DNS label. An empty server is left to the container's check.
class IRestClientConfig
{
public:
    virtual ~IRestClientConfig() = default;
    virtual THttpProtocolEnum GetProtocol() const = 0;
    virtual QString GetServer() const = 0;
    virtual QString GetSubDomain() const = 0;
    virtual int GetPort() const = 0;
    virtual std::shared_ptr<IRestClientConfig> SetProtocol(THttpProtocolEnum AProtocol) = 0;
    // Raises for a server that is not a host name or an IP address (empty is accepted here).
    virtual std::shared_ptr<IRestClientConfig> SetServer(const QString& AServer) = 0;
    // Raises ERestClientInvalidConfigException for a tenant that is not one DNS label (empty clears it).
    virtual std::shared_ptr<IRestClientConfig> SetSubDomain(const QString& ASubDomain) = 0;
    // Raises for a port below 0 or above 65535 (0: the protocol's default port).
    virtual std::shared_ptr<IRestClientConfig> SetPort(int APort) = 0;
    // "protocol://tenant.server:port"; without a tenant, "protocol://server:port".
    virtual QString GetBaseUrl() const = 0;
};

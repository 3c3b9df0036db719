#pragma once

#include "Zo.RestClient.Config.Intf.h"

#include <QMutex>

// The tenant changes at login on the UI thread while workers read the configuration; a small lock keeps
// every read whole.
class TRestClientConfig : public IRestClientConfig, public std::enable_shared_from_this<TRestClientConfig>
{
public:
    THttpProtocolEnum GetProtocol() const override;
    QString GetServer() const override;
    QString GetSubDomain() const override;
    int GetPort() const override;
    std::shared_ptr<IRestClientConfig> SetProtocol(THttpProtocolEnum AProtocol) override;
    std::shared_ptr<IRestClientConfig> SetServer(const QString& AServer) override;
    std::shared_ptr<IRestClientConfig> SetSubDomain(const QString& ASubDomain) override;
    std::shared_ptr<IRestClientConfig> SetPort(int APort) override;
    QString GetBaseUrl() const override;

private:
    mutable QMutex FLock;
    THttpProtocolEnum FProtocol = THttpProtocolEnum::Http;
    QString FServer;
    QString FSubDomain;
    int FPort = 0;
};

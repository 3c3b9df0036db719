#pragma once

#include "Zo.JsonObject.Impl.h"
#include "Zo.RestClient.Config.Intf.h"
#include "Zo.RestClient.Enums.h"

#include <memory>

// The record of the configuration file: where the server is, and which certificates sign upgrades.
class TFrontendConfig : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TFrontendConfig)
    Q_PROPERTY(ZoRestClient::THttpProtocolEnum RestProtocol MEMBER FRestProtocol)
    Q_PROPERTY(QString RestServer MEMBER FRestServer)
    Q_PROPERTY(int RestPort MEMBER FRestPort)
    Q_PROPERTY(QString UpgradeCertificatesFile MEMBER FUpgradeCertificatesFile)

public:
    // A key missing from the file keeps the secure defaults: HTTPS and the protocol's default port.
    TFrontendConfig() = default;

    THttpProtocolEnum RestProtocol() const { return FRestProtocol; }
    void SetRestProtocol(THttpProtocolEnum AValue) { FRestProtocol = AValue; }
    const QString& RestServer() const { return FRestServer; }
    void SetRestServer(const QString& AValue) { FRestServer = AValue; }
    int RestPort() const { return FRestPort; }
    void SetRestPort(int AValue) { FRestPort = AValue; }
    // The PEM file of the certificates trusted to sign an upgrade installer; empty: those built in.
    const QString& UpgradeCertificatesFile() const { return FUpgradeCertificatesFile; }
    void SetUpgradeCertificatesFile(const QString& AValue) { FUpgradeCertificatesFile = AValue; }

    // A new client configuration with this protocol, server and port; the tenant is set by the login.
    std::shared_ptr<IRestClientConfig> ToRestClientConfig() const;

private:
    THttpProtocolEnum FRestProtocol = THttpProtocolEnum::Https;
    QString FRestServer = QStringLiteral(VW_DEFAULT_REST_SERVER);
    int FRestPort = 0;
    QString FUpgradeCertificatesFile;
};

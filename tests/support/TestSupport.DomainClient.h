#pragma once

#include "TestSupport.TestServer.h"
#include "Zo.Exception.h"
#include "Zo.Http.Request.h"
#include "Zo.Rest.Message.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.RestClient.h"

#include <memory>
#include <stdexcept>

// The client of the domain controller tests: one in-process test server, one tenant with a logged-in
// user, and the process-wide REST client pointed at it. The request hooks stand in for the program's:
// every status passes the request layer and 400 or more becomes ERestClientRequestException (readable
// error body) or ETestServerStatusException (anything else).
class ETestServerStatusException : public Exception
{
public:
    ETestServerStatusException(int AStatus, const QString& ABody)
        : Exception(QStringLiteral("Server response %1: %2").arg(AStatus).arg(ABody)), FStatus(AStatus)
    {}
    QString ClassName() const override { return QStringLiteral("ETestServerStatusException"); }
    int FStatus;
};

class TDomainClientFixture
{
public:
    static constexpr const char* Tenant = "acme";
    static constexpr const char* Login = "ana";

    // Starts the server and builds the REST client once per process; throws when either fails.
    void Start()
    {
        StartServer();
        FServer->AddUser(QLatin1String(Tenant), QLatin1String(Login), QStringLiteral("secret"),
                         QStringLiteral("ana@acme.example"));
        BuildClient(QLatin1String(Tenant), QLatin1String(Login));
    }

    // The same over the demo data of testserver/seed/demo.json, logged in to its tenant as ALogin.
    void StartDemo(const QString& ALogin = QStringLiteral("gerente"))
    {
        StartServer();
        FServer->SeedDemo();
        BuildClient(QStringLiteral("demo"), ALogin);
    }

    void Stop()
    {
        TRestClientContainerSingleton::ReleaseInstance();
        FServer.reset();
    }

    TTestServer& Server() { return *FServer; }
    QJsonObject Seed(const QString& AClass, const QByteArray& AJson)
    {
        return FServer->Seed(QLatin1String(Tenant), AClass, AJson);
    }
    QList<QJsonObject> Records(const QString& AClass) { return FServer->Records(QLatin1String(Tenant), AClass); }

private:
    void StartServer()
    {
        THttpRequest::GlobalInit();
        FServer = std::make_unique<TTestServer>();
        if (!FServer->Start())
            throw std::runtime_error("the test server did not start");
    }

    void BuildClient(const QString& ATenant, const QString& ALogin)
    {
        auto config = TRestClientBuilder::NewConfig();
        config->SetProtocol(THttpProtocolEnum::Http)
            ->SetServer(TTestServer::HostName())
            ->SetPort(FServer->Port())
            ->SetSubDomain(ATenant);
        TRestClientBuilder::Build(
            config, [](THttpRequest& ARequest) { ARequest.RaiseExceptionOn500(false); },
            [](THttpRequest&, THttpResponse& AResponse) {
                if (AResponse.StatusCode() < 400)
                    return;
                TRestMessage message;
                if (message.TryLoadFromString(AResponse.Content()))
                    throw ERestClientRequestException(message, AResponse.StatusCode());
                throw ETestServerStatusException(AResponse.StatusCode(), AResponse.Content());
            });
        TRestClient::SetAuthToken(FServer->IssueToken(ATenant, ALogin));
    }

    std::unique_ptr<TTestServer> FServer;
};

#pragma once

#include "Base.Relogin.DialogForm.h"
#include "Handlers.RequestHandler.h"
#include "TestSupport.TestServer.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QTest>

// The process-wide REST client pointed at an in-process test server, with the program's request hooks:
// protocol Http, server "localhost", the server's port, no tenant and no token until a login sets them.
inline void BuildRestClient(const TTestServer& AServer)
{
    TRestClientContainerSingleton::ReleaseInstance();
    auto config = TRestClientBuilder::NewConfig();
    config->SetProtocol(THttpProtocolEnum::Http)->SetServer(TTestServer::HostName())->SetPort(AServer.Port());
    TRestClientBuilder::Build(config, &TRequestHandler::OnBeforeExecute, &TRequestHandler::OnAfterExecute);
    TRestClient::SetUserAgent(QStringLiteral("VorlanWin"));
}

// Logs the REST client in as the user without a login request.
inline void SignIn(TTestServer& AServer, const QString& ATenant, const QString& ALogin)
{
    TRestClient::GetRestClientConfig()->SetSubDomain(ATenant);
    TRestClient::SetAuthToken(AServer.IssueToken(ATenant, ALogin));
    TBaseReloginDialogForm::SetSessionLogin(ALogin);
}

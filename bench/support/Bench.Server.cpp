/*
 * Prepares a test server with one user and points the process-wide REST client at it. Start must
 * succeed before Connect, which takes the server's port and a token for the user that Start added.
 */
#include "Bench.Server.h"

#include "TestServer.Http.h"
#include "Zo.Exception.h"
#include "Zo.Http.Request.h"
#include "Zo.RestClient.h"

#include <cstdio>

namespace BenchServer {

namespace {
const QString User = QStringLiteral("ana");
}

bool Start(TVorlanTestServer& AServer)
{
    if (!AServer.Start()) {
        std::fprintf(stderr, "the test server did not start\n");
        return false;
    }
    AServer.AddUser(Tenant, User, QStringLiteral("secret"), {}, {});
    return true;
}

void ThrowOnError(const THttpResponse& AResponse)
{
    if (AResponse.StatusCode() >= 400)
        throw Exception(QStringLiteral("status %1: %2").arg(AResponse.StatusCode()).arg(AResponse.Content()));
}

void Connect(TVorlanTestServer& AServer, TRequestCallbackOnAfterExecute AOnAfter)
{
    // A callback passed in replaces the status check instead of adding to it, so a caller that
    // still wants failures to throw must call ThrowOnError itself.
    if (!AOnAfter)
        AOnAfter = [](THttpRequest&, THttpResponse& AResponse) { ThrowOnError(AResponse); };
    auto config = TRestClientBuilder::NewConfig();
    config->SetProtocol(THttpProtocolEnum::Http)
        ->SetServer(QStringLiteral("localhost"))
        ->SetPort(AServer.Port())
        ->SetSubDomain(Tenant);
    TRestClientBuilder::Build(
        config, [](THttpRequest&) {}, std::move(AOnAfter));
    TRestClient::SetAuthToken(AServer.IssueToken(Tenant, User));
}

} // namespace BenchServer

#pragma once

#include "Zo.RestClient.Container.Intf.h"

#include <QString>

class THttpResponse;
class TVorlanTestServer;

// The benchmarks that go through the REST client to a test server of their own: one user ("ana") of the
// tenant "bench", and the program's client pointed at that server over plain HTTP with the user's token set.
namespace BenchServer {

inline const QString Tenant = QStringLiteral("bench");

// Starts the server and adds the user; false (said on stderr) when the server does not start.
[[nodiscard]] bool Start(TVorlanTestServer& AServer);
// An answer of 400 or more becomes an exception with its status and content: a benchmark whose requests
// fail has no figure to show.
void ThrowOnError(const THttpResponse& AResponse);
// Builds the process-wide REST client for the server and logs the user in. AOnAfter runs on every answer;
// without one, answers go through ThrowOnError.
void Connect(TVorlanTestServer& AServer, TRequestCallbackOnAfterExecute AOnAfter = {});

} // namespace BenchServer

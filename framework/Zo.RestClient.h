#pragma once

#include "Zo.Http.Request.h"
#include "Zo.Querying.Intf.h"
#include "Zo.RestClient.Config.Intf.h"
#include "Zo.RestClient.Container.Intf.h"

// The facade every server call starts from.
class TRestClient
{
public:
    // A new request preset with the client's defaults (and the query's parameters). Raises
    // "RestClientContainer container not initialized yet!" before start-up built the container.
    static THttpRequest New();
    static THttpRequest New(const std::shared_ptr<IQuerying>& AQuerying);
    // A preset request whose 401 is the answer itself (the login, the password recovery): a lapsed session
    // is not renewed for it (TRestSession).
    static THttpRequest NewForAuthentication();
    static std::shared_ptr<IRestClientConfig> GetRestClientConfig();
    // The bearer token of every later request.
    static void SetAuthToken(const QString& AToken);
    static void SetUserAgent(const QString& AUserAgent);
};

class TRestClientBuilder
{
public:
    static std::shared_ptr<IRestClientConfig> NewConfig();
    // Builds the process-wide container once (start-up); validates the configuration.
    static std::shared_ptr<IRestClientContainer> Build(const std::shared_ptr<IRestClientConfig>& AConfig,
                                                       TRequestCallbackOnBeforeExecute AOnBefore,
                                                       TRequestCallbackOnAfterExecute AOnAfter);
};

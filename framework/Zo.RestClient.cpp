/*
 * Forwards the facade's calls to the request factory, the configuration factory and the container
 * singleton, keeping no state of its own. Build has to run first: requests, setters and
 * GetRestClientConfig look the container up on every call and raise while there is none. NewConfig
 * works without it, since its result is what Build takes.
 */
#include "Zo.RestClient.h"

#include "Zo.RestClient.Config.Factory.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Request.Factory.h"

THttpRequest TRestClient::New() { return TRestClientRequestFactory::New(); }

THttpRequest TRestClient::NewForAuthentication() { return TRestClientRequestFactory::NewForAuthentication(); }

THttpRequest TRestClient::New(const std::shared_ptr<IQuerying>& AQuerying)
{
    return TRestClientRequestFactory::New(AQuerying);
}

std::shared_ptr<IRestClientConfig> TRestClient::GetRestClientConfig()
{
    return TRestClientContainerSingleton::GetInstance()->GetRestClientConfig();
}

// An empty token makes later requests go out without a bearer.
void TRestClient::SetAuthToken(const QString& AToken)
{
    TRestClientContainerSingleton::GetInstance()->SetAuthToken(AToken);
}

void TRestClient::SetUserAgent(const QString& AUserAgent)
{
    TRestClientContainerSingleton::GetInstance()->SetUserAgent(AUserAgent);
}

std::shared_ptr<IRestClientConfig> TRestClientBuilder::NewConfig() { return TRestClientConfigFactory::New(); }

// Calling it again while a container exists returns that one and ignores the arguments.
std::shared_ptr<IRestClientContainer> TRestClientBuilder::Build(const std::shared_ptr<IRestClientConfig>& AConfig,
                                                                TRequestCallbackOnBeforeExecute AOnBefore,
                                                                TRequestCallbackOnAfterExecute AOnAfter)
{
    return TRestClientContainerSingleton::CreateInstance(AConfig, std::move(AOnBefore), std::move(AOnAfter));
}

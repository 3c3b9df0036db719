/*
 * Copies the connection settings into a new client configuration; a port of 0 passes through
 * unchanged.
 */
#include "Frontend.Config.h"

#include "Zo.RestClient.h"

std::shared_ptr<IRestClientConfig> TFrontendConfig::ToRestClientConfig() const
{
    auto config = TRestClientBuilder::NewConfig();
    config->SetProtocol(FRestProtocol);
    config->SetServer(FRestServer);
    config->SetPort(FRestPort);
    return config;
}

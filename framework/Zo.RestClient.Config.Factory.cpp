/*
 * Creates the configuration and returns it as its interface.
 */
#include "Zo.RestClient.Config.Factory.h"

#include "Zo.RestClient.Config.Impl.h"

std::shared_ptr<IRestClientConfig> TRestClientConfigFactory::New() { return std::make_shared<TRestClientConfig>(); }

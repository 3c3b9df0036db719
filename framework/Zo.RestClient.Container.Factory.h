#pragma once

#include "Zo.RestClient.Container.Intf.h"

class TRestClientContainerFactory
{
public:
    // Validates the configuration (ERestClientInvalidConfigException: "Rest client error: ..."), then
    // creates the container with empty token, user agent and accept-language.
    static std::shared_ptr<IRestClientContainer> New(const std::shared_ptr<IRestClientConfig>& AConfig,
                                                     TRequestCallbackOnBeforeExecute AOnBefore,
                                                     TRequestCallbackOnAfterExecute AOnAfter);
    static void Validate(const std::shared_ptr<IRestClientConfig>& AConfig);
};

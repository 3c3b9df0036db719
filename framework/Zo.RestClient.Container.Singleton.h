#pragma once

#include "Zo.RestClient.Container.Intf.h"

// The one container of the process, built by start-up.
class TRestClientContainerSingleton
{
public:
    // Creates the container only when none exists; returns the current one in any case.
    static std::shared_ptr<IRestClientContainer> CreateInstance(const std::shared_ptr<IRestClientConfig>& AConfig,
                                                                TRequestCallbackOnBeforeExecute AOnBefore,
                                                                TRequestCallbackOnAfterExecute AOnAfter);
    static void ReleaseInstance();
    static bool Instantiated();
    // Raises "RestClientContainer container not initialized yet!" when there is none.
    static std::shared_ptr<IRestClientContainer> GetInstance();
};

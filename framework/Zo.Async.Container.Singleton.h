#pragma once

#include "Zo.Async.Container.Intf.h"

#include <memory>

// The one container of the process, built by start-up.
class TAsyncContainerSingleton
{
public:
    // Creates the container only when none exists; returns the current one in any case.
    static std::shared_ptr<IAsyncContainer> CreateInstance(TAsyncExceptionHandleProc AOnExceptionHandle);
    static void ReleaseInstance();
    static bool Instantiated();
    // Raises "Async container not initialized yet!" when there is none.
    static std::shared_ptr<IAsyncContainer> GetInstance();
};

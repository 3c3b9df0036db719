/*
 * Holds the one async container behind a mutex that each function takes before touching the
 * pointer. CreateInstance has to run before GetInstance. Callers share ownership, so a container
 * still in use outlives ReleaseInstance.
 */
#include "Zo.Async.Container.Singleton.h"

#include "Zo.Async.Container.Factory.h"

#include <mutex>
#include "Zo.Exception.h"

namespace {
std::mutex GMutex;
std::shared_ptr<IAsyncContainer> GInstance;
} // namespace

std::shared_ptr<IAsyncContainer> TAsyncContainerSingleton::CreateInstance(TAsyncExceptionHandleProc AOnExceptionHandle)
{
    std::lock_guard lock(GMutex);
    // A handler passed while a container exists is dropped.
    if (!GInstance)
        GInstance = TAsyncContainerFactory::New(std::move(AOnExceptionHandle));
    return GInstance;
}

void TAsyncContainerSingleton::ReleaseInstance()
{
    // Declared before the lock and so destroyed after it: the container is never freed with the
    // mutex held.
    std::shared_ptr<IAsyncContainer> released;
    std::lock_guard lock(GMutex);
    released.swap(GInstance);
}

bool TAsyncContainerSingleton::Instantiated()
{
    std::lock_guard lock(GMutex);
    return GInstance != nullptr;
}

std::shared_ptr<IAsyncContainer> TAsyncContainerSingleton::GetInstance()
{
    std::lock_guard lock(GMutex);
    if (!GInstance)
        throw Exception(QStringLiteral("Async container not initialized yet!"));
    return GInstance;
}

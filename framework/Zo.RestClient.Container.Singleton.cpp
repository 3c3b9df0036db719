/*
 * Keeps the single container in a file-level shared pointer guarded by one mutex. Creation,
 * release and lookup take that lock, so concurrent first calls build one container. Callers get
 * shared ownership: after a release, the container lives on while someone still holds it.
 */
#include "Zo.RestClient.Container.Singleton.h"

#include "Zo.Exception.h"
#include "Zo.RestClient.Container.Factory.h"

#include <mutex>

namespace {
std::mutex GMutex;
std::shared_ptr<IRestClientContainer> GInstance;
} // namespace

std::shared_ptr<IRestClientContainer>
TRestClientContainerSingleton::CreateInstance(const std::shared_ptr<IRestClientConfig>& AConfig,
                                              TRequestCallbackOnBeforeExecute AOnBefore,
                                              TRequestCallbackOnAfterExecute AOnAfter)
{
    std::lock_guard lock(GMutex);
    // If the factory throws, GInstance stays empty and a later call can try again.
    if (!GInstance)
        GInstance = TRestClientContainerFactory::New(AConfig, std::move(AOnBefore), std::move(AOnAfter));
    return GInstance;
}

void TRestClientContainerSingleton::ReleaseInstance()
{
    // Declared before the lock, so it is destroyed after the unlock: a container dying here runs
    // its destructor outside the mutex.
    std::shared_ptr<IRestClientContainer> released;
    std::lock_guard lock(GMutex);
    released.swap(GInstance);
}

bool TRestClientContainerSingleton::Instantiated()
{
    std::lock_guard lock(GMutex);
    return GInstance != nullptr;
}

std::shared_ptr<IRestClientContainer> TRestClientContainerSingleton::GetInstance()
{
    std::lock_guard lock(GMutex);
    if (!GInstance)
        throw Exception(QStringLiteral("RestClientContainer container not initialized yet!"));
    return GInstance;
}

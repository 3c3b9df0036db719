/*
 * Builds the dialogs' settings object and keeps one shared instance for the process.
 * CreateInstance has to run before GetInstance, which throws otherwise; Instantiated tests for it
 * without throwing.
 */
#include "Zo.Dialogs.Container.Impl.h"

#include "Zo.Exception.h"

namespace {

std::shared_ptr<IDialogsContainer>& Instance()
{
    static std::shared_ptr<IDialogsContainer> instance;
    return instance;
}

} // namespace

std::shared_ptr<IDialogsContainer> TDialogsContainerFactory::New(const TDialogsConfig& AConfig,
                                                                 TDialogsExceptionProc AOnExceptionHandle)
{
    return std::make_shared<TDialogsContainer>(AConfig, std::move(AOnExceptionHandle));
}

std::shared_ptr<IDialogsContainer> TDialogsContainerSingleton::CreateInstance(const TDialogsConfig& AConfig,
                                                                              TDialogsExceptionProc AOnExceptionHandle)
{
    // The first call wins: a later one gets the existing container and its arguments are ignored
    // until ReleaseInstance.
    if (!Instance())
        Instance() = TDialogsContainerFactory::New(AConfig, std::move(AOnExceptionHandle));
    return Instance();
}

// Drops only this reference; a caller still holding the pointer keeps its container alive.
void TDialogsContainerSingleton::ReleaseInstance() { Instance().reset(); }

bool TDialogsContainerSingleton::Instantiated() { return static_cast<bool>(Instance()); }

std::shared_ptr<IDialogsContainer> TDialogsContainerSingleton::GetInstance()
{
    if (!Instance())
        throw Exception(QStringLiteral("Dialogs container not initialized yet!"));
    return Instance();
}

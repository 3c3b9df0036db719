/*
 * Owns the process's shared skin container and controls its lifetime. CreateInstance must come
 * before GetInstance, and after ReleaseInstance a new container can be made with other defaults.
 */
#include "Zo.Skin.Container.Singleton.h"

#include "Zo.Exception.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.Container.Factory.h"

namespace {

std::shared_ptr<ISkinContainer>& Instance()
{
    static std::shared_ptr<ISkinContainer> instance;
    return instance;
}

} // namespace

std::shared_ptr<ISkinContainer> TSkinContainerSingleton::CreateInstance(TSkinNameEnum ADefaultSkin,
                                                                        TSkinPaletteEnum ADefaultPalette)
{
    // The container notifies listeners while it is being constructed, before this assignment, so
    // Instantiated is still false during those calls.
    if (!Instance())
        Instance() = TSkinContainerFactory::New(ADefaultSkin, ADefaultPalette);
    return Instance();
}

void TSkinContainerSingleton::ReleaseInstance()
{
    // Drops only this reference; callers that still hold the pointer keep the container alive.
    Instance().reset();
    // Without a skin there is no colour data (the table is not touched at process exit).
    TSkinColorTable::Clear();
}

bool TSkinContainerSingleton::Instantiated() { return static_cast<bool>(Instance()); }

// Callers that can do without a skin should ask Instantiated first.
std::shared_ptr<ISkinContainer> TSkinContainerSingleton::GetInstance()
{
    if (!Instance())
        throw Exception(QStringLiteral("Skin container not initialized yet!"));
    return Instance();
}

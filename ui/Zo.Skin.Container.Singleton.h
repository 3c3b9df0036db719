#pragma once

#include "Zo.Skin.Container.Intf.h"

#include <memory>

// The one skin container of the process, built by start-up (UI thread).
class TSkinContainerSingleton
{
public:
    // Makes the container the first time; later calls return it and ignore their arguments.
    static std::shared_ptr<ISkinContainer> CreateInstance(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette);
    static void ReleaseInstance();
    static bool Instantiated();
    // Raises "Skin container not initialized yet!" when there is none.
    static std::shared_ptr<ISkinContainer> GetInstance();
};

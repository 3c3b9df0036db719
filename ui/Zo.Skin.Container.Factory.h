/*
 * Lets callers obtain a skin container without including its concrete class.
 */
#pragma once

#include "Zo.Skin.Container.Intf.h"

#include <memory>

class TSkinContainerFactory
{
public:
    static std::shared_ptr<ISkinContainer> New(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette);
};

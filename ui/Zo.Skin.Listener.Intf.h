#pragma once

#include "Zo.Skin.Enums.h"

// Told when the skin or the palette changes (window bases, frames and data modules).
class ISkinListener
{
public:
    virtual ~ISkinListener() = default;
    virtual void SkinChanged(TSkinNameEnum ASkin) = 0;
    virtual void PaletteChanged(TSkinPaletteEnum APalette) = 0;
};

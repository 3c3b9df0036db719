#pragma once

#include "Zo.Skin.Enums.h"

// The process-wide skin: current skin, palette and touch mode.
class ISkinContainer
{
public:
    virtual ~ISkinContainer() = default;
    virtual bool GetTouchMode() const = 0;
    virtual TSkinNameEnum GetCurrentSkin() const = 0;
    virtual TSkinPaletteEnum GetCurrentPallete() const = 0;
    virtual void SetTouchMode(bool AValue) = 0;
    // A different skin is applied, then the skin listeners and the palette listeners (with the
    // unchanged palette) are told; the current skin again changes nothing and tells nobody.
    virtual void SetCurrentSkin(TSkinNameEnum AValue) = 0;
    // A different palette is applied and the palette listeners are told.
    virtual void SetCurrentPallete(TSkinPaletteEnum AValue) = 0;
};

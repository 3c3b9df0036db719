#pragma once

#include "Zo.Skin.Container.Intf.h"

#include <QString>

// Holds the skin and palette by their engine names (as the skin engine would) and applies their colour
// table to the application.
class TSkinContainer : public ISkinContainer
{
public:
    TSkinContainer(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette);
    ~TSkinContainer() override;

    bool GetTouchMode() const override { return FTouchMode; }
    TSkinNameEnum GetCurrentSkin() const override;
    TSkinPaletteEnum GetCurrentPallete() const override;
    void SetTouchMode(bool AValue) override { FTouchMode = AValue; }
    void SetCurrentSkin(TSkinNameEnum AValue) override;
    void SetCurrentPallete(TSkinPaletteEnum AValue) override;

private:
    QString FSkinName;
    QString FPaletteName;
    bool FTouchMode = false;
};

#pragma once

// The skin facade the rest of the program uses. Every function but AddListener and RemoveListener
// raises "Skin container not initialized yet!" before start-up built the container.
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.Consts.h"
#include "Zo.Skin.Container.Singleton.h"
#include "Zo.Skin.Enums.h"
#include "Zo.Skin.Listener.Intf.h"
#include "Zo.Skin.Observer.h"

class TSkinBuilder
{
public:
    static std::shared_ptr<ISkinContainer> Build(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette);
};

class TSkin
{
public:
    TSkin() = delete;

    static TSkinNameEnum GetCurrentSkin();
    static void SetCurrentSkin(TSkinNameEnum ASkin);
    // The skin of a title as the user profile stores it ("Dark", else White).
    static void SetCurrentSkin(const QString& ASkin);
    static void SetDefaultSkin();
    static void SetTouchMode(bool AActive);
    static void AddListener(ISkinListener* AListener);
    static void RemoveListener(ISkinListener* AListener);
};

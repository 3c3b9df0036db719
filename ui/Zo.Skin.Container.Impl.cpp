/*
 * Keeps the current skin and palette as names and carries each change through to the colours and
 * the listeners. A setter stores the name, reloads the colour table and then notifies, in that
 * order.
 */
#include "Zo.Skin.Container.Impl.h"

#include "Zo.Functions.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.Observer.h"

// Both names start empty, so even White and Default count as changes. The table is therefore
// loaded twice, and listeners already registered hear of the palette twice.
TSkinContainer::TSkinContainer(TSkinNameEnum ADefaultSkin, TSkinPaletteEnum ADefaultPalette)
{
    SetCurrentSkin(ADefaultSkin);
    SetCurrentPallete(ADefaultPalette);
}

TSkinContainer::~TSkinContainer() = default;

TSkinNameEnum TSkinContainer::GetCurrentSkin() const { return TSkinNameEnumHelper::FromSkinName(FSkinName); }

TSkinPaletteEnum TSkinContainer::GetCurrentPallete() const
{
    return TSkinPaletteEnumHelper::FromPaletteName(FPaletteName);
}

void TSkinContainer::SetCurrentSkin(TSkinNameEnum AValue)
{
    const QString name = TSkinNameEnumHelper::ToSkinName(AValue);
    if (SameTextTrim(FSkinName, name))
        return;
    // Stored before Load, because GetCurrentSkin reads it back; listeners come last so that they
    // find the new colours.
    FSkinName = name;
    TSkinColorTable::Load(GetCurrentSkin(), GetCurrentPallete());
    TSkinObserver::NotifyListeners(AValue);
    TSkinObserver::NotifyListeners(GetCurrentPallete());
}

void TSkinContainer::SetCurrentPallete(TSkinPaletteEnum AValue)
{
    const QString name = TSkinPaletteEnumHelper::ToPaletteName(AValue);
    if (SameTextTrim(FPaletteName, name))
        return;
    FPaletteName = name;
    TSkinColorTable::Load(GetCurrentSkin(), GetCurrentPallete());
    TSkinObserver::NotifyListeners(AValue);
}

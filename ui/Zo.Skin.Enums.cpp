/*
 * Converts skins and palettes to and from their texts. Unknown input never fails: it falls back to
 * White or Default, and a name written by one direction is read back as the same value by the
 * other.
 */
#include "Zo.Skin.Enums.h"

#include "Zo.Functions.h"
#include "Zo.Skin.Consts.h"

// Any value other than Dark, even one outside the enum, gives the White name.
QString TSkinNameEnumHelper::ToSkinName(TSkinNameEnum AValue)
{
    return AValue == TSkinNameEnum::Dark ? TSkinConsts::DarkSkinName() : TSkinConsts::WhiteSkinName();
}

QString TSkinNameEnumHelper::ToSkinTitle(TSkinNameEnum AValue)
{
    return AValue == TSkinNameEnum::Dark ? TSkinConsts::DarkSkinTitle() : TSkinConsts::WhiteSkinTitle();
}

// A container whose name is still empty therefore reports White.
TSkinNameEnum TSkinNameEnumHelper::FromSkinName(const QString& AText)
{
    return SameTextTrim(AText, TSkinConsts::DarkSkinName()) ? TSkinNameEnum::Dark : TSkinNameEnum::White;
}

TSkinNameEnum TSkinNameEnumHelper::FromSkinTitle(const QString& AText)
{
    return SameTextTrim(AText, TSkinConsts::DarkSkinTitle()) ? TSkinNameEnum::Dark : TSkinNameEnum::White;
}

// Default has no row in the table, since its name reaches the fallback like any unknown text. "
// fire brick " gives FireBrick, while an empty text gives Default.
TSkinPaletteEnum TSkinPaletteEnumHelper::FromPaletteName(const QString& AText)
{
    const struct
    {
        QString Name;
        TSkinPaletteEnum Value;
    } names[] = {
        {TSkinConsts::AmberPaletteName(), TSkinPaletteEnum::Amber},
        {TSkinConsts::FireBrickPaletteName(), TSkinPaletteEnum::FireBrick},
        {TSkinConsts::ForestPaletteName(), TSkinPaletteEnum::Forest},
        {TSkinConsts::PinePaletteName(), TSkinPaletteEnum::Pine},
        {TSkinConsts::PlumPaletteName(), TSkinPaletteEnum::Plum},
        {TSkinConsts::YalePaletteName(), TSkinPaletteEnum::Yale},
    };
    for (const auto& entry : names) {
        if (SameTextTrim(AText, entry.Name))
            return entry.Value;
    }
    return TSkinPaletteEnum::Default;
}

QString TSkinPaletteEnumHelper::ToPaletteName(TSkinPaletteEnum AValue)
{
    switch (AValue) {
    case TSkinPaletteEnum::Amber:
        return TSkinConsts::AmberPaletteName();
    case TSkinPaletteEnum::FireBrick:
        return TSkinConsts::FireBrickPaletteName();
    case TSkinPaletteEnum::Forest:
        return TSkinConsts::ForestPaletteName();
    case TSkinPaletteEnum::Pine:
        return TSkinConsts::PinePaletteName();
    case TSkinPaletteEnum::Plum:
        return TSkinConsts::PlumPaletteName();
    case TSkinPaletteEnum::Yale:
        return TSkinConsts::YalePaletteName();
    // Covers Default and values outside the enum, so a name is returned in every case.
    default:
        return TSkinConsts::DefaultPaletteName();
    }
}

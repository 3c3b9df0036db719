#pragma once

#include <QString>

enum class TSkinNameEnum { White = 0, Dark = 1 };

enum class TSkinPaletteEnum { Default = 0, Amber = 1, FireBrick = 2, Forest = 3, Pine = 4, Plum = 5, Yale = 6 };

// Conversions between the skins and their texts; comparisons are trimmed and without regard to case.
class TSkinNameEnumHelper
{
public:
    TSkinNameEnumHelper() = delete;
    // The skin's engine name ("Office2019Black" for Dark, else "Office2019White").
    static QString ToSkinName(TSkinNameEnum AValue);
    // The title the user profile stores ("Dark" or "White").
    static QString ToSkinTitle(TSkinNameEnum AValue);
    static TSkinNameEnum FromSkinName(const QString& AText);
    // "Dark" gives Dark; any other text, empty included, White.
    static TSkinNameEnum FromSkinTitle(const QString& AText);
};

class TSkinPaletteEnumHelper
{
public:
    TSkinPaletteEnumHelper() = delete;
    // The first of Amber, Fire Brick, Forest, Pine, Plum and Yale whose name matches; else Default.
    static TSkinPaletteEnum FromPaletteName(const QString& AText);
    static QString ToPaletteName(TSkinPaletteEnum AValue);
};

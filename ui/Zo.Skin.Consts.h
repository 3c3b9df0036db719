/*
 * Holds the fixed texts of the skins and palettes and the colour that marks a failed lookup. The
 * enum helpers both write and compare these names, so a text changed here changes both directions
 * of the conversion.
 */
#pragma once

#include <QColor>
#include <QString>

class TSkinConsts
{
public:
    TSkinConsts() = delete;

    // Answered for any colour the active skin does not have (pure green).
    static QColor UnknownColor() { return QColor(0x00, 0xFF, 0x00); }
    // Engine names identify a skin inside the container; the titles below are separate texts with
    // their own conversions.
    static QString WhiteSkinName() { return QStringLiteral("Office2019White"); }
    static QString DarkSkinName() { return QStringLiteral("Office2019Black"); }
    static QString WhiteSkinTitle() { return QStringLiteral("White"); }
    static QString DarkSkinTitle() { return QStringLiteral("Dark"); }
    static QString DefaultPaletteName() { return QStringLiteral("Default"); }
    static QString AmberPaletteName() { return QStringLiteral("Amber"); }
    // The space belongs to the name: "FireBrick" does not match it and would be read as Default.
    static QString FireBrickPaletteName() { return QStringLiteral("Fire Brick"); }
    static QString ForestPaletteName() { return QStringLiteral("Forest"); }
    static QString PinePaletteName() { return QStringLiteral("Pine"); }
    static QString PlumPaletteName() { return QStringLiteral("Plum"); }
    static QString YalePaletteName() { return QStringLiteral("Yale"); }
};

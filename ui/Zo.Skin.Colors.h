#pragma once

#include "Zo.Skin.Enums.h"

#include <QColor>
#include <QString>

// The colours of the active skin by name, for windows that paint things of their own. Without a skin
// (before the skin container is built) every getter answers TSkinConsts::UnknownColor.
class TSkinColors
{
public:
    TSkinColors() = delete;

    static QColor GetColorByName(const QString& AColorName);
    static QColor GetColorByProperty(const QString& AGroupName, const QString& APropName);
    static QColor GetColorByElement(const QString& AGroupName, const QString& AElementName);
    // Changes a colour of the active skin and re-applies the skin; nothing happens without a skin or
    // when the skin has no colour of that name.
    static void SetColorByName(const QString& AColorName, const QColor& ANewColor);

    static QColor GetHamburgerMenuBackgroundColor();
    static QColor GetGroupPanelBorderColor();
    static QColor GetGroupPanelHighlightBorderColor();
    static QColor GetContentColor();
    static QColor GetContentTextColor();
    static QColor GetLayoutControlColor();
    static QColor GetSelectionColor();
    static QColor GetHeaderBackgroundColor();
    // The highlight border colour of the skin (it has no text colour for disabled texts).
    static QColor GetDisabledTextColor();
    static QColor GetInactiveColor();
    static QColor GetGridLikeControlContentEvenColor();
    static QColor GetSpreadSheetSelectionColor();

    // Six upper-case hexadecimal digits: red, green, blue.
    static QString ColorToHex(const QColor& AColor);
};

// The colour data of the active skin, loaded by the skin container and applied to the application
// (Fusion style, its QPalette and a small style sheet).
class TSkinColorTable
{
public:
    TSkinColorTable() = delete;

    static void Load(TSkinNameEnum ASkin, TSkinPaletteEnum APalette);
    static void Clear();
    static bool HasData();
    // The accent colour of a palette under a skin.
    static QColor AccentColor(TSkinNameEnum ASkin, TSkinPaletteEnum APalette);
    // Applies the current table to the application (nothing without a QApplication or without data).
    static void Apply();
};

// Fixed material colours for the status colours of the monitoring windows. There are no shades 400 and
// 500; the shades 300 of red, green and orange equal their shades 200 and gray 200 equals gray 100.
class TSkinMaterialColors
{
public:
    TSkinMaterialColors() = delete;

    static QColor Red50() { return QColor(0xFFEBEE); }
    static QColor Red100() { return QColor(0xFFCDD2); }
    static QColor Red200() { return QColor(0xEF9A9A); }
    static QColor Red300() { return QColor(0xEF9A9A); }
    static QColor Red600() { return QColor(0xE53935); }
    static QColor Red700() { return QColor(0xAB2A27); }
    static QColor Red800() { return QColor(0xC62828); }
    static QColor Red900() { return QColor(0xB71C1C); }

    static QColor Green50() { return QColor(0xE8F5E9); }
    static QColor Green100() { return QColor(0xC8E6C9); }
    static QColor Green200() { return QColor(0xA5D6A7); }
    static QColor Green300() { return QColor(0xA5D6A7); }
    static QColor Green600() { return QColor(0x43A047); }
    static QColor Green700() { return QColor(0x327835); }
    static QColor Green800() { return QColor(0x2E7D32); }
    static QColor Green900() { return QColor(0x1B5E20); }

    static QColor Orange50() { return QColor(0xFFF3E0); }
    static QColor Orange100() { return QColor(0xFFE0B2); }
    static QColor Orange200() { return QColor(0xFFCC80); }
    static QColor Orange300() { return QColor(0xFFCC80); }
    static QColor Orange600() { return QColor(0xFB8C00); }
    static QColor Orange700() { return QColor(0xF57C00); }
    static QColor Orange800() { return QColor(0xEF6C00); }
    static QColor Orange900() { return QColor(0xE65100); }

    static QColor Yellow50() { return QColor(0xFFFDE7); }
    static QColor Yellow100() { return QColor(0xFFF9C4); }
    static QColor Yellow200() { return QColor(0xFFF59D); }
    static QColor Yellow300() { return QColor(0xFFF176); }
    static QColor Yellow600() { return QColor(0xFFB300); }
    static QColor Yellow700() { return QColor(0xBF8600); }
    static QColor Yellow800() { return QColor(0xF9A825); }
    static QColor Yellow900() { return QColor(0xFF6F00); }

    static QColor Blue50() { return QColor(0xE3F2FD); }
    static QColor Blue100() { return QColor(0xBBDEFB); }
    static QColor Blue200() { return QColor(0x90CAF9); }
    static QColor Blue300() { return QColor(0x64B5F6); }
    static QColor Blue600() { return QColor(0x1E88E5); }
    static QColor Blue700() { return QColor(0x1976D2); }
    static QColor Blue800() { return QColor(0x1565C0); }
    static QColor Blue900() { return QColor(0x0D47A1); }

    static QColor Gray50() { return QColor(0xFAFAFA); }
    static QColor Gray100() { return QColor(0xF5F5F5); }
    static QColor Gray200() { return QColor(0xF5F5F5); }
    static QColor Gray300() { return QColor(0xE0E0E0); }
    static QColor Gray600() { return QColor(0x757575); }
    static QColor Gray700() { return QColor(0x575757); }
    static QColor Gray800() { return QColor(0x424242); }
    static QColor Gray900() { return QColor(0x212121); }
};

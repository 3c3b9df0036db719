/*
 * Builds a colour table for one skin and palette pair, answers colour lookups from it and turns it
 * into the application's QPalette. Load replaces the whole table and then calls Apply; the getters
 * and Apply read that same table, and SetColorByName edits one entry before applying again. The
 * table is a single process-wide value without a lock, and it is empty until Load runs and again
 * after Clear. Lookups test for that empty state first and answer the unknown colour.
 */
#include "Zo.Skin.Colors.h"

#include "Zo.Skin.Consts.h"
#include "Zo.Skin.Style.h"

#include <QApplication>
#include <QHash>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Colors holds the flat names that Apply and SetColorByName use; the two grouped maps are reached
// only through their own getters, so SetColorByName cannot change them.
struct TSkinData
{
    QHash<QString, QColor> Colors;                     // by lower-case name
    QHash<QString, QHash<QString, QColor>> Properties; // group -> property, lower case
    QHash<QString, QHash<QString, QColor>> Elements;   // group -> element, lower case
};

// Returned by reference so that Load can assign it and Clear can empty it; an empty optional means
// that no skin is loaded.
std::optional<TSkinData>& Data()
{
    static std::optional<TSkinData> data;
    return data;
}

// Names pass through here both when stored and when looked up, so " contentcolor " finds
// "ContentColor".
QString Key(const QString& AName) { return AName.trimmed().toLower(); }

// Both branches must set the same names: one set in a single branch would come back as the unknown
// colour under the other skin.
TSkinData BuildData(TSkinNameEnum ASkin, TSkinPaletteEnum APalette)
{
    const QColor accent = TSkinColorTable::AccentColor(ASkin, APalette);
    TSkinData data;
    auto set = [&data](const char* AName, const QColor& AColor) {
        data.Colors.insert(Key(QLatin1String(AName)), AColor);
    };
    // QColor made from a plain RGB number is opaque, so these values need no alpha part.
    if (ASkin == TSkinNameEnum::Dark) {
        set("ContainerBorderColor", QColor(0x505050));
        set("ContainerHighlightBorderColor", QColor(0x8A8A8A));
        set("ContentColor", QColor(0x262626));
        set("ContentTextColor", QColor(0xF0F0F0));
        set("LayoutControlColor", QColor(0x323232));
        set("HeaderBackgroundColor", QColor(0x3A3A3A));
        set("InactiveColor", QColor(0x4A4A4A));
        set("GridLikeControlContentEvenColor", QColor(0x2D2D2D));
        set("WindowColor", QColor(0x323232));
        set("ButtonColor", QColor(0x3C3C3C));
        data.Elements[Key(QStringLiteral("HamburgerMenu"))].insert(Key(QStringLiteral("Background")), QColor(0x1F1F1F));
        data.Properties[Key(QStringLiteral("HamburgerMenu"))].insert(Key(QStringLiteral("TextColor")),
                                                                     QColor(0xF0F0F0));
    } else {
        set("ContainerBorderColor", QColor(0xC6C6C6));
        set("ContainerHighlightBorderColor", QColor(0x8F8F8F));
        set("ContentColor", QColor(0xFFFFFF));
        set("ContentTextColor", QColor(0x262626));
        set("LayoutControlColor", QColor(0xF3F3F3));
        set("HeaderBackgroundColor", QColor(0xF3F3F3));
        set("InactiveColor", QColor(0xE1E1E1));
        set("GridLikeControlContentEvenColor", QColor(0xF7F7F7));
        set("WindowColor", QColor(0xF3F3F3));
        set("ButtonColor", QColor(0xFDFDFD));
        // The light skin stores its own copy of the accent here, so a later SetColorByName on
        // "AccentColor" leaves the menu background as it was.
        data.Elements[Key(QStringLiteral("HamburgerMenu"))].insert(Key(QStringLiteral("Background")), accent);
        data.Properties[Key(QStringLiteral("HamburgerMenu"))].insert(Key(QStringLiteral("TextColor")),
                                                                     QColor(0xFFFFFF));
    }
    set("SelectionColor", accent);
    set("SpreadSheetSelectionColor", accent);
    set("AccentColor", accent);
    return data;
}

QColor ColorOr(const QString& AName)
{
    // Dereferencing an empty optional is undefined, so this test has to come before the lookup.
    if (!Data())
        return TSkinConsts::UnknownColor();
    return Data()->Colors.value(Key(AName), TSkinConsts::UnknownColor());
}

} // namespace

QColor TSkinColors::GetColorByName(const QString& AColorName) { return ColorOr(AColorName); }

QColor TSkinColors::GetColorByProperty(const QString& AGroupName, const QString& APropName)
{
    if (!Data())
        return TSkinConsts::UnknownColor();
    // constFind leaves the table as it is, where operator[] would add an empty group for each
    // unknown name asked for.
    const auto group = Data()->Properties.constFind(Key(AGroupName));
    if (group == Data()->Properties.constEnd())
        return TSkinConsts::UnknownColor();
    return group->value(Key(APropName), TSkinConsts::UnknownColor());
}

QColor TSkinColors::GetColorByElement(const QString& AGroupName, const QString& AElementName)
{
    if (!Data())
        return TSkinConsts::UnknownColor();
    const auto group = Data()->Elements.constFind(Key(AGroupName));
    if (group == Data()->Elements.constEnd())
        return TSkinConsts::UnknownColor();
    return group->value(Key(AElementName), TSkinConsts::UnknownColor());
}

void TSkinColors::SetColorByName(const QString& AColorName, const QColor& ANewColor)
{
    if (!Data())
        return;
    // Only existing names can be changed; a misspelt one is ignored instead of adding an entry
    // that nothing reads.
    const auto found = Data()->Colors.find(Key(AColorName));
    if (found == Data()->Colors.end())
        return;
    *found = ANewColor;
    // Brings the new colour into the application palette. Skin listeners are not told, and the
    // change lasts until the next Load, which builds the table afresh.
    TSkinColorTable::Apply();
}

QColor TSkinColors::GetHamburgerMenuBackgroundColor()
{
    return GetColorByElement(QStringLiteral("HamburgerMenu"), QStringLiteral("Background"));
}

QColor TSkinColors::GetGroupPanelBorderColor() { return GetColorByName(QStringLiteral("ContainerBorderColor")); }

QColor TSkinColors::GetGroupPanelHighlightBorderColor()
{
    return GetColorByName(QStringLiteral("ContainerHighlightBorderColor"));
}

QColor TSkinColors::GetContentColor() { return GetColorByName(QStringLiteral("ContentColor")); }

QColor TSkinColors::GetContentTextColor() { return GetColorByName(QStringLiteral("ContentTextColor")); }

QColor TSkinColors::GetLayoutControlColor() { return GetColorByName(QStringLiteral("LayoutControlColor")); }

QColor TSkinColors::GetSelectionColor() { return GetColorByName(QStringLiteral("SelectionColor")); }

QColor TSkinColors::GetHeaderBackgroundColor() { return GetColorByName(QStringLiteral("HeaderBackgroundColor")); }

QColor TSkinColors::GetDisabledTextColor() { return GetColorByName(QStringLiteral("ContainerHighlightBorderColor")); }

QColor TSkinColors::GetInactiveColor() { return GetColorByName(QStringLiteral("InactiveColor")); }

QColor TSkinColors::GetGridLikeControlContentEvenColor()
{
    return GetColorByName(QStringLiteral("GridLikeControlContentEvenColor"));
}

QColor TSkinColors::GetSpreadSheetSelectionColor()
{
    return GetColorByName(QStringLiteral("SpreadSheetSelectionColor"));
}

// Each channel is padded to two digits, so QColor(0x0F4D92) gives "0F4D92" and not "F4D92". Alpha
// is dropped and no leading # is added.
QString TSkinColors::ColorToHex(const QColor& AColor)
{
    return QStringLiteral("%1%2%3")
        .arg(AColor.red(), 2, 16, QLatin1Char('0'))
        .arg(AColor.green(), 2, 16, QLatin1Char('0'))
        .arg(AColor.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor TSkinColorTable::AccentColor(TSkinNameEnum ASkin, TSkinPaletteEnum APalette)
{
    QColor accent;
    switch (APalette) {
    case TSkinPaletteEnum::Amber:
        accent = QColor(0xC77700);
        break;
    case TSkinPaletteEnum::FireBrick:
        accent = QColor(0xB22222);
        break;
    case TSkinPaletteEnum::Forest:
        accent = QColor(0x2E7D32);
        break;
    case TSkinPaletteEnum::Pine:
        accent = QColor(0x01796F);
        break;
    case TSkinPaletteEnum::Plum:
        accent = QColor(0x8E4585);
        break;
    case TSkinPaletteEnum::Yale:
        accent = QColor(0x0F4D92);
        break;
    // Takes the Default palette and any value without a case of its own.
    default:
        accent = QColor(0x2B579A);
        break;
    }
    // Dark backgrounds need a brighter accent: lighter(135) multiplies the HSV value by 1.35, so
    // the default accent goes from 154 to about 208. Amber would go from 199 to about 268, past
    // the limit of 255, so Qt caps the value and lowers the saturation instead.
    return ASkin == TSkinNameEnum::Dark ? accent.lighter(135) : accent;
}

void TSkinColorTable::Load(TSkinNameEnum ASkin, TSkinPaletteEnum APalette)
{
    Data() = BuildData(ASkin, APalette);
    Apply();
}

// Empties the table only; the application keeps the palette and style it was last given.
void TSkinColorTable::Clear() { Data().reset(); }

bool TSkinColorTable::HasData() { return Data().has_value(); }

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The channels are made
// linear before weighting, because sRGB values are not proportional to light.
double Luminance(const QColor& AColor)
{
    const auto channel = [](double AValue) {
        return AValue <= 0.03928 ? AValue / 12.92 : std::pow((AValue + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(AColor.redF()) + 0.7152 * channel(AColor.greenF()) + 0.0722 * channel(AColor.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. The result runs
// from 1 for equal colours to 21 for black on white.
double ContrastRatio(const QColor& AOne, const QColor& AOther)
{
    const double one = Luminance(AOne);
    const double other = Luminance(AOther);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// AColor, lightened on a dark background or darkened on a light one until it reads as text on it.
QColor ReadableOn(QColor AColor, const QColor& ABackground)
{
    const bool darkBackground = ABackground.lightness() < 128;
    // 4.5 is the WCAG AA minimum for normal text. Amber on the light window starts near 3.1,
    // reaches about 4.0 after one darkening and about 5.0 after the second, where the loop ends.
    // The limit of 24 steps is needed because lighter() multiplies and so can never brighten pure
    // black; the colour reached by then is returned.
    for (int step = 0; step < 24 && ContrastRatio(AColor, ABackground) < 4.5; ++step)
        AColor = darkBackground ? AColor.lighter(115) : AColor.darker(115);
    return AColor;
}

} // namespace

void TSkinColorTable::Apply()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A table loaded before the QApplication exists still answers lookups, but the application
    // takes on its colours only at a later Apply.
    if (!app || !Data())
        return;
    // The style is installed at the first successful Apply and then kept, so a colour change does
    // not build another one. QApplication takes ownership of it.
    static bool styled = false;
    if (!styled) {
        QApplication::setStyle(new TSkinStyle());
        styled = true;
    }
    const QColor window = ColorOr(QStringLiteral("WindowColor"));
    const QColor content = ColorOr(QStringLiteral("ContentColor"));
    const QColor text = ColorOr(QStringLiteral("ContentTextColor"));
    const QColor button = ColorOr(QStringLiteral("ButtonColor"));
    const QColor selection = ColorOr(QStringLiteral("SelectionColor"));
    const QColor inactive = ColorOr(QStringLiteral("InactiveColor"));
    const QColor border = ColorOr(QStringLiteral("ContainerBorderColor"));
    const QColor disabled = ColorOr(QStringLiteral("ContainerHighlightBorderColor"));
    const QColor even = ColorOr(QStringLiteral("GridLikeControlContentEvenColor"));

    // Calls to setColor without a group write the active, inactive and disabled groups together,
    // so the group-specific calls further down must stay after them or they would be overwritten.
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, content);
    palette.setColor(QPalette::AlternateBase, even);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xFFFFFF));
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, QColor(0xFFFFFF));
    // Links are drawn as text on the window, where the plain selection colour can be too faint, so
    // its contrast is raised first.
    palette.setColor(QPalette::Link, ReadableOn(selection, window));
    palette.setColor(QPalette::ToolTipBase, content);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Mid, border);
    // A darker shade of the border for shadow edges: 0xC6 (198) divided by 1.3 gives about 152.
    palette.setColor(QPalette::Dark, border.darker(130));
    palette.setColor(QPalette::Light, content);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, inactive);
    // White text suits the strong selection colour but would vanish on a pale inactive one such as
    // 0xE1E1E1, so the normal text colour is used unless both highlights are equal.
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, inactive == selection ? QColor(0xFFFFFF) : text);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    // Set after the style, so that the skin's colours and not the style's standard palette have
    // the last word.
    QApplication::setPalette(palette);
}

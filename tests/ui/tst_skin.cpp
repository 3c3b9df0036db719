#include "Base.DataModule.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Exception.h"
#include "Zo.Skin.Style.h"
#include "Zo.Skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Records what it is told, tagged with its name.
class TRecordingListener : public ISkinListener
{
public:
    TRecordingListener(QString AName, QStringList& ALog) : FName(std::move(AName)), FLog(ALog) {}
    void SkinChanged(TSkinNameEnum ASkin) override
    {
        FLog.append(FName + QStringLiteral(":skin:") + TSkinNameEnumHelper::ToSkinTitle(ASkin));
        if (OnSkin)
            OnSkin();
    }
    void PaletteChanged(TSkinPaletteEnum APalette) override
    {
        FLog.append(FName + QStringLiteral(":palette:") + TSkinPaletteEnumHelper::ToPaletteName(APalette));
    }
    std::function<void()> OnSkin;

private:
    QString FName;
    QStringList& FLog;
};

// A scroll bar that hands out the option it paints with.
class TOpenScrollBar : public QScrollBar
{
public:
    using QScrollBar::initStyleOption;
    using QScrollBar::QScrollBar;
};

} // namespace

class TSkinTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void skinTitles_data();
    void skinTitles();
    void paletteNames_data();
    void paletteNames();
    void notifications();
    void listenerList();
    void listenerRemovedDuringNotification();
    void colours();
    void materialColours();
    void dataModuleMakesInactiveEqualSelection();
    void notBuiltRaises();
    void scrollBarsLookAsFusionDrawsThem_data();
    void scrollBarsLookAsFusionDrawsThem();
    void darkPiecesShowOnTheDarkSkin_data();
    void darkPiecesShowOnTheDarkSkin();
};

void TSkinTest::cleanup()
{
    TSkinContainerSingleton::GetInstance()->SetCurrentSkin(TSkinNameEnum::White);
    TSkinContainerSingleton::GetInstance()->SetCurrentPallete(TSkinPaletteEnum::Yale);
}

void TSkinTest::skinTitles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skin");
    QTest::newRow("dark") << "dark" << int(TSkinNameEnum::Dark);
    QTest::newRow(" Dark ") << " Dark " << int(TSkinNameEnum::Dark);
    QTest::newRow("DARK") << "DARK" << int(TSkinNameEnum::Dark);
    QTest::newRow("Black") << "Black" << int(TSkinNameEnum::White);
    QTest::newRow("empty") << "" << int(TSkinNameEnum::White);
    QTest::newRow("engine name") << "Office2019Black" << int(TSkinNameEnum::White);
}

void TSkinTest::skinTitles()
{
    QFETCH(QString, text);
    QFETCH(int, skin);
    QCOMPARE(int(TSkinNameEnumHelper::FromSkinTitle(text)), skin);
    QCOMPARE(TSkinNameEnumHelper::FromSkinName(QStringLiteral(" office2019black ")), TSkinNameEnum::Dark);
    QCOMPARE(TSkinNameEnumHelper::FromSkinName(QStringLiteral("Dark")), TSkinNameEnum::White);
    QCOMPARE(TSkinNameEnumHelper::ToSkinName(TSkinNameEnum::Dark), QStringLiteral("Office2019Black"));
    QCOMPARE(TSkinNameEnumHelper::ToSkinTitle(TSkinNameEnum::White), QStringLiteral("White"));
}

void TSkinTest::paletteNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("palette");
    QTest::newRow("fire brick") << "fire brick" << int(TSkinPaletteEnum::FireBrick);
    QTest::newRow(" Fire Brick ") << " Fire Brick " << int(TSkinPaletteEnum::FireBrick);
    QTest::newRow("FireBrick") << "FireBrick" << int(TSkinPaletteEnum::Default);
    QTest::newRow("x") << "x" << int(TSkinPaletteEnum::Default);
    QTest::newRow("yale") << "yale" << int(TSkinPaletteEnum::Yale);
    QTest::newRow("Amber") << "Amber" << int(TSkinPaletteEnum::Amber);
    QTest::newRow("Default") << "Default" << int(TSkinPaletteEnum::Default);
}

void TSkinTest::paletteNames()
{
    QFETCH(QString, text);
    QFETCH(int, palette);
    QCOMPARE(int(TSkinPaletteEnumHelper::FromPaletteName(text)), palette);
    // Names go back and forth.
    for (int i = 0; i <= int(TSkinPaletteEnum::Yale); ++i) {
        const auto value = static_cast<TSkinPaletteEnum>(i);
        QCOMPARE(TSkinPaletteEnumHelper::FromPaletteName(TSkinPaletteEnumHelper::ToPaletteName(value)), value);
    }
}

void TSkinTest::notifications()
{
    QStringList log;
    TRecordingListener a(QStringLiteral("a"), log);
    TRecordingListener b(QStringLiteral("b"), log);
    TSkin::AddListener(&a);
    TSkin::AddListener(&b);

    TSkin::SetCurrentSkin(TSkinNameEnum::White);
    QCOMPARE(log, QStringList());

    TSkin::SetCurrentSkin(QStringLiteral(" dark "));
    QCOMPARE(log, (QStringList{"a:skin:Dark", "b:skin:Dark", "a:palette:Yale", "b:palette:Yale"}));
    QCOMPARE(TSkin::GetCurrentSkin(), TSkinNameEnum::Dark);
    QCOMPARE(QApplication::palette().color(QPalette::Base), TSkinColors::GetContentColor());

    log.clear();
    TSkinContainerSingleton::GetInstance()->SetCurrentPallete(TSkinPaletteEnum::FireBrick);
    QCOMPARE(log, (QStringList{"a:palette:Fire Brick", "b:palette:Fire Brick"}));
    log.clear();
    TSkinContainerSingleton::GetInstance()->SetCurrentPallete(TSkinPaletteEnum::FireBrick);
    QCOMPARE(log, QStringList());

    TSkin::SetDefaultSkin();
    QCOMPARE(log, (QStringList{"a:skin:White", "b:skin:White", "a:palette:Fire Brick", "b:palette:Fire Brick"}));

    TSkin::RemoveListener(&a);
    TSkin::RemoveListener(&b);
}

void TSkinTest::listenerList()
{
    QStringList log;
    TRecordingListener a(QStringLiteral("a"), log);
    const qsizetype before = TSkinObserver::Listeners().size();
    TSkin::AddListener(&a);
    TSkin::AddListener(&a);
    QCOMPARE(TSkinObserver::Listeners().size(), before + 1);
    TRecordingListener unknown(QStringLiteral("u"), log);
    TSkin::RemoveListener(&unknown);
    QCOMPARE(TSkinObserver::Listeners().size(), before + 1);
    TSkin::RemoveListener(&a);
    QCOMPARE(TSkinObserver::Listeners().size(), before);
}

void TSkinTest::listenerRemovedDuringNotification()
{
    QStringList log;
    TRecordingListener a(QStringLiteral("a"), log);
    auto b = std::make_unique<TRecordingListener>(QStringLiteral("b"), log);
    a.OnSkin = [&b] {
        TSkin::RemoveListener(b.get());
        b.reset();
    };
    TSkin::AddListener(&a);
    TSkin::AddListener(b.get());
    TSkin::SetCurrentSkin(TSkinNameEnum::Dark);
    QCOMPARE(log, (QStringList{"a:skin:Dark", "a:palette:Yale"}));
    TSkin::RemoveListener(&a);
}

void TSkinTest::colours()
{
    QCOMPARE(TSkinColors::ColorToHex(QColor(255, 0, 0)), QStringLiteral("FF0000"));
    QCOMPARE(TSkinColors::ColorToHex(QColor(0x0A, 0xB0, 0x0C)), QStringLiteral("0AB00C"));
    QCOMPARE(TSkinColors::GetColorByName(QStringLiteral("NoSuchColour")), TSkinConsts::UnknownColor());
    QCOMPARE(TSkinConsts::UnknownColor(), QColor(0, 255, 0));
    QCOMPARE(TSkinColors::GetColorByElement(QStringLiteral("HamburgerMenu"), QStringLiteral("Nope")),
             TSkinConsts::UnknownColor());
    QCOMPARE(TSkinColors::GetColorByProperty(QStringLiteral("Nope"), QStringLiteral("TextColor")),
             TSkinConsts::UnknownColor());
    QVERIFY(TSkinColors::GetHamburgerMenuBackgroundColor() != TSkinConsts::UnknownColor());
    // The disabled text colour is the highlight border colour of the skin.
    QCOMPARE(TSkinColors::GetDisabledTextColor(), TSkinColors::GetGroupPanelHighlightBorderColor());
    // The palette's accent is the selection colour.
    QCOMPARE(TSkinColors::GetSelectionColor(),
             TSkinColorTable::AccentColor(TSkinNameEnum::White, TSkinPaletteEnum::Yale));
    const QColor dark = TSkinColors::GetContentColor();
    TSkin::SetCurrentSkin(TSkinNameEnum::Dark);
    QVERIFY(TSkinColors::GetContentColor() != dark);

    // Setting an unknown colour changes nothing; a known one is applied to the application.
    TSkinColors::SetColorByName(QStringLiteral("NoSuchColour"), Qt::red);
    QCOMPARE(TSkinColors::GetColorByName(QStringLiteral("NoSuchColour")), TSkinConsts::UnknownColor());
    TSkinColors::SetColorByName(QStringLiteral("ContentColor"), QColor(0x123456));
    QCOMPARE(TSkinColors::GetContentColor(), QColor(0x123456));
    QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(0x123456));
}

void TSkinTest::materialColours()
{
    QCOMPARE(TSkinMaterialColors::Red300(), TSkinMaterialColors::Red200());
    QCOMPARE(TSkinMaterialColors::Green300(), TSkinMaterialColors::Green200());
    QCOMPARE(TSkinMaterialColors::Orange300(), TSkinMaterialColors::Orange200());
    QCOMPARE(TSkinMaterialColors::Gray200(), TSkinMaterialColors::Gray100());
    QCOMPARE(TSkinColors::ColorToHex(TSkinMaterialColors::Red700()), QStringLiteral("AB2A27"));
    QCOMPARE(TSkinColors::ColorToHex(TSkinMaterialColors::Yellow900()), QStringLiteral("FF6F00"));
    QCOMPARE(TSkinColors::ColorToHex(TSkinMaterialColors::Blue50()), QStringLiteral("E3F2FD"));
    QCOMPARE(TSkinColors::ColorToHex(TSkinMaterialColors::Gray700()), QStringLiteral("575757"));
}

void TSkinTest::dataModuleMakesInactiveEqualSelection()
{
    TBaseDataModule module;
    QVERIFY(TSkinColors::GetInactiveColor() != TSkinColors::GetSelectionColor());
    TSkinContainerSingleton::GetInstance()->SetCurrentPallete(TSkinPaletteEnum::Forest);
    QCOMPARE(TSkinColors::GetInactiveColor(), TSkinColors::GetSelectionColor());
    QCOMPARE(QApplication::palette().color(QPalette::Inactive, QPalette::Highlight),
             QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    // A skin change reloads the skin's own colours, then tells the palette listeners: it holds again.
    TSkin::SetCurrentSkin(TSkinNameEnum::Dark);
    QCOMPARE(TSkinColors::GetInactiveColor(), TSkinColors::GetSelectionColor());
}

void TSkinTest::notBuiltRaises()
{
    TSkinContainerSingleton::ReleaseInstance();
    QCOMPARE(TSkinColors::GetContentColor(), TSkinConsts::UnknownColor());
    QStringList log;
    TRecordingListener a(QStringLiteral("a"), log);
    TSkin::AddListener(&a); // needs no container
    bool raised = false;
    try {
        TSkin::GetCurrentSkin();
    } catch (const Exception& e) {
        raised = e.Message() == QStringLiteral("Skin container not initialized yet!");
    }
    QVERIFY(raised);
    // Building tells the listeners registered before.
    TSkinBuilder::Build(TSkinNameEnum::White, TSkinPaletteEnum::Yale);
    // The skin comes first (told with the palette not yet set), then the palette.
    QCOMPARE(log, (QStringList{"a:skin:White", "a:palette:Default", "a:palette:Yale"}));
    TSkin::RemoveListener(&a);
    TSkinBuilder::Build(TSkinNameEnum::Dark, TSkinPaletteEnum::Plum);
    QCOMPARE(TSkin::GetCurrentSkin(), TSkinNameEnum::White);
}

void TSkinTest::scrollBarsLookAsFusionDrawsThem_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("active"); // the hovered sub-control
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("format");
    QTest::addColumn<QTransform>("transform");

    const QTransform moved = QTransform::fromTranslate(13, 7);
    const int rgb = QImage::Format_RGB32;
    const int argb = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("vertical, top") << int(Qt::Vertical) << QSize(14, 450) << 0 << true << 0 << false << rgb << moved;
    QTest::newRow("vertical, middle, disabled")
        << int(Qt::Vertical) << QSize(14, 397) << 50 << false << 0 << false << rgb << moved;
    QTest::newRow("vertical, bottom, handle hovered")
        << int(Qt::Vertical) << QSize(14, 300) << 100 << true << int(QStyle::SC_ScrollBarSlider) << false << argb
        << QTransform();
    QTest::newRow("horizontal, handle pressed") << int(Qt::Horizontal) << QSize(716, 14) << 30 << true
                                                << int(QStyle::SC_ScrollBarSlider) << true << rgb << moved;
    QTest::newRow("horizontal, arrow hovered") << int(Qt::Horizontal) << QSize(482, 14) << 70 << true
                                               << int(QStyle::SC_ScrollBarAddLine) << false << argb << moved;
    // Not copied: Fusion draws it, and the cached picture must not stand in for it.
    QTest::newRow("scaled painter") << int(Qt::Vertical) << QSize(14, 200) << 40 << true << 0 << false << rgb
                                    << QTransform::fromScale(1.5, 1.5);
}

void TSkinTest::scrollBarsLookAsFusionDrawsThem()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(int, active);
    QFETCH(bool, pressed);
    QFETCH(int, format);
    QFETCH(QTransform, transform);

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);
    TSkinStyle skin;
    TOpenScrollBar bar(static_cast<Qt::Orientation>(orientation));
    bar.setRange(0, 100);
    bar.setValue(value);
    bar.resize(size);
    bar.setEnabled(enabled);

    QStyleOptionSlider option;
    bar.initStyleOption(&option); // as the scroll bar fills it to paint itself
    option.subControls = QStyle::SC_All;
    option.activeSubControls = static_cast<QStyle::SubControl>(active);
    if (pressed)
        option.state |= QStyle::State_Sunken;

    // As the scroll bar paints itself (clipped to its rectangle), over a patterned background: a picture
    // that left pixels out would show it.
    const auto draw = [&](const QStyle& AStyle) {
        QImage image(size.width() * 2 + 20, size.height() * 2 + 20, static_cast<QImage::Format>(format));
        image.fill(QColor(0x20, 0x90, 0x40));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, image.width(), image.height() / 3), QColor(0xC0, 0x30, 0x70));
        painter.setTransform(transform);
        painter.setClipRect(option.rect);
        AStyle.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
        return image;
    };
    QPixmapCache::clear();
    const QImage expected = draw(*fusion);
    QCOMPARE(draw(skin), expected); // drawn, then kept
    QCOMPARE(draw(skin), expected); // copied
    // Another look is drawn anew, not taken from the cache.
    option.sliderPosition = option.sliderValue = value == 0 ? 100 : 0;
    QCOMPARE(draw(skin), draw(*fusion));

    // Drawn for no scroll bar widget, nothing bounds what Fusion paints (it reaches past the rectangle):
    // left to Fusion.
    const auto drawLoose = [&](const QStyle& AStyle) {
        QImage image(size.width() * 2 + 20, size.height() * 2 + 20, QImage::Format_RGB32);
        image.fill(QColor(0xC0, 0x30, 0x70));
        QPainter painter(&image);
        painter.translate(5, 5);
        AStyle.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, nullptr);
        return image;
    };
    QCOMPARE(drawLoose(skin), drawLoose(*fusion));

    // And the widget itself, as it paints through either style.
    QPixmapCache::clear();
    bar.setStyle(fusion.get());
    const QImage widgetExpected = bar.grab().toImage();
    bar.setStyle(&skin);
    QCOMPARE(bar.grab().toImage(), widgetExpected);
    QCOMPARE(bar.grab().toImage(), widgetExpected);
    bar.setStyle(nullptr);
}

namespace {

// The mean lightness of a picture's pixels that show, and whether any pixel shows at all.
int ShownLightness(const QImage& AImage, bool* AShows = nullptr)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (const QColor pixel = AImage.pixelColor(x, y); pixel.alpha() >= 128) {
                sum += pixel.lightness();
                ++count;
            }
    if (AShows)
        *AShows = count > 0;
    return count ? static_cast<int>(sum / count) : -1;
}

// The largest difference in lightness between a check box's pixels and the window behind it.
int LargestLightnessStep(const QImage& AImage, const QColor& AWindow)
{
    int largest = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            largest = std::max(largest, std::abs(AImage.pixelColor(x, y).lightness() - AWindow.lightness()));
    return largest;
}

} // namespace

// The toolbar's one-colour glyphs ("Último", "Fechar"), the frame of an unticked check box and a link: each
// stands out on the dark skin's window, and the light skin keeps Fusion's own pictures.
void TSkinTest::darkPiecesShowOnTheDarkSkin_data()
{
    QTest::addColumn<int>("skin");
    QTest::newRow("light") << int(TSkinNameEnum::White);
    QTest::newRow("dark") << int(TSkinNameEnum::Dark);
}

void TSkinTest::darkPiecesShowOnTheDarkSkin()
{
    QFETCH(int, skin);
    TSkin::SetCurrentSkin(static_cast<TSkinNameEnum>(skin));
    const bool dark = static_cast<TSkinNameEnum>(skin) == TSkinNameEnum::Dark;
    const QColor window = QApplication::palette().color(QPalette::Window);
    QCOMPARE(window.lightness() < 128, dark);
    TSkinStyle style;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap glyph : {QStyle::SP_MediaSkipForward, QStyle::SP_DialogCloseButton}) {
        const QImage shown = style.standardIcon(glyph).pixmap(24, 24).toImage();
        const QImage fusions = fusion->standardIcon(glyph).pixmap(24, 24).toImage();
        bool shows = false;
        const int lightness = ShownLightness(shown, &shows);
        QVERIFY(shows);
        if (dark)
            QVERIFY2(lightness - window.lightness() >= 80, qPrintable(QString::number(lightness)));
        else
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), fusions.convertToFormat(QImage::Format_ARGB32));
        // Disabled, it still differs from the enabled look.
        QVERIFY(style.standardIcon(glyph).pixmap(24, 24, QIcon::Disabled).toImage() != shown);
    }

    QCheckBox box(QStringLiteral("Registro inativo"));
    box.setStyle(&style);
    box.setPalette(QApplication::palette());
    box.resize(box.sizeHint());
    const QImage picture = box.grab().toImage();
    QVERIFY2(LargestLightnessStep(picture.copy(0, 0, picture.height(), picture.height()), window) >= 40,
             "the unticked box's frame does not stand out on the window");
    box.setStyle(nullptr);

    const QColor link = QApplication::palette().color(QPalette::Link);
    QVERIFY2(std::abs(link.lightness() - window.lightness()) >= 70, qPrintable(link.name()));
}

VW_UI_TEST_MAIN(TSkinTest)
#include "tst_skin.moc"

#include "Zo.Skin.Style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QThread>

#include <cmath>

namespace {

// The pixel format to draw a picture in: the target's own when it is a 32-bit image (the backing store),
// so that every blend runs exactly as it would on the target.
QImage::Format PictureFormat(QPainter* APainter)
{
    const QPaintEngine* engine = APainter->paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage*>(device)->format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
            return format;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

bool IsWhole(qreal AValue) { return AValue == std::floor(AValue); }

// Whether a picture drawn at the origin lands on the target pixel for pixel.
bool CopiesExactly(QPainter* APainter)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return false; // the pixmap cache lives on the GUI thread
    const QTransform transform = APainter->deviceTransform();
    return transform.type() <= QTransform::TxTranslate && IsWhole(transform.dx()) && IsWhole(transform.dy())
           && APainter->opacity() == 1.0 && APainter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

QString ScrollBarKey(const QStyleOptionSlider& AOption, QImage::Format AFormat)
{
    QString key = QStringLiteral("vw-scrollbar");
    const qint64 values[] = {AOption.rect.width(),
                             AOption.rect.height(),
                             static_cast<qint64>(AOption.state.toInt()),
                             AOption.direction,
                             AOption.palette.cacheKey(),
                             AOption.orientation,
                             AOption.minimum,
                             AOption.maximum,
                             AOption.sliderPosition,
                             AOption.sliderValue,
                             AOption.singleStep,
                             AOption.pageStep,
                             AOption.upsideDown ? 1 : 0,
                             static_cast<qint64>(AOption.subControls.toInt()),
                             static_cast<qint64>(AOption.activeSubControls.toInt()),
                             AFormat};
    for (qint64 value : values) {
        key += QLatin1Char(':');
        key += QString::number(value);
    }
    return key;
}

bool IsDark(const QColor& AColor) { return AColor.lightness() < 128; }

// Whether a picture is a glyph of one dark colour: every pixel that shows is a dark grey.
bool IsDarkGlyph(const QImage& AImage)
{
    bool shows = false;
    for (int y = 0; y < AImage.height(); ++y) {
        for (int x = 0; x < AImage.width(); ++x) {
            const QColor pixel = AImage.pixelColor(x, y);
            if (pixel.alpha() < 64)
                continue;
            if (pixel.lightness() >= 110 || pixel.hslSaturation() > 48)
                return false;
            shows = true;
        }
    }
    return shows;
}

// A standard icon whose dark one-colour glyph is painted in the palette's text colour whenever that text is
// light (a dark skin), read at each paint, so a change of skin reaches icons already given out.
class TGlyphIconEngine : public QIconEngine
{
public:
    explicit TGlyphIconEngine(QIcon ABase) : FBase(std::move(ABase)) {}

    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        const qreal ratio = APainter->device() ? APainter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(ARect.size() * ratio, AMode, AState);
        picture.setDevicePixelRatio(ratio);
        APainter->drawPixmap(ARect.topLeft(), picture);
    }

    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        QPixmap base = FBase.pixmap(ASize, AMode, AState);
        const QColor ink = QApplication::palette().color(
            AMode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        if (base.isNull() || IsDark(ink))
            return base;
        const QString key = QStringLiteral("vw-glyph:%1:%2").arg(base.cacheKey()).arg(ink.rgba());
        QPixmap painted;
        if (QPixmapCache::find(key, &painted))
            return painted;
        QImage image = base.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (IsDarkGlyph(image)) {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), ink);
            painter.end();
            painted = QPixmap::fromImage(std::move(image));
        } else {
            painted = base;
        }
        QPixmapCache::insert(key, painted);
        return painted;
    }

    QSize actualSize(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return FBase.actualSize(ASize, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override
    {
        return FBase.availableSizes(AMode, AState);
    }
    QIconEngine* clone() const override { return new TGlyphIconEngine(FBase); }
    QString key() const override { return QStringLiteral("TGlyphIconEngine"); }

private:
    QIcon FBase;
};

} // namespace

TSkinStyle::TSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("SkinStyle"));
}

void TSkinStyle::drawComplexControl(ComplexControl AControl, const QStyleOptionComplex* AOption, QPainter* APainter,
                                    const QWidget* AWidget) const
{
    // Fusion's arrows reach a little past the rectangle; only a scroll bar painting itself, clipped to its
    // own rectangle, shows exactly the picture of that rectangle.
    const auto* scrollBar = AControl == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(AOption) : nullptr;
    const bool itself = qobject_cast<const QScrollBar*>(AWidget) && scrollBar && scrollBar->rect == AWidget->rect();
    if (!itself || !(scrollBar->subControls & SC_ScrollBarGroove) || scrollBar->rect.isEmpty()
        || styleHint(SH_ScrollBar_Transient, AOption, AWidget) || !CopiesExactly(APainter))
    {
        QProxyStyle::drawComplexControl(AControl, AOption, APainter, AWidget);
        return;
    }
    const QImage::Format format = PictureFormat(APainter);
    const QString key = ScrollBarKey(*scrollBar, format);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QImage image(scrollBar->rect.size(), format); // the widget's rectangle: it starts at the origin
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            QProxyStyle::drawComplexControl(AControl, AOption, &painter, AWidget);
        }
        picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        QPixmapCache::insert(key, picture);
    }
    APainter->drawPixmap(0, 0, picture);
}

void TSkinStyle::drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                               const QWidget* AWidget) const
{
    // Fusion frames a check box or a radio button in the window's colour darkened, which vanishes on a dark
    // window: there the frame is drawn from a window colour half-way to the text's.
    if ((AElement == PE_IndicatorCheckBox || AElement == PE_IndicatorRadioButton) && AOption
        && IsDark(AOption->palette.color(QPalette::Window)))
    {
        const QColor window = AOption->palette.color(QPalette::Window);
        const QColor text = AOption->palette.color(QPalette::WindowText);
        const QColor frame((window.red() + text.red()) / 2, (window.green() + text.green()) / 2,
                           (window.blue() + text.blue()) / 2);
        const auto draw = [&](auto AOptionCopy) {
            AOptionCopy.palette.setColor(QPalette::Window, frame);
            QProxyStyle::drawPrimitive(AElement, &AOptionCopy, APainter, AWidget);
        };
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(AOption))
            draw(*button);
        else if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(AOption))
            draw(*item);
        else
            draw(*AOption);
        return;
    }
    // In a grid that takes typing, the current cell is the one a key edits; Fusion outlines it in the
    // selection colour darkened, which does not show on the selected row. It is framed in the selected
    // text's colour instead (the selection's colour off the selected row).
    if (AElement == PE_FrameFocusRect && AOption && (AOption->state & State_Item)) {
        const auto* view = qobject_cast<const QAbstractItemView*>(AWidget);
        if (view && view->editTriggers() != QAbstractItemView::NoEditTriggers) {
            const QPalette::ColorGroup group = (AOption->state & State_Enabled) ? QPalette::Normal : QPalette::Disabled;
            const QColor frame = AOption->palette.color(
                group, (AOption->state & State_Selected) ? QPalette::HighlightedText : QPalette::Highlight);
            APainter->save();
            APainter->setRenderHint(QPainter::Antialiasing, false);
            APainter->setPen(frame);
            APainter->setBrush(Qt::NoBrush);
            APainter->drawRect(AOption->rect.adjusted(0, 0, -1, -1));
            APainter->restore();
            return;
        }
    }
    QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
}

QIcon TSkinStyle::standardIcon(StandardPixmap AIcon, const QStyleOption* AOption, const QWidget* AWidget) const
{
    QIcon base = QProxyStyle::standardIcon(AIcon, AOption, AWidget);
    if (base.isNull())
        return base;
    return QIcon(new TGlyphIconEngine(std::move(base)));
}

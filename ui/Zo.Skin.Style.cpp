#include "Zo.Skin.Style.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleFactory>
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

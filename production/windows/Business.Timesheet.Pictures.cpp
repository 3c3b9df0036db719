/*
 * Draws the 16 by 16 icons for timesheet kinds and turns kind and origin names into the texts
 * users see. The functions keep no state, so each call paints a new picture. KindOf turns a stored
 * name into the kind that KindPicture and KindText take.
 */
#include "Business.Timesheet.Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap NewPicture()
{
    // A new QPixmap has undefined content, so it is cleared before painting; the corners around a
    // shape would otherwise show garbage.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon TTimesheetPictures::KindPicture(TTimesheetKindEnum AKind)
{
    QPixmap pixmap = NewPicture();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (AKind) {
    case TTimesheetKindEnum::Setup: {
        const QColor color(0x1E88E5);
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(5, 5, 6, 6));
        break;
    }
    case TTimesheetKindEnum::Production: {
        const QColor color(0x43A047);
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(color);
        QPainterPath path;
        path.moveTo(3, 2);
        path.lineTo(14, 8);
        path.lineTo(3, 14);
        // Closing the path gives the outline its third edge, from (3, 14) back to (3, 2).
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    // Downtime and any value without a case of its own get the two bars, matching the "Parada"
    // fallback in KindText.
    default: {
        const QColor color(0xFB8C00);
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(2.5, 2, 4, 12), 1, 1);
        painter.drawRoundedRect(QRectF(9.5, 2, 4, 12), 1, 1);
        break;
    }
    }
    return QIcon(pixmap);
}

QString TTimesheetPictures::KindText(TTimesheetKindEnum AKind)
{
    switch (AKind) {
    case TTimesheetKindEnum::Setup:
        return QStringLiteral("Setup");
    case TTimesheetKindEnum::Production:
        return QString::fromUtf8("Produção");
    default:
        return QStringLiteral("Parada");
    }
}

TTimesheetKindEnum TTimesheetPictures::KindOf(const QString& AName)
{
    // Surrounding blanks are dropped here, so " downtime " still gives Downtime; OriginText
    // compares its text untrimmed.
    const QString name = AName.trimmed();
    if (name.compare(QLatin1String("Production"), Qt::CaseInsensitive) == 0)
        return TTimesheetKindEnum::Production;
    if (name.compare(QLatin1String("Downtime"), Qt::CaseInsensitive) == 0)
        return TTimesheetKindEnum::Downtime;
    return TTimesheetKindEnum::Setup;
}

QString TTimesheetPictures::OriginText(const QString& AName)
{
    if (AName.compare(QLatin1String("Eletronic"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8("Eletrônica");
    if (AName.compare(QLatin1String("Manual"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Manual");
    return AName;
}

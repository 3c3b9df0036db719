/*
 * Draws eight dots on a circle with a fading trail that moves one dot per timer tick. SetActive
 * starts or stops the timer, each tick advances FStep and asks for a repaint, and paintEvent
 * derives the picture from FStep alone. Stopping keeps the step, so the next start goes on from
 * there.
 */
#include "Zo.Widgets.ActivityIndicator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

TActivityIndicator::TActivityIndicator(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ActivityIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FStep = (FStep + 1) % DotCount;
        update();
    });
}

void TActivityIndicator::SetActive(bool AActive)
{
    if (AActive)
        FTimer.start();
    else
        FTimer.stop();
    update();
}

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal dot = side / 6.0;
    const qreal radius = side / 2.0 - dot / 2.0 - 1.0;
    const QPointF centre(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::Highlight);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < DotCount; ++i) {
        // Adding DotCount keeps the remainder non-negative: step 1, dot 3 gives (1 - 3 + 8) % 8 =
        // 6.
        const int age = (FStep - i + DotCount) % DotCount;
        QColor c = colour;
        // Age 1 gives 0.85, age 5 gives 0.25; age 6 would give 0.10 and is held at 0.15.
        c.setAlphaF(age == 0 ? 1.0 : std::max(0.15, 1.0 - age * 0.15));
        painter.setBrush(c);
        const double angle = 2.0 * std::numbers::pi * i / DotCount - std::numbers::pi / 2.0;
        const QPointF at(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        painter.drawEllipse(at, dot / 2.0, dot / 2.0);
    }
}

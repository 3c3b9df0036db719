/*
 * Places a child widget beside a control and closes it on outside input. Popup moves the callout
 * into the control's window, sizes it from its content, picks a spot and shows it. An
 * application-wide event filter lives from Popup until hideEvent, so hiding by another route than
 * ClosePopup removes it as well.
 */
#include "Zo.Widgets.Callout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

TCallout::TCallout(QWidget* AParent) : QWidget(AParent), FAnimation(this, "pos")
{
    setObjectName(QStringLiteral("Callout"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#Callout { border: 1px solid palette(mid); background: palette(base); }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    hide();
}

void TCallout::SetContent(QWidget* AContent)
{
    if (FContent == AContent)
        return;
    // The previous content is destroyed here, so callers must not keep using it.
    delete FContent;
    FContent = AContent;
    if (AContent) {
        AContent->setParent(this);
        layout()->addWidget(AContent);
    }
}

void TCallout::Popup(QWidget* AControl)
{
    if (!AControl)
        return;
    QWidget* window = AControl->window();
    if (parentWidget() != window) {
        setParent(window);
        hide();
    }
    FControl = AControl;

    const int wanted = FContent ? std::clamp(FContent->sizeHint().width() + 24, 280, 480) : 280;
    // Never narrower than the content allows (a fixed-size panel): the size placed is the size shown.
    const QSize least = layout()->minimumSize();
    // A content hint of 200 gives 224, raised to 280; in a window 250 wide that drops to 242,
    // unless the layout's minimum is larger.
    const int width = std::max(std::min(wanted, std::max(window->width() - 8, 80)), least.width());
    const int height = std::max(FContent ? std::max(FContent->sizeHint().height(), FContent->minimumHeight()) + 2 : 38,
                                least.height());
    resize(width, height);

    const QPoint below = AControl->mapTo(window, QPoint(0, AControl->height() + 4));
    QPoint target = below;
    if (below.y() + height > window->height())
        target = AControl->mapTo(window, QPoint(0, -height - 4));
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // callout larger than the window starts at 0.
    target.setX(std::clamp(target.x(), 0, std::max(0, window->width() - width)));
    target.setY(std::clamp(target.y(), 0, std::max(0, window->height() - height)));

    // A slide still running would go on moving the callout away from the new target.
    FAnimation.stop();
    raise();
    show();
    qApp->installEventFilter(this);
    if (FAnimationTime > 0) {
        FAnimation.setDuration(FAnimationTime);
        FAnimation.setStartValue(target + QPoint(0, 12));
        FAnimation.setEndValue(target);
        FAnimation.start();
    } else {
        move(target);
    }
}

void TCallout::ClosePopup()
{
    FAnimation.stop();
    hide();
}

void TCallout::hideEvent(QHideEvent* AEvent)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(AEvent);
}

bool TCallout::eventFilter(QObject* AObject, QEvent* AEvent)
{
    auto* widget = qobject_cast<QWidget*>(AObject);
    if (!widget || !isVisible())
        return false;
    switch (AEvent->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape && widget->window() == window()) {
            ClosePopup();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const bool inside = widget == this || isAncestorOf(widget);
        // A press on the control is left to the control; closing here first would make its own
        // toggle open the callout again.
        const bool onControl = FControl && (widget == FControl || FControl->isAncestorOf(widget));
        if (!inside && !onControl)
            ClosePopup();
        break;
    }
    default:
        break;
    }
    return false;
}

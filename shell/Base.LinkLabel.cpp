/*
 * Turns a plain label into a link by underlining its font between the enter and leave events and
 * turning a mouse release into a signal.
 */
#include "Base.LinkLabel.h"

#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QString& AText, QWidget* AParent) : QLabel(AText, AParent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
}

void TLinkLabel::SetUnderline(bool AUnderline)
{
    QFont f = font();
    f.setUnderline(AUnderline);
    setFont(f);
}

void TLinkLabel::enterEvent(QEnterEvent* AEvent)
{
    QLabel::enterEvent(AEvent);
    SetUnderline(true);
}

void TLinkLabel::leaveEvent(QEvent* AEvent)
{
    QLabel::leaveEvent(AEvent);
    SetUnderline(false);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QLabel::mouseReleaseEvent(AEvent);
    // A release outside the label does not count, so the user can cancel by dragging away.
    if (AEvent->button() == Qt::LeftButton && isEnabled() && rect().contains(AEvent->position().toPoint()))
        emit Clicked();
}

/*
 * Switches a row of panels between horizontal and vertical placement as the page's width changes.
 * After the base class has handled a resize, a show or a layout request, Arrange compares the
 * page's width with the sum of the visible panels' minimum widths, gaps and margins. It then sets
 * the direction of the inner box to match.
 */
#include "Business.ProdOrd.CostAndPrice.Page.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>

TSideBySidePage::TSideBySidePage(QWidget* AParent) : QWidget(AParent)
{
    auto* rows = new QVBoxLayout(this);
    FBox = new QBoxLayout(QBoxLayout::LeftToRight);
    FBox->setObjectName(QStringLiteral("LayoutCostAndPrice"));
    rows->addLayout(FBox);
    rows->addStretch();
}

QSize TSideBySidePage::minimumSizeHint() const
{
    const QSize least = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    // Capping the width at the widest single panel lets the window shrink far enough for Arrange
    // to stack them.
    return QSize(std::min(least.width(), Widest() + margins.left() + margins.right()), least.height());
}

bool TSideBySidePage::event(QEvent* AEvent)
{
    const bool result = QWidget::event(AEvent);
    if (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show || AEvent->type() == QEvent::LayoutRequest)
        Arrange();
    return result;
}

QList<QWidget*> TSideBySidePage::Panels() const
{
    QList<QWidget*> panels;
    for (int i = 0; i < FBox->count(); ++i)
        if (QWidget* panel = FBox->itemAt(i)->widget(); panel && !panel->isHidden())
            panels.append(panel);
    return panels;
}

int TSideBySidePage::Widest() const
{
    int widest = 0;
    for (const QWidget* panel : Panels())
        widest = std::max(widest, panel->minimumSizeHint().width());
    return widest;
}

void TSideBySidePage::Arrange()
{
    const QList<QWidget*> panels = Panels();
    const QMargins margins = layout()->contentsMargins();
    // Three panels have two gaps; the max keeps an empty page from subtracting one.
    int needed = std::max<int>(0, panels.size() - 1) * FBox->spacing() + margins.left() + margins.right();
    for (const QWidget* panel : panels)
        needed += panel->minimumSizeHint().width();
    const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (FBox->direction() != direction)
        FBox->setDirection(direction);
}

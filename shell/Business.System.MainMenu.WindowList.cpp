/*
 * Puts a drop-down button at the end of the tab bar of an MDI area and keeps it there by watching
 * the events of both widgets. Each relevant event leads to Relayout, which shortens the bar and
 * places the button in the freed square. The menu holds no lasting state: FillMenu builds it anew
 * each time it is about to open.
 */
#include "Business.System.MainMenu.WindowList.h"

#include <QActionGroup>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>

TMdiWindowListButton::TMdiWindowListButton(QMdiArea* AArea) : QToolButton(AArea), FArea(AArea)
{
    setObjectName(QStringLiteral("btWindowList"));
    setToolTip(QStringLiteral("Janelas abertas"));
    setAccessibleName(QStringLiteral("Janelas abertas"));
    setArrowType(Qt::DownArrow);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setPopupMode(QToolButton::InstantPopup);
    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("WindowListMenu"));
    setMenu(FMenu);
    connect(FMenu, &QMenu::aboutToShow, this, [this] { FillMenu(); });

    // The area creates its tab bar on entering tabbed view. Without one the pointer stays null and
    // Relayout does nothing.
    FTabBar = AArea->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    AArea->installEventFilter(this);
    if (FTabBar)
        FTabBar->installEventFilter(this);
    Relayout();
}

bool TMdiWindowListButton::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutDirectionChange:
        if (AWatched == FTabBar || AWatched == FArea)
            Relayout();
        break;
    default:
        break;
    }
    return QToolButton::eventFilter(AWatched, AEvent);
}

void TMdiWindowListButton::Relayout()
{
    // Changing the bar's geometry below sends Move and Resize events straight back to the filter.
    // The flag stops that from running the layout inside itself.
    if (FLayingOut || !FArea || !FTabBar)
        return;
    FLayingOut = true;
    // Asks whether the bar would show inside the area, so the answer also holds while the main
    // window itself is hidden.
    const bool shown = FTabBar->isVisibleTo(FArea);
    if (shown) {
        // The area lays its tab bar over its whole width: the bar gives up the button's place at its end.
        const int side = FTabBar->height();
        const QRect contents = FArea->contentsRect();
        QRect bar = FTabBar->geometry();
        QRect button;
        if (layoutDirection() == Qt::RightToLeft) {
            button = QRect(contents.left(), bar.top(), side, side);
            bar.setLeft(button.right() + 1);
        } else {
            // QRect::right is the last pixel inside, hence the added 1. With contents from 0 to
            // 799 and a bar 30 high, the button covers 770 to 799 and the bar ends at 769.
            button = QRect(contents.right() + 1 - side, bar.top(), side, side);
            bar.setRight(button.left() - 1);
        }
        if (bar != FTabBar->geometry())
            FTabBar->setGeometry(bar);
        setGeometry(button);
        raise();
    }
    setVisible(shown);
    FLayingOut = false;
}

void TMdiWindowListButton::FillMenu()
{
    // Clearing the menu deletes its actions but not the action groups, which are its children;
    // without this line one would be left behind at each opening.
    qDeleteAll(FMenu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    FMenu->clear();
    if (!FArea)
        return;
    // The area keeps its windows in tab order (a moved tab moves its window).
    const QMdiSubWindow* active = FArea->activeSubWindow();
    auto* group = new QActionGroup(FMenu);
    group->setExclusive(true);
    for (QMdiSubWindow* sub : FArea->subWindowList(QMdiArea::CreationOrder)) {
        const QWidget* child = sub->widget();
        QString title = child ? child->windowTitle() : sub->windowTitle();
        // A single ampersand in a menu text marks a shortcut letter, so "A & B" is written as "A
        // && B" to show as it is.
        QAction* action = FMenu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(sub == active);
        group->addAction(action);
        // The window may be destroyed before the action is triggered; the guarded pointer is then
        // null and the click does nothing.
        const QPointer<QMdiSubWindow> target(sub);
        connect(action, &QAction::triggered, this, [this, target] {
            if (FArea && target)
                FArea->setActiveSubWindow(target);
        });
    }
}

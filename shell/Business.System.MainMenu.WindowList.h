#pragma once

#include <QPointer>
#include <QToolButton>

class QMdiArea;
class QMenu;
class QTabBar;

// The button at the end of the tabbed area's tab bar: it lists the open windows in tab order, the active
// one checked, and activates the one chosen. It is shown whenever the tab bar is, and the tab bar gives
// up the button's width, so that its scroll arrows stay visible when the tabs do not fit.
class TMdiWindowListButton : public QToolButton
{
    Q_OBJECT

public:
    // AArea is in tabbed view already (it has its tab bar).
    explicit TMdiWindowListButton(QMdiArea* AArea);

    QMenu* WindowMenu() const { return FMenu; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FillMenu();
    void Relayout();

    QPointer<QMdiArea> FArea;
    QPointer<QTabBar> FTabBar;
    QMenu* FMenu = nullptr;
    bool FLayingOut = false;
};

#pragma once

#include "Base.LayoutForm.h"

#include <QPointer>

class QMdiArea;
class QScrollArea;
#include <QMdiSubWindow>

// A child window of the main window's tabbed MDI area, shown maximized; a closed child window is
// destroyed. Without an MDI area (tests, tools) it is a top-level window. Its layout area scrolls when the
// window is smaller than the layout, and a control that takes the focus is scrolled whole into view.
class TBaseMdiChildForm : public TBaseLayoutForm
{
    Q_OBJECT

public:
    explicit TBaseMdiChildForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseMdiChildForm"); }

    // The MDI area of the main window (it sets itself at creation).
    static void SetMdiArea(QMdiArea* AArea);
    static QMdiArea* MdiArea();
    // The window that holds the MDI area: the main window, owner of the dialogs that belong to it; null
    // without an area.
    static QWidget* MainWindow();

    QMdiSubWindow* SubWindow() const { return FSubWindow; }
    // The scroll area that holds the layout area (MainLayoutControl).
    QScrollArea* MainLayoutScroll() const { return FScroll; }
    // Closes the window as its tab's close button does: the tab goes with it, through the same question
    // about unsaved changes (CanCloseForm); without a tab the window itself closes.
    void CloseWindow();

protected:
    void ConstructSteps() override;
    void AfterConstruction() override;

private:
    QPointer<QMdiSubWindow> FSubWindow;
    QScrollArea* FScroll = nullptr;
};

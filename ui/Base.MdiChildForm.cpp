#include "Base.MdiChildForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A tabbed window's frame whose Tab chain goes on into the main window's: Tab from the window's last control
// (Shift+Tab from its first) goes to the next control of the main window (the navigation bar, the title
// bar's buttons), not round to the window's first, so that the keyboard can leave an open window.
class TMdiSubWindow : public QMdiSubWindow
{
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    bool focusNextPrevChild(bool ANext) override
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus))
            return QMdiSubWindow::focusNextPrevChild(ANext);
        QWidget* widget = focus;
        for (;;) {
            widget = ANext ? widget->nextInFocusChain() : widget->previousInFocusChain();
            if (!widget || widget == focus)
                break;
            if (!TakesTab(widget))
                continue;
            if (isAncestorOf(widget))
                break;
            widget->setFocus(ANext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return QMdiSubWindow::focusNextPrevChild(ANext);
    }

private:
    // A control Tab stops at outside another tabbed window (those behind the active one are not reached).
    bool TakesTab(QWidget* AWidget) const
    {
        if ((AWidget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !AWidget->isVisible() || !AWidget->isEnabled()
            || AWidget->focusProxy() || AWidget->window() != window())
            return false;
        for (QWidget* parent = AWidget->parentWidget(); parent; parent = parent->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(parent) && parent != this)
                return false;
        return true;
    }
};

QPointer<QMdiArea>& Area()
{
    static QPointer<QMdiArea> area;
    return area;
}

} // namespace

TBaseMdiChildForm::TBaseMdiChildForm(QWidget* AOwner) : TBaseLayoutForm(AOwner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A tab smaller than its content scrolls it (a laptop's screen with the navigation bar open), and the
    // control that takes the focus is brought into view.
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("MainLayoutScroll"));
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setWidgetResizable(true);
    delete RootLayout()->replaceWidget(MainLayoutControl(), FScroll);
    FScroll->setWidget(MainLayoutControl());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        if (ANow && FScroll && MainLayoutControl()->isAncestorOf(ANow))
            FScroll->ensureWidgetVisible(ANow, 8, 8);
    });
}

void TBaseMdiChildForm::SetMdiArea(QMdiArea* AArea) { Area() = AArea; }

QMdiArea* TBaseMdiChildForm::MdiArea() { return Area(); }

QWidget* TBaseMdiChildForm::MainWindow()
{
    QMdiArea* area = Area();
    return area ? area->window() : nullptr;
}

void TBaseMdiChildForm::ConstructSteps()
{
    TBaseLayoutForm::ConstructSteps();
    if (QMdiArea* area = Area()) {
        auto* subWindow = new TMdiSubWindow;
        subWindow->setWidget(this);
        FSubWindow = area->addSubWindow(subWindow);
        FSubWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
}

void TBaseMdiChildForm::CloseWindow()
{
    if (FSubWindow)
        FSubWindow->close();
    else
        close();
}

void TBaseMdiChildForm::AfterConstruction()
{
    TBaseLayoutForm::AfterConstruction();
    if (FSubWindow)
        FSubWindow->showMaximized();
}

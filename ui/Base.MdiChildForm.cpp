#include "Base.MdiChildForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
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
    // The area only scrolls: the focus goes to the controls in it.
    FScroll->setFocusPolicy(Qt::NoFocus);
    FScroll->setWidgetResizable(true);
    delete RootLayout()->replaceWidget(MainLayoutControl(), FScroll);
    FScroll->setWidget(MainLayoutControl());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        if (ANow && FScroll && MainLayoutControl()->isAncestorOf(ANow))
            ScrollToShow(ANow);
    });
}

void TBaseMdiChildForm::ScrollToShow(QWidget* AControl)
{
    // The whole control, not only its text cursor (which is all QScrollArea::ensureWidgetVisible shows of an
    // editor); a control larger than the area shows from its top-left corner.
    const QRect shown(AControl->mapTo(MainLayoutControl(), QPoint(0, 0)), AControl->size());
    ScrollToShow(FScroll->horizontalScrollBar(), shown.left(), shown.right(), FScroll->viewport()->width());
    ScrollToShow(FScroll->verticalScrollBar(), shown.top(), shown.bottom(), FScroll->viewport()->height());
}

void TBaseMdiChildForm::ScrollToShow(QScrollBar* ABar, int AFirst, int ALast, int AShown)
{
    constexpr int Margin = 8;
    const int first = AFirst - Margin;
    const int last = ALast + Margin;
    if (first < ABar->value() || last - first >= AShown)
        ABar->setValue(first);
    else if (last >= ABar->value() + AShown)
        ABar->setValue(last - AShown + 1);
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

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

// The scroll area around a tabbed window's layout area: the layout area fills it and is never made smaller
// than its layout's minimum, past which it scrolls (a laptop's screen with the navigation bar open); the
// control that takes the focus is scrolled whole into view. (QScrollArea's own resizing gives a layout that
// wraps text its preferred height, not its minimum, and would scroll a window that fits.)
class TLayoutScrollArea : public QScrollArea
{
public:
    explicit TLayoutScrollArea(QWidget* AParent) : QScrollArea(AParent)
    {
        setObjectName(QStringLiteral("MainLayoutScroll"));
        setFrameShape(QFrame::NoFrame);
        // The area only scrolls: the focus goes to the controls in it.
        setFocusPolicy(Qt::NoFocus);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
            if (ANow && widget() && widget()->isAncestorOf(ANow))
                ScrollToShow(ANow);
        });
    }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AObject == widget() && AEvent->type() == QEvent::LayoutRequest)
            FitContent();
        return QScrollArea::eventFilter(AObject, AEvent);
    }
    bool viewportEvent(QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Resize)
            FitContent();
        return QScrollArea::viewportEvent(AEvent);
    }

private:
    void FitContent()
    {
        if (QWidget* content = widget())
            content->resize(viewport()->size().expandedTo(content->minimumSizeHint()));
    }

    // The whole control, not only its text cursor (which is all ensureWidgetVisible shows of an editor); a
    // control larger than the area shows from its top-left corner.
    void ScrollToShow(const QWidget* AControl)
    {
        const QRect shown(AControl->mapTo(widget(), QPoint(0, 0)), AControl->size());
        ScrollToShow(horizontalScrollBar(), shown.left(), shown.right(), viewport()->width());
        ScrollToShow(verticalScrollBar(), shown.top(), shown.bottom(), viewport()->height());
    }
    // Along one scroll bar: the control's first and last pixel, the length the area shows.
    static void ScrollToShow(QScrollBar* ABar, int AFirst, int ALast, int AShown)
    {
        constexpr int Margin = 8;
        const int first = AFirst - Margin;
        const int last = ALast + Margin;
        if (first < ABar->value() || last - first >= AShown)
            ABar->setValue(first);
        else if (last >= ABar->value() + AShown)
            ABar->setValue(last - AShown + 1);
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
    FScroll = new TLayoutScrollArea(this);
    delete RootLayout()->replaceWidget(MainLayoutControl(), FScroll);
    FScroll->setWidget(MainLayoutControl());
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

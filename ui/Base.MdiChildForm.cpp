#include "Base.MdiChildForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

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
        FSubWindow = area->addSubWindow(this);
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

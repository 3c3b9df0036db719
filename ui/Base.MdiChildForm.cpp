#include "Base.MdiChildForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QPointer<QMdiArea>& Area()
{
    static QPointer<QMdiArea> area;
    return area;
}

} // namespace

TBaseMdiChildForm::TBaseMdiChildForm(QWidget* AOwner) : TBaseLayoutForm(AOwner) { setAttribute(Qt::WA_DeleteOnClose); }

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

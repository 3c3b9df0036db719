#include "Base.LayoutForm.h"

#include <QTabWidget>
#include <QVBoxLayout>

TBaseLayoutForm::TBaseLayoutForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    FMainLayoutControl = new QWidget(this);
    FMainLayoutControl->setObjectName(QStringLiteral("MainLayoutControl"));
    FRootGroup = new QVBoxLayout(FMainLayoutControl);
    FRootGroup->setObjectName(QStringLiteral("MainLayoutControlGroup_Root"));
    FRootGroup->setContentsMargins(10, 10, 10, 10);
    FRootGroup->setSpacing(6);
    RootLayout()->addWidget(FMainLayoutControl, 1);
}

void TBaseLayoutForm::ConstructSteps()
{
    TBaseForm::ConstructSteps();
    SelectFirstTabs();
}

void TBaseLayoutForm::SelectFirstTabs()
{
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        if (tabs->count() > 0)
            tabs->setCurrentIndex(0);
    }
}

void TBaseLayoutForm::LockForm()
{
    TBaseForm::LockForm();
    FMainLayoutControl->setEnabled(false);
}

void TBaseLayoutForm::UnlockForm()
{
    TBaseForm::UnlockForm();
    FMainLayoutControl->setEnabled(true);
}

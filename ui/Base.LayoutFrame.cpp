/*
 * Builds a frame around one content area without margins that takes the root layout's stretch,
 * leaving its vertical group for descendants to fill.
 */
#include "Base.LayoutFrame.h"

#include <QVBoxLayout>

TBaseLayoutFrame::TBaseLayoutFrame(QWidget* AOwner) : TBaseFrame(AOwner)
{
    FMainLayoutControl = new QWidget(this);
    FMainLayoutControl->setObjectName(QStringLiteral("MainLayoutControl"));
    FRootGroup = new QVBoxLayout(FMainLayoutControl);
    FRootGroup->setObjectName(QStringLiteral("MainLayoutControlGroup_Root"));
    FRootGroup->setContentsMargins(0, 0, 0, 0);
    RootLayout()->addWidget(FMainLayoutControl, 1);
}

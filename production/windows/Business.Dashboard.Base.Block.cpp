#include "Business.Dashboard.Base.Block.h"

#include "Zo.Skin.Colors.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TDashboardBaseBlock::TDashboardBaseBlock(QWidget* AOwner) : TBaseFrame(AOwner)
{
    RootLayout()->setContentsMargins(0, 0, 16, 16);
    FContent = new QFrame(this);
    FContent->setObjectName(QStringLiteral("Content"));
    FContent->setFrameShape(QFrame::NoFrame);
    FContentLayout = new QVBoxLayout(FContent);
    FContentLayout->setContentsMargins(12, 8, 12, 12);
    FContentLayout->setSpacing(0);
    RootLayout()->addWidget(FContent, 1);
}

void TDashboardBaseBlock::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseFrame::SkinChanged(ASkin);
    const QColor color = TSkinColors::GetContentColor();
    if (!color.isValid())
        return;
    QPalette palette = FContent->palette();
    palette.setColor(QPalette::Window, color);
    FContent->setPalette(palette);
    FContent->setAutoFillBackground(true);
}

QColor TDashboardBaseBlock::DimmedTextColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

QLabel* TDashboardBaseBlock::CreateEmptyDataLabel(QWidget* AParent)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QStringLiteral("lbEmptyData"));
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("<Sem dados para exibir>"));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

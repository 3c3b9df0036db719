/*
 * Lays out one title and value pair, whose title is fixed at construction while the value starts
 * empty and is replaced through SetTimeValue.
 */
#include "Business.Dashboard.MachineLoadInfo.Block.h"

#include <QLabel>
#include <QVBoxLayout>

TDashboardMachineLoadInfoBlock::TDashboardMachineLoadInfoBlock(QWidget* AOwner, const QString& ATitle)
    : TBaseFrame(AOwner)
{
    FTitle = new QLabel(ATitle, this);
    FTitle->setObjectName(QStringLiteral("ctTimeTitle"));
    FTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FTitle->setMinimumHeight(17);
    FValue = new QLabel(this);
    FValue->setObjectName(QStringLiteral("ctTimeValue"));
    FValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FValue->setMinimumHeight(30);
    // Starting from the label's own font keeps its family; only the pixel size and the weight
    // change.
    QFont font = FValue->font();
    font.setPixelSize(22);
    font.setBold(true);
    FValue->setFont(font);
    // Equal stretches above and below hold the pair in the vertical middle at whatever height the
    // block gets.
    RootLayout()->addStretch(1);
    RootLayout()->addWidget(FTitle);
    RootLayout()->addSpacing(8);
    RootLayout()->addWidget(FValue);
    RootLayout()->addStretch(1);
}

void TDashboardMachineLoadInfoBlock::SetTimeValue(const QString& AValue) { FValue->setText(AValue); }

QString TDashboardMachineLoadInfoBlock::TimeTitle() const { return FTitle->text(); }

QString TDashboardMachineLoadInfoBlock::TimeValue() const { return FValue->text(); }

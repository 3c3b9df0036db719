#include "Business.Dashboard.TimesheetOpenedProductiveInfo.Block.h"

#include "Business.ProdOrdItem.Functions.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Zo.Skin.Colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TDashboardTimesheetOpenedProductiveInfoBlock::TDashboardTimesheetOpenedProductiveInfoBlock(
    QWidget* AOwner, const TTimesheetOpenedProductiveDto& AInfo)
    : TDashboardTimesheetOpenedInfoBlock(AOwner, AInfo)
{
    if (AOwner)
        AOwner->setFixedHeight(81);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    const auto half = [&](const QString& ACaption, const QString& AName) {
        auto* caption = new QLabel(ACaption, this);
        auto* value = new QLabel(this);
        value->setObjectName(AName);
        auto* box = new QHBoxLayout();
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        box->addWidget(caption);
        box->addWidget(value, 1);
        row->addLayout(box, 1);
        return value;
    };
    FExpectedTime = half(QStringLiteral("Previsto:"), QStringLiteral("lbExpectedTime"));
    FRegisteredTime = half(QStringLiteral("Realizado:"), QStringLiteral("lbRegisteredTime"));
    TextLayout()->addLayout(row);

    FExpectedTime->setText(AInfo.ExpectedTotalTimeWithSetupFormatted());
    QPalette dimmed = FExpectedTime->palette();
    dimmed.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    FExpectedTime->setPalette(dimmed);
    FRegisteredTime->setText(AInfo.RegisteredTimeFormatted());
    FRegisteredColor = RegisteredTimeColor(AInfo.ExpectedTotalTimeWithSetupInSeconds(), AInfo.FRegisteredTimeInSeconds);
    QPalette palette = FRegisteredTime->palette();
    palette.setColor(QPalette::WindowText, FRegisteredColor);
    FRegisteredTime->setPalette(palette);
    QFont bold = FRegisteredTime->font();
    bold.setBold(true);
    FRegisteredTime->setFont(bold);
}

QColor TDashboardTimesheetOpenedProductiveInfoBlock::RegisteredTimeColor(qint64 AExpectedTimeInSeconds,
                                                                         qint64 ARegisteredTimeInSeconds)
{
    const double completion =
        TProdOrdItemFunctions::CalculateCompletionPercent(AExpectedTimeInSeconds, ARegisteredTimeInSeconds);
    if (completion > 100.0)
        return TSkinMaterialColors::Red800();
    if (completion > 95.0)
        return TSkinMaterialColors::Yellow800();
    return TSkinMaterialColors::Green800();
}

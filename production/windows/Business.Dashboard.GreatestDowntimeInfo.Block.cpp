/*
 * Turns one downtime item and the list's total into a title and a progress bar, keeping both
 * values unscaled beside the bar.
 */
#include "Business.Dashboard.GreatestDowntimeInfo.Block.h"

#include "Business.Dashboard.Base.Block.h"
#include "Business.TimesheetDowntime.Greatest.Dto.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

TDashboardGreatestDowntimeInfoBlock::TDashboardGreatestDowntimeInfoBlock(QWidget* AOwner,
                                                                         const TTimesheetDowntimeGreatestDto& AItem,
                                                                         qint64 ATotal)
    : TBaseFrame(AOwner), FTotal(ATotal), FPosition(AItem.FElapsedTimeInSeconds)
{
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("lbTitle"));
    // Plain text keeps a title containing characters such as < from being read as markup.
    FTitle->setTextFormat(Qt::PlainText);
    FTitle->setText(AItem.FJobDowntimeTitle);
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("pbElapsedTime"));
    FBar->setTextVisible(true);
    FBar->setAlignment(Qt::AlignCenter);
    // QProgressBar takes int and turns a maximum of 0 into a busy indicator.
    const qint64 maximum = std::max<qint64>(1, ATotal);
    // Maximum and value are divided by the same whole number, so their ratio holds up to rounding.
    // A total of 7200 gives scale 1; 5,000,000,000 gives 2 + 1 = 3 and a maximum of 1,666,666,666.
    const qint64 scale = maximum > std::numeric_limits<int>::max() ? maximum / std::numeric_limits<int>::max() + 1 : 1;
    FBar->setRange(0, static_cast<int>(maximum / scale));
    // Clamped first, because QProgressBar ignores a value outside its range.
    FBar->setValue(static_cast<int>(std::clamp<qint64>(FPosition, 0, maximum) / scale));
    FBar->setFormat(ElapsedTimeText(AItem));
    RootLayout()->setContentsMargins(0, 2, 0, 6);
    RootLayout()->setSpacing(2);
    RootLayout()->addWidget(FTitle);
    RootLayout()->addWidget(FBar);
}

QString TDashboardGreatestDowntimeInfoBlock::ElapsedTimeText(const TTimesheetDowntimeGreatestDto& AItem)
{
    if (AItem.FElapsedTimeInSeconds < 60)
        return QStringLiteral("%1 segs.").arg(AItem.FElapsedTimeInSeconds);
    // Tested before the minutes are assumed: 3599 seconds still read as minutes, 3600 as hours.
    if (AItem.FElapsedTimeInSeconds >= 3600)
        return QStringLiteral("%1 hrs.").arg(TDashboardBaseBlock::ShortestNumberText(AItem.ElapsedTimeInHours()));
    return QStringLiteral("%1 mins.").arg(TDashboardBaseBlock::ShortestNumberText(AItem.ElapsedTimeInMinutes()));
}

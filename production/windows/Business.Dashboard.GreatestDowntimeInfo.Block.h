#pragma once

#include "Base.Frame.h"

class QLabel;
class QProgressBar;
class TTimesheetDowntimeGreatestDto;

// One downtime reason of the greatest downtimes: its title above a bar whose maximum is the total of the
// listed reasons and whose text is the reason's time ("30 segs.", "10 mins.", "2 hrs."). The bar's range
// is scaled into int and never has a maximum of 0.
class TDashboardGreatestDowntimeInfoBlock : public TBaseFrame
{
    Q_OBJECT

public:
    TDashboardGreatestDowntimeInfoBlock(QWidget* AOwner, const TTimesheetDowntimeGreatestDto& AItem, qint64 ATotal);
    QString ClassName() const override { return QStringLiteral("TDashboardGreatestDowntimeInfoBlock"); }

    // Under 60 seconds "%s segs." of the whole seconds; from 3600 "%s hrs." of the hours, else "%s mins."
    // of the minutes (both cut to one decimal, shortest form, the locale's decimal separator).
    static QString ElapsedTimeText(const TTimesheetDowntimeGreatestDto& AItem);

    QLabel* lbTitle() const { return FTitle; }
    QProgressBar* pbElapsedTime() const { return FBar; }
    // The maximum and position as given, before scaling.
    qint64 Total() const { return FTotal; }
    qint64 Position() const { return FPosition; }

private:
    QLabel* FTitle = nullptr;
    QProgressBar* FBar = nullptr;
    qint64 FTotal = 0;
    qint64 FPosition = 0;
};

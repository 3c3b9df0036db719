#pragma once

#include "Business.Dashboard.TimesheetOpenedInfo.Block.h"

#include <QColor>

class TTimesheetOpenedProductiveDto;

// The card of a running setup or production: the base card and a row with the expected time (with
// setup) and the time registered so far, whose colour tells how far the operation has come.
class TDashboardTimesheetOpenedProductiveInfoBlock : public TDashboardTimesheetOpenedInfoBlock
{
    Q_OBJECT

public:
    TDashboardTimesheetOpenedProductiveInfoBlock(QWidget* AOwner, const TTimesheetOpenedProductiveDto& AInfo);
    QString ClassName() const override { return QStringLiteral("TDashboardTimesheetOpenedProductiveInfoBlock"); }

    // Red800 above 100 % of the expected time, Yellow800 above 95 %, Green800 otherwise (also without an
    // expected time, whose completion is 0).
    static QColor RegisteredTimeColor(qint64 AExpectedTimeInSeconds, qint64 ARegisteredTimeInSeconds);

    QLabel* lbExpectedTime() const { return FExpectedTime; }
    QLabel* lbRegisteredTime() const { return FRegisteredTime; }
    QColor RegisteredTimeTextColor() const { return FRegisteredColor; }

private:
    QLabel* FExpectedTime = nullptr;
    QLabel* FRegisteredTime = nullptr;
    QColor FRegisteredColor;
};

#pragma once

#include "Business.Dashboard.TimesheetOpenedInfo.Block.h"

#include <QColor>

class TTimesheetOpenedProductiveDto;

// The card of a running setup or production: the base card and a row with the expected time (with
// setup, dimmed) and the time registered so far (bold), whose colour tells how far the operation has come.
class TDashboardTimesheetOpenedProductiveInfoBlock
{
public:
    TDashboardTimesheetOpenedProductiveInfoBlock() = delete;

    // The height of the card with its row of times.
    static constexpr int CardHeight = 81;

    static void Fill(TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedProductiveDto& AInfo);

    // Red800 above 100 % of the expected time, Yellow800 above 95 %, Green800 otherwise (also without an
    // expected time, whose completion is 0).
    static QColor RegisteredTimeColor(qint64 AExpectedTimeInSeconds, qint64 ARegisteredTimeInSeconds);
    static QString ExpectedTimeText(const TDashboardTimesheetOpenedCard& ACard);
    static QString RegisteredTimeText(const TDashboardTimesheetOpenedCard& ACard);
};

/*
 * Adds the expected and registered times to a card and turns them into text and colour. Fill
 * stores seconds, and the other methods format them when the card is painted or its hint is asked
 * for.
 */
#include "Business.Dashboard.TimesheetOpenedProductiveInfo.Block.h"

#include "Business.Calculation.Exceptions.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Zo.Functions.h"
#include "Zo.Skin.Colors.h"

void TDashboardTimesheetOpenedProductiveInfoBlock::Fill(TDashboardTimesheetOpenedCard& ACard,
                                                        const TTimesheetOpenedProductiveDto& AInfo)
{
    // The base fill sets the lines and the picture; HasTimes then switches the card to four rows
    // and the greater height.
    TDashboardTimesheetOpenedInfoBlock::Fill(ACard, AInfo);
    ACard.HasTimes = true;
    ACard.RegisteredTimeInSeconds = AInfo.FRegisteredTimeInSeconds;
    // An order whose expected time passes what can be computed shows that on its card, not a failed list.
    try {
        ACard.ExpectedTimeInSeconds = AInfo.ExpectedTotalTimeWithSetupInSeconds();
    } catch (const ERangeError&) {
        // -1 is a marker, not a time: ExpectedTimeText tests for it before formatting.
        ACard.ExpectedTimeInSeconds = -1;
    }
}

QString TDashboardTimesheetOpenedProductiveInfoBlock::ExpectedTimeText(const TDashboardTimesheetOpenedCard& ACard)
{
    return ACard.ExpectedTimeInSeconds < 0 ? QStringLiteral("Excede o limite")
                                           : SecondsToTimeText(ACard.ExpectedTimeInSeconds);
}

QString TDashboardTimesheetOpenedProductiveInfoBlock::RegisteredTimeText(const TDashboardTimesheetOpenedCard& ACard)
{
    return SecondsToTimeText(ACard.RegisteredTimeInSeconds);
}

QColor TDashboardTimesheetOpenedProductiveInfoBlock::RegisteredTimeColor(qint64 AExpectedTimeInSeconds,
                                                                         qint64 ARegisteredTimeInSeconds)
{
    const double completion =
        TProdOrdItemFunctions::CalculateCompletionPercent(AExpectedTimeInSeconds, ARegisteredTimeInSeconds);
    // The limits are exclusive and tested from the top: 960 s of 1000 s is 96 %, so yellow, and
    // exactly 100 % is still yellow.
    if (completion > 100.0)
        return TSkinMaterialColors::Red800();
    if (completion > 95.0)
        return TSkinMaterialColors::Yellow800();
    return TSkinMaterialColors::Green800();
}

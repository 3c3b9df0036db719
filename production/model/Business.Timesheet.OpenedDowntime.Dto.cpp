#include "Business.Timesheet.OpenedDowntime.Dto.h"

#include "Business.Calculation.Exceptions.h"
#include "Business.Timesheet.Functions.h"
#include "Zo.Functions.h"

int TTimesheetOpenedDowntimeDto::ElapsedTimeInSeconds() const
{
    const qint64 seconds = FStartDatetime.SecondsTo(TTimesheetFunctions::GetCurrentDateTime());
    return CheckedInt32(seconds < 0 ? -seconds : seconds, "The elapsed time in seconds");
}

QString TTimesheetOpenedDowntimeDto::ElapsedTimeFormatted() const { return SecondsToTimeText(ElapsedTimeInSeconds()); }

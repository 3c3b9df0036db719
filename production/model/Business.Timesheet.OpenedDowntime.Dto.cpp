#include "Business.Timesheet.OpenedDowntime.Dto.h"

#include "Business.Timesheet.Functions.h"
#include "Zo.Functions.h"

#include <algorithm>
#include <limits>

int TTimesheetOpenedDowntimeDto::ElapsedTimeInSeconds() const
{
    // Read while a grid loads the list: one odd row must not break it.
    if (IsEmptyDate(FStartDatetime))
        return 0;
    const qint64 seconds = FStartDatetime.SecondsTo(TTimesheetFunctions::GetCurrentDateTime());
    return static_cast<int>(std::min<qint64>(seconds < 0 ? -seconds : seconds, std::numeric_limits<int>::max()));
}

QString TTimesheetOpenedDowntimeDto::ElapsedTimeFormatted() const { return SecondsToTimeText(ElapsedTimeInSeconds()); }

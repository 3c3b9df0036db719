/*
 * Brings date-times to the whole second, so that values from the clock and from
 * neighbouring-second arithmetic compare equal when their seconds match.
 */
#include "Business.Timesheet.Functions.h"

namespace {

// Wall-clock values pass through Qt as naive UTC values: no zone, no daylight-saving gaps.
TDateTime WithoutMSecs(const QDateTime& AValue)
{
    // Rebuilding the time from three parts drops the milliseconds: 10:00:00.900 becomes 10:00:00.
    const QTime time = AValue.time();
    return TDateTime::FromDateAndTime(AValue.date(), QTime(time.hour(), time.minute(), time.second()));
}

} // namespace

TDateTime TTimesheetFunctions::GetDateTime(TDateTime ADateTime) { return WithoutMSecs(ADateTime.ToQDateTime()); }

TDateTime TTimesheetFunctions::GetCurrentDateTime() { return GetDateTime(TClock::Now()); }

TDateTime TTimesheetFunctions::GetPriorDateTime(TDateTime ACurrentDateTime)
{
    // Shifts first, then cuts: 10:00:00.700 gives 09:59:59.
    return WithoutMSecs(ACurrentDateTime.ToQDateTime().addMSecs(-1000));
}

TDateTime TTimesheetFunctions::GetNextDateTime(TDateTime ACurrentDateTime)
{
    return WithoutMSecs(ACurrentDateTime.ToQDateTime().addMSecs(1000));
}

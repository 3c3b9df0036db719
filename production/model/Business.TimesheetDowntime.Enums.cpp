/*
 * Names a downtime period through the enum's run-time metadata.
 */
#include "Business.TimesheetDowntime.Enums.h"

#include "Zo.RttiUtils.h"

QString TGreatestDowntimesPeriodEnumHelper::ToName(TGreatestDowntimesPeriodEnum AValue)
{
    return TRttiUtils::EnumToString(AValue);
}

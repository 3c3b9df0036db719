/*
 * Converts statuses to names and back through the enum's run-time metadata, so renaming an
 * enumerator changes the accepted text.
 */
#include "Business.Timesheet.Enums.h"

#include "Zo.RttiUtils.h"

QString TTimesheetStatusEnumHelper::ToName(TTimesheetStatusEnum AValue) { return TRttiUtils::EnumToString(AValue); }

TTimesheetStatusEnum TTimesheetStatusEnumHelper::Parse(const QString& AText)
{
    return TRttiUtils::StringToEnum<TTimesheetStatusEnum>(AText);
}

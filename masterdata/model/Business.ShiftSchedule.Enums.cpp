/*
 * Maps weekdays to captions and list numbers to weekdays. The two use different bases: captions
 * count from 0, list numbers from 1.
 */
#include "Business.ShiftSchedule.Enums.h"

#include "Business.ShiftSchedule.Consts.h"

QString TShiftDayOfTheWeekEnumHelper::Caption(TShiftDayOfTheWeekEnum AValue)
{
    // Relies on the enum's order, Monday = 0 to Sunday = 6; reordering it would shift the
    // captions.
    return Caption(static_cast<int>(AValue));
}

QString TShiftDayOfTheWeekEnumHelper::Caption(int AOrdinal)
{
    switch (AOrdinal) {
    case 0:
        return TShiftScheduleConsts::MondayCaption();
    case 1:
        return TShiftScheduleConsts::TuesdayCaption();
    case 2:
        return TShiftScheduleConsts::WednesdayCaption();
    case 3:
        return TShiftScheduleConsts::ThursdayCaption();
    case 4:
        return TShiftScheduleConsts::FridayCaption();
    case 5:
        return TShiftScheduleConsts::SaturdayCaption();
    default:
        return TShiftScheduleConsts::SundayCaption();
    }
}

TShiftDayOfTheWeekEnum TShiftDayOfTheWeekEnumHelper::FromNumber(int ANumber)
{
    // The number 3 becomes ordinal 2, Wednesday; 0 and 7 both fall through to Sunday.
    if (ANumber >= 1 && ANumber <= 6)
        return static_cast<TShiftDayOfTheWeekEnum>(ANumber - 1);
    return TShiftDayOfTheWeekEnum::Sunday;
}

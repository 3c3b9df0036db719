/*
 * A shift-schedule record that differs from its base only by giving Saturday as its weekday.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleSatDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleSatDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Saturday; }
};

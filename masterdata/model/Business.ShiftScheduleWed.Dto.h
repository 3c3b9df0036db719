/*
 * A shift-schedule record that differs from its base only by giving Wednesday as its weekday.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleWedDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleWedDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Wednesday; }
};

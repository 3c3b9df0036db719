/*
 * A shift-schedule record that differs from its base only by giving Tuesday as its weekday.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleTueDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleTueDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Tuesday; }
};

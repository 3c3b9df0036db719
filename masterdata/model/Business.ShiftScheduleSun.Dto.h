/*
 * A shift-schedule record that differs from its base only by giving Sunday as its weekday.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleSunDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleSunDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Sunday; }
};

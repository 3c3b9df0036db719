/*
 * A shift-schedule record that differs from its base only by giving Thursday as its weekday.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleThuDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleThuDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Thursday; }
};

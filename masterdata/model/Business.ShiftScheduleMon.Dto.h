/*
 * Defines the Monday interval, which differs from its base only in the day it answers.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleMonDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleMonDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Monday; }
};

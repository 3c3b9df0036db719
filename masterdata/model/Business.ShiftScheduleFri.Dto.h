/*
 * Defines the Friday interval, which differs from its base only in the day it answers.
 */
#pragma once

#include "Business.ShiftSchedule.Dto.h"

class TShiftScheduleFriDto : public TShiftScheduleDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleFriDto)

public:
    TShiftDayOfTheWeekEnum DayOfTheWeek() const override { return TShiftDayOfTheWeekEnum::Friday; }
};

#pragma once

#include "Business.ShiftSchedule.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Main.Dto.h"

// One working interval of a shift on one weekday; each weekday has its own class that answers its day.
class TShiftScheduleDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftScheduleDto)
    Q_PROPERTY(int ShiftId MEMBER FShiftId)
    Q_PROPERTY(TTime StartTime MEMBER FStartTime)
    Q_PROPERTY(TTime FinishTime MEMBER FFinishTime)
    Q_PROPERTY(ShiftScheduleEnums::TShiftDayOfTheWeekEnum DayOfTheWeek READ DayOfTheWeek)

public:
    virtual TShiftDayOfTheWeekEnum DayOfTheWeek() const = 0;

    int FShiftId = 0;
    TTime FStartTime;
    TTime FFinishTime;
};

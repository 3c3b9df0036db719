/*
 * Carries a shift's title and efficiency with seven lists of working intervals, one for each
 * weekday. Each list has its own element class, and that class, not a stored field, tells the day
 * of an interval. The shift creates the lists with itself, lends them through its accessors and
 * frees them at its end.
 */
#pragma once

#include "Business.ShiftScheduleFri.Dto.h"
#include "Business.ShiftScheduleMon.Dto.h"
#include "Business.ShiftScheduleSat.Dto.h"
#include "Business.ShiftScheduleSun.Dto.h"
#include "Business.ShiftScheduleThu.Dto.h"
#include "Business.ShiftScheduleTue.Dto.h"
#include "Business.ShiftScheduleWed.Dto.h"
#include "Zo.ObjectList.h"

// A production shift: its efficiency (percent, above 0 and at most 100) and the intervals of each weekday.
class TShiftDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TShiftDto)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(double Efficiency MEMBER FEfficiency)
    Q_PROPERTY(TObjectListBase* SchedulesMon READ SchedulesMon)
    Q_PROPERTY(TObjectListBase* SchedulesTue READ SchedulesTue)
    Q_PROPERTY(TObjectListBase* SchedulesWed READ SchedulesWed)
    Q_PROPERTY(TObjectListBase* SchedulesThu READ SchedulesThu)
    Q_PROPERTY(TObjectListBase* SchedulesFri READ SchedulesFri)
    Q_PROPERTY(TObjectListBase* SchedulesSat READ SchedulesSat)
    Q_PROPERTY(TObjectListBase* SchedulesSun READ SchedulesSun)

public:
    // The accessors lend pointers that stay owned by the shift: callers fill or read the lists but
    // must not delete them. The matching properties show the lists only as TObjectListBase*, so
    // code that needs the weekday's element type should call these methods.
    TObjectList<TShiftScheduleMonDto>* SchedulesMon() const { return FSchedulesMon.get(); }
    TObjectList<TShiftScheduleTueDto>* SchedulesTue() const { return FSchedulesTue.get(); }
    TObjectList<TShiftScheduleWedDto>* SchedulesWed() const { return FSchedulesWed.get(); }
    TObjectList<TShiftScheduleThuDto>* SchedulesThu() const { return FSchedulesThu.get(); }
    TObjectList<TShiftScheduleFriDto>* SchedulesFri() const { return FSchedulesFri.get(); }
    TObjectList<TShiftScheduleSatDto>* SchedulesSat() const { return FSchedulesSat.get(); }
    TObjectList<TShiftScheduleSunDto>* SchedulesSun() const { return FSchedulesSun.get(); }

    QString FTitle;
    // Starts at 0, which lies outside the permitted range, so a valid shift needs it set.
    double FEfficiency = 0.0;

private:
    // The element type fixes the weekday. Moving an interval to another day therefore takes a new
    // object of that day's class, not a changed field.
    std::unique_ptr<TObjectList<TShiftScheduleMonDto>> FSchedulesMon =
        std::make_unique<TObjectList<TShiftScheduleMonDto>>();
    std::unique_ptr<TObjectList<TShiftScheduleTueDto>> FSchedulesTue =
        std::make_unique<TObjectList<TShiftScheduleTueDto>>();
    std::unique_ptr<TObjectList<TShiftScheduleWedDto>> FSchedulesWed =
        std::make_unique<TObjectList<TShiftScheduleWedDto>>();
    std::unique_ptr<TObjectList<TShiftScheduleThuDto>> FSchedulesThu =
        std::make_unique<TObjectList<TShiftScheduleThuDto>>();
    std::unique_ptr<TObjectList<TShiftScheduleFriDto>> FSchedulesFri =
        std::make_unique<TObjectList<TShiftScheduleFriDto>>();
    std::unique_ptr<TObjectList<TShiftScheduleSatDto>> FSchedulesSat =
        std::make_unique<TObjectList<TShiftScheduleSatDto>>();
    std::unique_ptr<TObjectList<TShiftScheduleSunDto>> FSchedulesSun =
        std::make_unique<TObjectList<TShiftScheduleSunDto>>();
};

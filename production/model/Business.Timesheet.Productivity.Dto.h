/*
 * Pairs a status with its elapsed seconds and its percentage, and converts the seconds to hours
 * and minutes on request.
 */
#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.Functions.h"
#include "Zo.Model.Dto.h"

// The share of one status in a job resource's time. Hours and minutes are cut to 2 decimals.
class TTimesheetProductivityDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetProductivityDto)
    Q_PROPERTY(TimesheetEnums::TTimesheetStatusEnum TimesheetStatus MEMBER FTimesheetStatus)
    Q_PROPERTY(double Percent MEMBER FPercent)
    Q_PROPERTY(int ElapsedTimeInSeconds MEMBER FElapsedTimeInSeconds)
    Q_PROPERTY(double ElapsedTimeInHours READ ElapsedTimeInHours)
    Q_PROPERTY(double ElapsedTimeInMinutes READ ElapsedTimeInMinutes)

public:
    // 5000 s is 1.388... hours and reads as 1.38, not 1.39; sum the seconds, not these cut values.
    double ElapsedTimeInHours() const { return SecondsToHours(FElapsedTimeInSeconds, 2); }
    double ElapsedTimeInMinutes() const { return SecondsToMinutes(FElapsedTimeInSeconds, 2); }

    TTimesheetStatusEnum FTimesheetStatus = TTimesheetStatusEnum::Idle;
    // Stored as given, not derived from the seconds here.
    double FPercent = 0.0;
    int FElapsedTimeInSeconds = 0;
};

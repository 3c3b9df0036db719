#pragma once

#include "Zo.Functions.h"
#include "Zo.Model.Dto.h"

// One of the downtime reasons that took the most time in a period. Hours and minutes are cut to 1 decimal.
class TTimesheetDowntimeGreatestDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetDowntimeGreatestDto)
    Q_PROPERTY(int Sequence MEMBER FSequence)
    Q_PROPERTY(int JobDowntimeId MEMBER FJobDowntimeId)
    Q_PROPERTY(QString JobDowntimeTitle MEMBER FJobDowntimeTitle)
    Q_PROPERTY(int ElapsedTimeInSeconds MEMBER FElapsedTimeInSeconds)
    Q_PROPERTY(double ElapsedTimeInHours READ ElapsedTimeInHours)
    Q_PROPERTY(double ElapsedTimeInMinutes READ ElapsedTimeInMinutes)

public:
    double ElapsedTimeInHours() const { return SecondsToHours(FElapsedTimeInSeconds, 1); }
    double ElapsedTimeInMinutes() const { return SecondsToMinutes(FElapsedTimeInSeconds, 1); }

    int FSequence = 0;
    int FJobDowntimeId = 0;
    QString FJobDowntimeTitle;
    int FElapsedTimeInSeconds = 0;
};

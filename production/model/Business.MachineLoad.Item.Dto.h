/*
 * Carries the available and occupied seconds of one job type and derives the other figures from
 * them. Remaining time, rate and the formatted texts are computed on each read, so they follow the
 * two stored times and have no setter.
 */
#pragma once

#include "Business.MachineLoad.Functions.h"
#include "Zo.Model.Dto.h"

// The load of one job type in a period.
class TMachineLoadItemDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TMachineLoadItemDto)
    Q_PROPERTY(int JobTypeId MEMBER FJobTypeId)
    Q_PROPERTY(QString JobTypeName MEMBER FJobTypeName)
    Q_PROPERTY(int AvailableTimeInSeconds MEMBER FAvailableTimeInSeconds)
    Q_PROPERTY(QString AvailableTimeFormatted READ AvailableTimeFormatted)
    Q_PROPERTY(int OccupiedTimeInSeconds MEMBER FOccupiedTimeInSeconds)
    Q_PROPERTY(QString OccupiedTimeFormatted READ OccupiedTimeFormatted)
    Q_PROPERTY(qint64 RemainingTimeInSeconds READ RemainingTimeInSeconds)
    Q_PROPERTY(QString RemainingTimeFormatted READ RemainingTimeFormatted)
    Q_PROPERTY(double OccupancyRate READ OccupancyRate)
    Q_PROPERTY(QString OccupancyRateFormatted READ OccupancyRateFormatted)

public:
    QString AvailableTimeFormatted() const { return TMachineLoadFunctions::FormatTime(FAvailableTimeInSeconds); }
    QString OccupiedTimeFormatted() const { return TMachineLoadFunctions::FormatTime(FOccupiedTimeInSeconds); }
    // Returns 64 bits because the difference of two ints can pass the int range. The operands are
    // widened by the call, so the range error of CalculateRemainingTime cannot arise from here.
    qint64 RemainingTimeInSeconds() const
    {
        return TMachineLoadFunctions::CalculateRemainingTime(FAvailableTimeInSeconds, FOccupiedTimeInSeconds);
    }
    QString RemainingTimeFormatted() const { return TMachineLoadFunctions::FormatTime(RemainingTimeInSeconds()); }
    double OccupancyRate() const
    {
        return TMachineLoadFunctions::CalculateOccupancyRate(FAvailableTimeInSeconds, FOccupiedTimeInSeconds);
    }
    // Formats the rate after it was cut, so the rounding in the text does not raise it: 2 of 3
    // seconds shows 66.66, not 66.67.
    QString OccupancyRateFormatted() const { return TMachineLoadFunctions::FormatOccupancyRate(OccupancyRate()); }

    int FJobTypeId = 0;
    QString FJobTypeName;
    int FAvailableTimeInSeconds = 0;
    int FOccupiedTimeInSeconds = 0;
};

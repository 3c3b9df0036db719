/*
 * Describes the machine load of a period as an object whose properties can be read by name through
 * Qt's meta-object system. The period and its dates are stored, while the totals are computed from
 * the items at each read, so they follow changes to the list. Remaining time and occupancy rate
 * build on the two sums, and the formatted variants build on those numbers.
 */
#pragma once

#include "Business.MachineLoad.Enums.h"
#include "Business.MachineLoad.Item.Dto.h"
#include "Zo.DateTime.h"
#include "Zo.ObjectList.h"

// The load of a period: the job types' items and their totals. The total rate is the rate of the sums,
// not an average of the items' rates.
class TMachineLoadDto : public TDto
{
    // The totals have no setter, so a value for them cannot be written through the property.
    Q_GADGET
    ZO_JSON_OBJECT(TMachineLoadDto)
    Q_PROPERTY(MachineLoadEnums::TMachineLoadPeriodEnum Period MEMBER FPeriod)
    Q_PROPERTY(TDate InitialDate MEMBER FInitialDate)
    Q_PROPERTY(TDate FinalDate MEMBER FFinalDate)
    Q_PROPERTY(qint64 AvailableTimeInSeconds READ AvailableTimeInSeconds)
    Q_PROPERTY(QString AvailableTimeFormatted READ AvailableTimeFormatted)
    Q_PROPERTY(qint64 OccupiedTimeInSeconds READ OccupiedTimeInSeconds)
    Q_PROPERTY(QString OccupiedTimeFormatted READ OccupiedTimeFormatted)
    Q_PROPERTY(qint64 RemainingTimeInSeconds READ RemainingTimeInSeconds)
    Q_PROPERTY(QString RemainingTimeFormatted READ RemainingTimeFormatted)
    Q_PROPERTY(double OccupancyRate READ OccupancyRate)
    Q_PROPERTY(QString OccupancyRateFormatted READ OccupancyRateFormatted)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    // The list stays owned by this object: callers may use the pointer while the object lives but
    // must not delete it.
    TObjectList<TMachineLoadItemDto>* Items() const { return FItems.get(); }

    qint64 AvailableTimeInSeconds() const;
    QString AvailableTimeFormatted() const { return TMachineLoadFunctions::FormatTime(AvailableTimeInSeconds()); }
    qint64 OccupiedTimeInSeconds() const;
    QString OccupiedTimeFormatted() const { return TMachineLoadFunctions::FormatTime(OccupiedTimeInSeconds()); }
    qint64 RemainingTimeInSeconds() const
    {
        return TMachineLoadFunctions::CalculateRemainingTime(AvailableTimeInSeconds(), OccupiedTimeInSeconds());
    }
    QString RemainingTimeFormatted() const { return TMachineLoadFunctions::FormatTime(RemainingTimeInSeconds()); }
    double OccupancyRate() const
    {
        return TMachineLoadFunctions::CalculateOccupancyRate(AvailableTimeInSeconds(), OccupiedTimeInSeconds());
    }
    QString OccupancyRateFormatted() const { return TMachineLoadFunctions::FormatOccupancyRate(OccupancyRate()); }

    TMachineLoadPeriodEnum FPeriod = TMachineLoadPeriodEnum::ThirtyDays;
    TDate FInitialDate;
    TDate FFinalDate;

private:
    // Created together with the object, so the sums can walk the list without a null test.
    std::unique_ptr<TObjectList<TMachineLoadItemDto>> FItems = std::make_unique<TObjectList<TMachineLoadItemDto>>();
};

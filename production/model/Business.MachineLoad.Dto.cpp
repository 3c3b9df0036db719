/*
 * Adds up the available and the occupied seconds of the items at each call; an empty list gives 0.
 */
#include "Business.MachineLoad.Dto.h"

qint64 TMachineLoadDto::AvailableTimeInSeconds() const
{
    qint64 sum = 0;
    for (const TMachineLoadItemDto* item : *FItems)
        sum += item->FAvailableTimeInSeconds;
    return sum;
}

qint64 TMachineLoadDto::OccupiedTimeInSeconds() const
{
    qint64 sum = 0;
    for (const TMachineLoadItemDto* item : *FItems)
        sum += item->FOccupiedTimeInSeconds;
    return sum;
}

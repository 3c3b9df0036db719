#pragma once

#include <QString>

// Remaining time and occupancy of the job resources. Sums of seconds are 64-bit: a plant's available
// time over 90 days passes the 32-bit range with a few hundred resources.
class TMachineLoadFunctions
{
public:
    // 0 when the available time is 0 or less; else occupied / available x 100 cut to 2 decimals (rates
    // above 100 occur and are kept).
    static double CalculateOccupancyRate(qint64 AAvailableTimeInSeconds, qint64 AOccupiedTimeInSeconds);
    // Available minus occupied; negative when over-booked.
    static qint64 CalculateRemainingTime(qint64 AAvailableTimeInSeconds, qint64 AOccupiedTimeInSeconds);
    // The rate rounded to two decimals with the locale's decimal separator, a blank and "%": "75,00 %".
    static QString FormatOccupancyRate(double AOccupancyRate);
    // "hh:mm:ss" of 64-bit seconds, hours not wrapped, "-" in front of a negative value.
    static QString FormatTime(qint64 ASeconds);
};

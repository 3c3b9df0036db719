#pragma once

#include "Business.Timesheet.Opened.Dto.h"
#include "Zo.DateTime.h"

// A running downtime. Its elapsed time is read from the clock at every access.
class TTimesheetOpenedDowntimeDto : public TTimesheetOpenedDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetOpenedDowntimeDto)
    Q_PROPERTY(int JobDowntimeId MEMBER FJobDowntimeId)
    Q_PROPERTY(QString JobDowntimeTitle MEMBER FJobDowntimeTitle)
    Q_PROPERTY(TDateTime StartDatetime MEMBER FStartDatetime)
    Q_PROPERTY(int ElapsedTimeInSeconds READ ElapsedTimeInSeconds)
    Q_PROPERTY(QString ElapsedTimeFormatted READ ElapsedTimeFormatted)

public:
    // Whole seconds between the clock's now (to the second) and the start, never negative; 0 without a start,
    // and at most the largest 32-bit count (never an error).
    int ElapsedTimeInSeconds() const;
    QString ElapsedTimeFormatted() const;

    int FJobDowntimeId = 0;
    QString FJobDowntimeTitle;
    TDateTime FStartDatetime;
};

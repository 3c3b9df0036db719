#pragma once

#include "Zo.DateTime.h"
#include "Zo.Model.Dto.h"

// The body of a hand correction of one timesheet: its new start and finish, each as a date
// ("yyyy-MM-dd") and a time of day ("hh:mm:ss", so milliseconds do not travel).
class TTimesheetManagementEditDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetManagementEditDto)
    Q_PROPERTY(QString TimesheetSlug MEMBER FTimesheetSlug)
    Q_PROPERTY(TDate TimesheetStartDate MEMBER FTimesheetStartDate)
    Q_PROPERTY(TTime TimesheetStartTime MEMBER FTimesheetStartTime)
    Q_PROPERTY(TDate TimesheetFinishDate MEMBER FTimesheetFinishDate)
    Q_PROPERTY(TTime TimesheetFinishTime MEMBER FTimesheetFinishTime)

public:
    QString FTimesheetSlug;
    TDate FTimesheetStartDate;
    TTime FTimesheetStartTime;
    TDate FTimesheetFinishDate;
    TTime FTimesheetFinishTime;
};

/*
 * Carries the choices needed to open a downtime: who, on which resource and operation, and for
 * which reason. It checks nothing itself.
 */
#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.Model.Dto.h"

// Starts a downtime.
class TDowntimeStartDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TDowntimeStartDto)
    Q_PROPERTY(TimesheetEnums::TTimesheetOriginEnum Origin MEMBER FOrigin)
    Q_PROPERTY(int EmployeeId MEMBER FEmployeeId)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(int ProdOrdItemOperationId MEMBER FProdOrdItemOperationId)
    Q_PROPERTY(int JobDowntimeId MEMBER FJobDowntimeId)

public:
    // A request that sets no origin goes out as Eletronic; the ids start at 0.
    TTimesheetOriginEnum FOrigin = TTimesheetOriginEnum::Eletronic;
    int FEmployeeId = 0;
    int FJobResourceId = 0;
    int FProdOrdItemOperationId = 0;
    int FJobDowntimeId = 0;
};

/*
 * Carries the JSON body of a production start, an origin and three ids that the caller fills in
 * before it is serialised.
 */
#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.Model.Dto.h"

// Starts a production run.
class TProductionStartDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProductionStartDto)
    Q_PROPERTY(TimesheetEnums::TTimesheetOriginEnum Origin MEMBER FOrigin)
    Q_PROPERTY(int EmployeeId MEMBER FEmployeeId)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(int ProdOrdItemOperationId MEMBER FProdOrdItemOperationId)

public:
    TTimesheetOriginEnum FOrigin = TTimesheetOriginEnum::Eletronic;
    // An id left unset stays 0 instead of holding an indeterminate value.
    int FEmployeeId = 0;
    int FJobResourceId = 0;
    int FProdOrdItemOperationId = 0;
};

#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Dto.h"

// One recorded timesheet as timesheet management lists it, with what it refers to (employee, job
// resource, job type, downtime reason, order, item and operation). The date and time parts, the total, the
// names and the qualified codes are computed here and never travel. The total of a running timesheet (no
// finish) counts up to the clock's now when it is read, so a row copied into a dataset keeps the figure of
// its load.
class TTimesheetManagementDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetManagementDto)
    Q_PROPERTY(int TimesheetId MEMBER FTimesheetId)
    Q_PROPERTY(QString TimesheetSlug MEMBER FTimesheetSlug)
    Q_PROPERTY(TDate TimesheetStartDate READ TimesheetStartDate)
    Q_PROPERTY(TTime TimesheetStartTime READ TimesheetStartTime)
    Q_PROPERTY(TDateTime TimesheetStartDateTime MEMBER FTimesheetStartDateTime)
    Q_PROPERTY(TDate TimesheetFinishDate READ TimesheetFinishDate)
    Q_PROPERTY(TTime TimesheetFinishTime READ TimesheetFinishTime)
    Q_PROPERTY(TDateTime TimesheetFinishDateTime MEMBER FTimesheetFinishDateTime)
    Q_PROPERTY(int TimesheetTotalTimeInSeconds READ TimesheetTotalTimeInSeconds)
    Q_PROPERTY(QString TimesheetTotalTimeFormatted READ TimesheetTotalTimeFormatted)
    Q_PROPERTY(TimesheetEnums::TTimesheetOriginEnum TimesheetOrigin MEMBER FTimesheetOrigin)
    Q_PROPERTY(TimesheetEnums::TTimesheetKindEnum TimesheetKind MEMBER FTimesheetKind)
    Q_PROPERTY(int EmployeeId MEMBER FEmployeeId)
    Q_PROPERTY(QString EmployeeFirstName MEMBER FEmployeeFirstName)
    Q_PROPERTY(QString EmployeeLastName MEMBER FEmployeeLastName)
    Q_PROPERTY(QString EmployeeNickName MEMBER FEmployeeNickName)
    Q_PROPERTY(QString EmployeeFullName READ EmployeeFullName)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(QString JobResourceName MEMBER FJobResourceName)
    Q_PROPERTY(int JobTypeId MEMBER FJobTypeId)
    Q_PROPERTY(QString JobTypeName MEMBER FJobTypeName)
    Q_PROPERTY(int JobDowntimeId MEMBER FJobDowntimeId)
    Q_PROPERTY(QString JobDowntimeTitle MEMBER FJobDowntimeTitle)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(QString ProdOrdTitle MEMBER FProdOrdTitle)
    Q_PROPERTY(int ProdOrdQuantity MEMBER FProdOrdQuantity)
    Q_PROPERTY(TDateTime ProdOrdApprovalDate MEMBER FProdOrdApprovalDate)
    Q_PROPERTY(TDateTime ProdOrdDeliveryDate MEMBER FProdOrdDeliveryDate)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
    Q_PROPERTY(int ProdOrdItemCode MEMBER FProdOrdItemCode)
    Q_PROPERTY(QString ProdOrdItemQualifiedCode READ ProdOrdItemQualifiedCode)
    Q_PROPERTY(QString ProdOrdItemTitle MEMBER FProdOrdItemTitle)
    Q_PROPERTY(int ProdOrdItemQuantity MEMBER FProdOrdItemQuantity)
    Q_PROPERTY(int ProdOrdItemOperationId MEMBER FProdOrdItemOperationId)
    Q_PROPERTY(QString ProdOrdItemOperationQualifiedCode READ ProdOrdItemOperationQualifiedCode)
    Q_PROPERTY(int ProdOrdItemOperationSequence MEMBER FProdOrdItemOperationSequence)
    Q_PROPERTY(int ProdOrdItemOperationSetupTimeInSeconds MEMBER FProdOrdItemOperationSetupTimeInSeconds)
    Q_PROPERTY(QString ProdOrdItemOperationSetupTimeFormatted READ ProdOrdItemOperationSetupTimeFormatted)
    Q_PROPERTY(int ProdOrdItemOperationUnitaryTimeInSeconds MEMBER FProdOrdItemOperationUnitaryTimeInSeconds)
    Q_PROPERTY(QString ProdOrdItemOperationUnitaryTimeFormatted READ ProdOrdItemOperationUnitaryTimeFormatted)
    Q_PROPERTY(bool ProdOrdItemOperationFinished MEMBER FProdOrdItemOperationFinished)

public:
    TDate TimesheetStartDate() const;
    TTime TimesheetStartTime() const;
    TDate TimesheetFinishDate() const;
    TTime TimesheetFinishTime() const;
    // Whole seconds from the start to the finish (the clock's now while it runs), never negative; held at
    // the 32-bit range.
    int TimesheetTotalTimeInSeconds() const;
    QString TimesheetTotalTimeFormatted() const;
    QString EmployeeFullName() const;
    QString ProdOrdItemQualifiedCode() const;
    QString ProdOrdItemOperationQualifiedCode() const;
    QString ProdOrdItemOperationSetupTimeFormatted() const;
    QString ProdOrdItemOperationUnitaryTimeFormatted() const;

    int FTimesheetId = 0;
    QString FTimesheetSlug;
    TDateTime FTimesheetStartDateTime;
    TDateTime FTimesheetFinishDateTime;
    TTimesheetOriginEnum FTimesheetOrigin = TTimesheetOriginEnum::Eletronic;
    TTimesheetKindEnum FTimesheetKind = TTimesheetKindEnum::Setup;
    int FEmployeeId = 0;
    QString FEmployeeFirstName;
    QString FEmployeeLastName;
    QString FEmployeeNickName;
    int FJobResourceId = 0;
    QString FJobResourceName;
    int FJobTypeId = 0;
    QString FJobTypeName;
    int FJobDowntimeId = 0;
    QString FJobDowntimeTitle;
    int FProdOrdId = 0;
    QString FProdOrdTitle;
    int FProdOrdQuantity = 0;
    TDateTime FProdOrdApprovalDate;
    TDateTime FProdOrdDeliveryDate;
    int FProdOrdItemId = 0;
    int FProdOrdItemCode = 0;
    QString FProdOrdItemTitle;
    int FProdOrdItemQuantity = 0;
    int FProdOrdItemOperationId = 0;
    int FProdOrdItemOperationSequence = 0;
    int FProdOrdItemOperationSetupTimeInSeconds = 0;
    int FProdOrdItemOperationUnitaryTimeInSeconds = 0;
    bool FProdOrdItemOperationFinished = false;
};

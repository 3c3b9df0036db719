/*
 * Puts an employee's identity, names, picture and two timesheet flags in one row with the
 * employee's present status. The full name is derived from the stored names at each read and has
 * no setter.
 */
#pragma once

#include "Business.Person.Functions.h"
#include "Business.Timesheet.Enums.h"
#include "Zo.Model.Dto.h"

#include <QByteArray>

// An employee as a shop-floor terminal sees it.
class TTimesheetEmployeeDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetEmployeeDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString Slug MEMBER FSlug)
    Q_PROPERTY(QString FirstName MEMBER FFirstName)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString LastName MEMBER FLastName)
    Q_PROPERTY(QString FullName READ FullName)
    Q_PROPERTY(QString NickName MEMBER FNickName)
    Q_PROPERTY(QByteArray Avatar MEMBER FAvatar)
    Q_PROPERTY(bool ManagesTimeSheet MEMBER FManagesTimeSheet)
    Q_PROPERTY(bool ExecutesTimeSheet MEMBER FExecutesTimeSheet)
    Q_PROPERTY(TimesheetEnums::TTimesheetStatusEnum TimesheetStatus MEMBER FTimesheetStatus)

public:
    // The nickname is left out here, unlike in the full name of an opened timesheet, which passes
    // it on as well.
    QString FullName() const { return TPersonFunctions::GetFullName(FFirstName, FLastName); }

    int FId = 0;
    QString FSlug;
    QString FFirstName;
    QString FCode;
    QString FLastName;
    QString FNickName;
    QByteArray FAvatar;
    // Two independent flags: both, one or neither may be set, and a new row starts with neither.
    bool FManagesTimeSheet = false;
    bool FExecutesTimeSheet = false;
    TTimesheetStatusEnum FTimesheetStatus = TTimesheetStatusEnum::Idle;
};

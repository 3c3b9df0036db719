/*
 * Holds an employee's record: code, e-mail, name parts, picture and three flags that start as
 * false. The full name is a read-only property worked out from the name parts, not a field.
 */
#pragma once

#include "Business.Person.Functions.h"
#include "Zo.Model.Main.Dto.h"

#include <QByteArray>

class TEmployeeDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmployeeDto)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString Email MEMBER FEmail)
    Q_PROPERTY(QString Username MEMBER FUsername)
    Q_PROPERTY(QString FirstName MEMBER FFirstName)
    Q_PROPERTY(QString LastName MEMBER FLastName)
    Q_PROPERTY(QString FullName READ FullName)
    Q_PROPERTY(QString NickName MEMBER FNickName)
    Q_PROPERTY(QByteArray Avatar MEMBER FAvatar)
    Q_PROPERTY(bool ManagesCosts MEMBER FManagesCosts)
    Q_PROPERTY(bool ManagesTimeSheet MEMBER FManagesTimeSheet)
    Q_PROPERTY(bool ExecutesTimeSheet MEMBER FExecutesTimeSheet)

public:
    /* Computed on each call, so it follows a change to either name; "Ana" with an empty last name
       gives "Ana". */
    QString FullName() const { return TPersonFunctions::GetFullName(FFirstName, FLastName); }

    QString FCode;
    QString FEmail;
    QString FUsername;
    QString FFirstName;
    QString FLastName;
    QString FNickName;
    QByteArray FAvatar;
    bool FManagesCosts = false;
    bool FManagesTimeSheet = false;
    bool FExecutesTimeSheet = false;
};

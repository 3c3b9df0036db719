#pragma once

#include "Business.Person.Functions.h"
#include "Zo.Model.Dto.h"

#include <QByteArray>
#include <QString>

// The logged-in user's profile, a record of the user account reached through "/users/me/profile" (not
// through the generic record routes). The avatar is picture bytes, Base64 in JSON; a profile without one
// holds an empty array. FullName is computed and never travels.
class TUserProfileDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TUserProfileDto)
    Q_PROPERTY(int UserId MEMBER FUserId)
    Q_PROPERTY(QString Username MEMBER FUsername)
    Q_PROPERTY(QString Email MEMBER FEmail)
    Q_PROPERTY(QString FirstName MEMBER FFirstName)
    Q_PROPERTY(QString LastName MEMBER FLastName)
    Q_PROPERTY(QString NickName MEMBER FNickName)
    Q_PROPERTY(QByteArray Avatar MEMBER FAvatar)
    Q_PROPERTY(QString SkinName MEMBER FSkinName)

public:
    // The first and last name joined, without a trailing blank when only the first one is given.
    QString FullName() const { return TPersonFunctions::GetFullName(FFirstName, FLastName); }

    int FUserId = 0;
    QString FUsername;
    QString FEmail;
    QString FFirstName;
    QString FLastName;
    QString FNickName;
    QByteArray FAvatar;
    QString FSkinName;
};

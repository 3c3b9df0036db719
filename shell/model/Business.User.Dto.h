#pragma once

#include "Zo.Model.Main.Dto.h"

// A stored user account. Registered for the server's wire forms; no window uses it.
class TUserDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TUserDto)
    Q_PROPERTY(QString Email MEMBER FEmail)
    Q_PROPERTY(QString Username MEMBER FUsername)
    Q_PROPERTY(QString PasswordHash MEMBER FPasswordHash)

public:
    QString FEmail;
    QString FUsername;
    QString FPasswordHash;
};

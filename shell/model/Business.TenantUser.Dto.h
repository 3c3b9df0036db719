#pragma once

#include "Zo.Model.Dto.h"

// A user as the tenant directory knows it. Registered for the server's wire forms; no window uses it.
class TTenantUserDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTenantUserDto)
    Q_PROPERTY(QString Email MEMBER FEmail)
    Q_PROPERTY(QString Username MEMBER FUsername)
    Q_PROPERTY(QString TenantId MEMBER FTenantId)

public:
    QString FEmail;
    QString FUsername;
    QString FTenantId;
};

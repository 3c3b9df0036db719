/*
 * Holds what a login sends: tenant, user and password. The properties are bound to the fields with
 * MEMBER, so access through Qt's property system bypasses the getters and setters below, and a
 * check added to a setter would not see it.
 */
#pragma once

#include "Zo.JSon.Types.h"
#include "Zo.Model.Dto.h"

// The login body. The password travels as Base64 text; what protects it on the wire is TLS.
class TCredentialsDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TCredentialsDto)
    Q_PROPERTY(QString TenantId MEMBER FTenantId)
    Q_PROPERTY(QString EmailOrUsername MEMBER FEmailOrUsername)
    Q_PROPERTY(TEncodedString RawPassword MEMBER FRawPassword)

public:
    TCredentialsDto() = default;
    // All three arguments are QString, so the compiler does not notice a wrong order: tenant,
    // user, password.
    TCredentialsDto(const QString& ATenantId, const QString& AEmailOrUsername, const QString& ARawPassword)
        : FTenantId(ATenantId), FEmailOrUsername(AEmailOrUsername), FRawPassword(ARawPassword)
    {}
    const QString& TenantId() const { return FTenantId; }
    void SetTenantId(const QString& AValue) { FTenantId = AValue; }
    const QString& EmailOrUsername() const { return FEmailOrUsername; }
    void SetEmailOrUsername(const QString& AValue) { FEmailOrUsername = AValue; }
    const QString& RawPassword() const { return FRawPassword.Value(); }
    void SetRawPassword(const QString& AValue) { FRawPassword = AValue; }

protected:
    QString FTenantId;
    QString FEmailOrUsername;
    // Has a type of its own, also in the property, so that the JSON code can tell the password
    // from plain texts.
    TEncodedString FRawPassword;
};

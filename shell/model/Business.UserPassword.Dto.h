#pragma once

#include "Zo.JSon.Types.h"
#include "Zo.Model.Dto.h"

// The body of a password change of the logged-in user. Both passwords travel as Base64 text of their
// UTF-8 bytes; only TLS protects them.
class TUserPasswordDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TUserPasswordDto)
    Q_PROPERTY(TEncodedString CurPassword MEMBER FCurPassword)
    Q_PROPERTY(TEncodedString NewPassword MEMBER FNewPassword)

public:
    TUserPasswordDto() = default;
    TUserPasswordDto(const QString& ACurPassword, const QString& ANewPassword)
        : FCurPassword(ACurPassword), FNewPassword(ANewPassword)
    {}

    TEncodedString FCurPassword;
    TEncodedString FNewPassword;
};

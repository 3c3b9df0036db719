#pragma once

#include "Zo.JSon.Types.h"
#include "Zo.Model.Dto.h"

// The body of an employee's new password; the password travels as Base64 text.
class TEmployeePasswordDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmployeePasswordDto)
    Q_PROPERTY(int EmployeeId MEMBER FEmployeeId)
    Q_PROPERTY(TEncodedString NewPassword MEMBER FNewPassword)

public:
    int FEmployeeId = 0;
    TEncodedString FNewPassword;
};

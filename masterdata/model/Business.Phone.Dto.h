/*
 * Holds a phone number as a numeric area code and a text number.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TPhoneDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPhoneDto)
    Q_PROPERTY(int AreaCode MEMBER FAreaCode)
    Q_PROPERTY(QString Number MEMBER FNumber)

public:
    int FAreaCode = 0;
    QString FNumber;
};

/*
 * Holds a city record: its name, a numeric code and the id of its state.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TCityDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TCityDto)
    Q_PROPERTY(int StateId MEMBER FStateId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Name MEMBER FName)

public:
    int FStateId = 0;
    int FCode = 0;
    QString FName;
};

#pragma once

#include "Zo.Model.Main.Dto.h"

// A shop-floor terminal bound to a job resource.
class TTimesheetTerminalDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetTerminalDto)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString Description MEMBER FDescription)

public:
    int FJobResourceId = 0;
    QString FCode;
    QString FDescription;
};

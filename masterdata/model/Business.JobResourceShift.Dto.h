/*
 * Links a job resource to a shift by their ids, with the shift's title and inactive mark beside
 * the link.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TJobResourceShiftDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TJobResourceShiftDto)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(int ShiftId MEMBER FShiftId)
    Q_PROPERTY(QString ShiftTitle MEMBER FShiftTitle)
    Q_PROPERTY(bool ShiftInactive MEMBER FShiftInactive)

public:
    int FJobResourceId = 0;
    int FShiftId = 0;
    QString FShiftTitle;
    bool FShiftInactive = false;
};

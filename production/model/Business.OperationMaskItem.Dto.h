#pragma once

#include "Zo.Model.Main.Dto.h"

// One operation of an operation mask: the job type, optionally a job resource, the setup and unitary times
// and remarks, in routing order.
class TOperationMaskItemDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOperationMaskItemDto)
    Q_PROPERTY(int OperationMaskId MEMBER FOperationMaskId)
    Q_PROPERTY(int Sequence MEMBER FSequence)
    Q_PROPERTY(int JobTypeId MEMBER FJobTypeId)
    Q_PROPERTY(QString JobTypeName MEMBER FJobTypeName)
    Q_PROPERTY(bool JobTypeInactive MEMBER FJobTypeInactive)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(QString JobResourceName MEMBER FJobResourceName)
    Q_PROPERTY(bool JobResourceInactive MEMBER FJobResourceInactive)
    Q_PROPERTY(int SetupTimeInSeconds MEMBER FSetupTimeInSeconds)
    Q_PROPERTY(int UnitaryTimeInSeconds MEMBER FUnitaryTimeInSeconds)
    Q_PROPERTY(QString Commentary MEMBER FCommentary)

public:
    int FOperationMaskId = 0;
    int FSequence = 0;
    int FJobTypeId = 0;
    QString FJobTypeName;
    bool FJobTypeInactive = false;
    int FJobResourceId = 0;
    QString FJobResourceName;
    bool FJobResourceInactive = false;
    int FSetupTimeInSeconds = 0;
    int FUnitaryTimeInSeconds = 0;
    QString FCommentary;
};

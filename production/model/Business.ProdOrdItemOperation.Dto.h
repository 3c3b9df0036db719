/*
 * Carries one step of an item's routing as plain fields, each exposed as a property of the same
 * name without the leading F. It computes nothing: totals, costs and the next sequence come from
 * TProdOrdItemOperationFunctions.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

// An operation of an item: a step of its routing on a job type and, optionally, a job resource.
class TProdOrdItemOperationDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdItemOperationDto)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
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
    Q_PROPERTY(bool BatchTransfer MEMBER FBatchTransfer)
    Q_PROPERTY(bool Finished MEMBER FFinished)

public:
    int FProdOrdItemId = 0;
    // New sequences are generated in steps of 10, which leaves room to insert a step by hand, such
    // as 15 between 10 and 20.
    int FSequence = 0;
    int FJobTypeId = 0;
    QString FJobTypeName;
    bool FJobTypeInactive = false;
    int FJobResourceId = 0;
    QString FJobResourceName;
    bool FJobResourceInactive = false;
    // For the whole operation, counted once however many pieces are made; the unitary time below
    // is for one piece.
    int FSetupTimeInSeconds = 0;
    int FUnitaryTimeInSeconds = 0;
    QString FCommentary;
    bool FBatchTransfer = false;
    bool FFinished = false;
};

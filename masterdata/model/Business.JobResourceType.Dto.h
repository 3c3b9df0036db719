/*
 * Links a job resource to a job type by their ids.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TJobResourceTypeDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TJobResourceTypeDto)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(int JobTypeId MEMBER FJobTypeId)
    Q_PROPERTY(QString JobTypeName MEMBER FJobTypeName)
    Q_PROPERTY(bool JobTypeInactive MEMBER FJobTypeInactive)
    Q_PROPERTY(bool MainType MEMBER FMainType)

public:
    int FJobResourceId = 0;
    int FJobTypeId = 0;
    QString FJobTypeName;
    bool FJobTypeInactive = false;
    /* Kept on the link, so one job type can be the main one of one resource and not of another. */
    bool FMainType = false;
};

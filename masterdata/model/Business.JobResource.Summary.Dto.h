/*
 * Holds the short form of a job resource: name, picture and main job type, without the shift and
 * job type lists of TJobResourceDto.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TJobResourceSummaryDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TJobResourceSummaryDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(int MainJobTypeId MEMBER FMainJobTypeId)
    Q_PROPERTY(QString MainJobTypeName MEMBER FMainJobTypeName)

public:
    QString FName;
    QByteArray FPicture;
    int FMainJobTypeId = 0;
    QString FMainJobTypeName;
};

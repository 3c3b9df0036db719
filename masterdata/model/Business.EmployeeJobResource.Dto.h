/*
 * Links one employee to one job resource by their ids, and carries the resource's name, inactive
 * mark and picture beside the link.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

#include <QByteArray>

class TEmployeeJobResourceDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmployeeJobResourceDto)
    Q_PROPERTY(int EmployeeId MEMBER FEmployeeId)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(QString JobResourceName MEMBER FJobResourceName)
    Q_PROPERTY(bool JobResourceInactive MEMBER FJobResourceInactive)
    Q_PROPERTY(QByteArray JobResourcePicture MEMBER FJobResourcePicture)

public:
    int FEmployeeId = 0;
    int FJobResourceId = 0;
    QString FJobResourceName;
    /* Concerns the job resource; the link has its own inherited Inactive. */
    bool FJobResourceInactive = false;
    QByteArray FJobResourcePicture;
};

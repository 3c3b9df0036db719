/*
 * Holds one line of an hour-cost table: the cost per hour of one job type.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class THourCostTableItemDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(THourCostTableItemDto)
    Q_PROPERTY(int HourCostTableId MEMBER FHourCostTableId)
    Q_PROPERTY(int JobTypeId MEMBER FJobTypeId)
    Q_PROPERTY(QString JobTypeName MEMBER FJobTypeName)
    Q_PROPERTY(bool JobTypeInactive MEMBER FJobTypeInactive)
    Q_PROPERTY(double CostPerHour MEMBER FCostPerHour)

public:
    int FHourCostTableId = 0;
    int FJobTypeId = 0;
    QString FJobTypeName;
    /* Concerns the job type; the line has its own inherited Inactive. */
    bool FJobTypeInactive = false;
    double FCostPerHour = 0.0;
};

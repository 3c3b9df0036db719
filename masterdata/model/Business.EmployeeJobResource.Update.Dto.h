#pragma once

#include "Zo.Model.Dto.h"

#include <QList>

// The job resources an employee may work on, by id.
class TEmployeeJobResourceUpdateDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmployeeJobResourceUpdateDto)
    Q_PROPERTY(QList<int> JobResourceIds MEMBER FJobResourceIds)

public:
    QList<int> FJobResourceIds;
};

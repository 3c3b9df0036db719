#pragma once

#include "Zo.Model.Dto.h"

#include <QString>

// One change of a released version: its identifier and what it changed.
class TReleaseItemDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TReleaseItemDto)
    Q_PROPERTY(QString Id MEMBER FId)
    Q_PROPERTY(QString Description MEMBER FDescription)

public:
    QString FId;
    QString FDescription;
};

#pragma once

#include "Business.JobDowntime.Functions.h"
#include "Zo.Model.Main.Dto.h"

// A downtime reason; its Code is computed from its Id.
class TJobDowntimeDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TJobDowntimeDto)
    Q_PROPERTY(QString Code READ Code)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(QString Description MEMBER FDescription)

public:
    QString Code() const { return TJobDowntimeFunctions::GetCode(FId); }

    QString FTitle;
    QString FDescription;
};

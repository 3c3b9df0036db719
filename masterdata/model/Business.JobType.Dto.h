#pragma once

#include "Zo.Model.Main.Dto.h"

// A job type. Its Id and Inactive are the record's one pair (inherited), written once.
class TJobTypeDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TJobTypeDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(bool UsesBatchTransfer MEMBER FUsesBatchTransfer)

public:
    QString FName;
    bool FUsesBatchTransfer = false;
};

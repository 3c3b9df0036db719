/*
 * Holds one e-mail address; TPartnerEmailDto adds the partner's id to it.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TEmailDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmailDto)
    Q_PROPERTY(QString Email MEMBER FEmail)

public:
    QString FEmail;
};

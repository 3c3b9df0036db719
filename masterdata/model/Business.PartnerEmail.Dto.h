/*
 * Extends the general e-mail record with its partner's id.
 */
#pragma once

#include "Business.Email.Dto.h"

class TPartnerEmailDto : public TEmailDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPartnerEmailDto)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)

public:
    int FPartnerId = 0;
};

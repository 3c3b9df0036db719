/*
 * Extends the general phone record with its partner's id.
 */
#pragma once

#include "Business.Phone.Dto.h"

class TPartnerPhoneDto : public TPhoneDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPartnerPhoneDto)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)

public:
    int FPartnerId = 0;
};

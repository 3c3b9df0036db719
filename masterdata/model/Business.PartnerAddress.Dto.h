/*
 * Extends the general address with the id of its partner.
 */
#pragma once

#include "Business.Address.Dto.h"

class TPartnerAddressDto : public TAddressDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPartnerAddressDto)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)

public:
    int FPartnerId = 0;
};

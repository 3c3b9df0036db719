/*
 * Carries a partner's own data and three child lists. The lists are created with the partner and
 * freed with it, and their elements add a partner id to the general address, e-mail and phone
 * classes.
 */
#pragma once

#include "Business.Partner.Enums.h"
#include "Business.PartnerAddress.Dto.h"
#include "Business.PartnerEmail.Dto.h"
#include "Business.PartnerPhone.Dto.h"
#include "Zo.ObjectList.h"

// A business partner (customer or supplier) with its addresses, e-mails and phones.
class TPartnerDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPartnerDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(PartnerEnums::TPartnerTypeEnum PartnerType MEMBER FPartnerType)
    Q_PROPERTY(QString Document MEMBER FDocument)
    Q_PROPERTY(TObjectListBase* Addresses READ Addresses)
    Q_PROPERTY(TObjectListBase* Emails READ Emails)
    Q_PROPERTY(TObjectListBase* Phones READ Phones)

public:
    // Lends the list without handing over ownership; the pointer must not outlive the partner.
    TObjectList<TPartnerAddressDto>* Addresses() const { return FAddresses.get(); }
    TObjectList<TPartnerEmailDto>* Emails() const { return FEmails.get(); }
    TObjectList<TPartnerPhoneDto>* Phones() const { return FPhones.get(); }

    QString FName;
    // The same type as the property's PartnerEnums::TPartnerTypeEnum, reached through the using
    // declaration. A new partner is a customer until told otherwise.
    TPartnerTypeEnum FPartnerType = TPartnerTypeEnum::Customer;
    QString FDocument;

private:
    std::unique_ptr<TObjectList<TPartnerAddressDto>> FAddresses = std::make_unique<TObjectList<TPartnerAddressDto>>();
    std::unique_ptr<TObjectList<TPartnerEmailDto>> FEmails = std::make_unique<TObjectList<TPartnerEmailDto>>();
    std::unique_ptr<TObjectList<TPartnerPhoneDto>> FPhones = std::make_unique<TObjectList<TPartnerPhoneDto>>();
};

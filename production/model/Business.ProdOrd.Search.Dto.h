/*
 * Holds one search result as a flat record of an order's identity, customer, quantity, dates and
 * status, without its items, costs or percentages. It derives from TDto and declares Id and Slug
 * itself.
 */
#pragma once

#include "Business.ProdOrd.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Dto.h"

// One row of the order search.
class TProdOrdSearchDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdSearchDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString Slug MEMBER FSlug)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)
    Q_PROPERTY(QString PartnerName MEMBER FPartnerName)
    Q_PROPERTY(int Quantity MEMBER FQuantity)
    Q_PROPERTY(TDateTime DeliveryDate MEMBER FDeliveryDate)
    Q_PROPERTY(TDateTime DraftDate MEMBER FDraftDate)
    Q_PROPERTY(TDateTime ApprovalDate MEMBER FApprovalDate)
    Q_PROPERTY(TDateTime CompletionDate MEMBER FCompletionDate)
    Q_PROPERTY(TDateTime CancelDate MEMBER FCancelDate)
    Q_PROPERTY(ProdOrdEnums::TProdOrdStatusEnum Status MEMBER FStatus)

public:
    // The numbers are initialised because a plain int would otherwise hold an undefined value.
    int FId = 0;
    QString FSlug;
    QString FTitle;
    int FPartnerId = 0;
    QString FPartnerName;
    int FQuantity = 0;
    TDateTime FDeliveryDate;
    TDateTime FDraftDate;
    TDateTime FApprovalDate;
    TDateTime FCompletionDate;
    TDateTime FCancelDate;
    // A row whose status is not filled in reads as a draft order.
    TProdOrdStatusEnum FStatus = TProdOrdStatusEnum::Draft;
};

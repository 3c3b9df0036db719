/*
 * Holds an order as plain fields that Qt's meta-object system exposes as properties, together with
 * the list of items it owns. The fields are public and written directly, with no check between
 * them, so keeping status, dates and percentages consistent is up to the code that fills them.
 */
#pragma once

#include "Business.ProdOrd.Enums.h"
#include "Business.ProdOrdItem.Dto.h"
#include "Zo.DateTime.h"
#include "Zo.ObjectList.h"

// A production order: a customer, a quantity of order units, a delivery date and its items. Status
// changes only through the status routes of the order controller.
class TProdOrdDto : public TMainDto
{
    // Status is written with its namespace because moc takes the type name as it stands.
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdDto)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)
    Q_PROPERTY(QString PartnerName MEMBER FPartnerName)
    Q_PROPERTY(int Quantity MEMBER FQuantity)
    Q_PROPERTY(TDateTime DeliveryDate MEMBER FDeliveryDate)
    Q_PROPERTY(TDateTime DraftDate MEMBER FDraftDate)
    Q_PROPERTY(TDateTime ApprovalDate MEMBER FApprovalDate)
    Q_PROPERTY(double ApprovalCost MEMBER FApprovalCost)
    Q_PROPERTY(TDateTime CompletionDate MEMBER FCompletionDate)
    Q_PROPERTY(TDateTime CancelDate MEMBER FCancelDate)
    Q_PROPERTY(ProdOrdEnums::TProdOrdStatusEnum Status MEMBER FStatus)
    Q_PROPERTY(double CompletionPercent MEMBER FCompletionPercent)
    Q_PROPERTY(int HourCostTableId MEMBER FHourCostTableId)
    Q_PROPERTY(double ProfitMarginPercent MEMBER FProfitMarginPercent)
    Q_PROPERTY(double FixedExpensePercent MEMBER FFixedExpensePercent)
    Q_PROPERTY(double RegisteredHourCost MEMBER FRegisteredHourCost)
    Q_PROPERTY(double VariableExpensePercent MEMBER FVariableExpensePercent)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    // The list stays owned by the order: the pointer must not be deleted or kept longer than the
    // order.
    TObjectList<TProdOrdItemDto>* Items() const { return FItems.get(); }

    QString FTitle;
    int FPartnerId = 0;
    QString FPartnerName;
    int FQuantity = 0;
    TDateTime FDeliveryDate;
    TDateTime FDraftDate;
    TDateTime FApprovalDate;
    double FApprovalCost = 0.0;
    TDateTime FCompletionDate;
    TDateTime FCancelDate;
    // The same value that TProdOrdStatusEnumHelper::Parse falls back to.
    TProdOrdStatusEnum FStatus = TProdOrdStatusEnum::Draft;
    double FCompletionPercent = 0.0;
    int FHourCostTableId = 0;
    double FProfitMarginPercent = 0.0;
    double FFixedExpensePercent = 0.0;
    double FRegisteredHourCost = 0.0;
    double FVariableExpensePercent = 0.0;

private:
    // Created with the order, so a new one already has an empty list. The unique_ptr also rules
    // out an implicit copy of the order.
    std::unique_ptr<TObjectList<TProdOrdItemDto>> FItems = std::make_unique<TObjectList<TProdOrdItemDto>>();
};

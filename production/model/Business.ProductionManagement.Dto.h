/*
 * Flattens an order, its partner and one of its items into a single row that can be read by
 * property name. Properties declared with MEMBER are bound straight to a public field and can be
 * written; those declared with READ have no setter and take their value from a const method. The
 * stored quantities and unitary times feed the totals with setup, and those totals feed the
 * balance and the completion. No derived value has a field here, so a change to a stored field
 * shows at the next read with nothing to refresh.
 */
#pragma once

#include "Business.ProdOrd.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Dto.h"

// The progress of one order item as production management lists it: the order's data, the item's
// expected and realized unitary times, the time its timesheets registered and the three costs the server
// computed. Quantities, totals with setup, balance, completion and the texts are computed here and never
// travel. The order's title travels under the key "ProdOrdTilte".
class TProductionManagementDto : public TDto
{
    // Q_GADGET gives the class a static meta-object without making it a QObject, so a row stays a
    // plain value. The property names double as wire keys, as the title's key shows: renaming a
    // property changes the contract, while renaming a field alone does not.
    Q_GADGET
    ZO_JSON_OBJECT(TProductionManagementDto)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(QString ProdOrdSlug MEMBER FProdOrdSlug)
    Q_PROPERTY(QString ProdOrdTilte MEMBER FProdOrdTilte)
    Q_PROPERTY(int ProdOrdQuantity MEMBER FProdOrdQuantity)
    Q_PROPERTY(ProdOrdEnums::TProdOrdStatusEnum ProdOrdStatus MEMBER FProdOrdStatus)
    Q_PROPERTY(TDateTime ProdOrdDeliveryDate MEMBER FProdOrdDeliveryDate)
    Q_PROPERTY(TDateTime ProdOrdDraftDate MEMBER FProdOrdDraftDate)
    Q_PROPERTY(TDateTime ProdOrdApprovalDate MEMBER FProdOrdApprovalDate)
    Q_PROPERTY(TDateTime ProdOrdCompletionDate MEMBER FProdOrdCompletionDate)
    Q_PROPERTY(TDateTime ProdOrdCancelDate MEMBER FProdOrdCancelDate)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)
    Q_PROPERTY(QString PartnerName MEMBER FPartnerName)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
    Q_PROPERTY(int ProdOrdItemCode MEMBER FProdOrdItemCode)
    Q_PROPERTY(QString ProdOrdItemQualifiedCode READ ProdOrdItemQualifiedCode)
    Q_PROPERTY(QString ProdOrdItemTitle MEMBER FProdOrdItemTitle)
    Q_PROPERTY(int ProdOrdItemQuantity MEMBER FProdOrdItemQuantity)
    Q_PROPERTY(int ProdOrdItemTotalQuantity READ ProdOrdItemTotalQuantity)
    Q_PROPERTY(QString ProdOrdItemDrawingNumber MEMBER FProdOrdItemDrawingNumber)
    Q_PROPERTY(bool ProdOrdItemIsFinished MEMBER FProdOrdItemIsFinished)
    Q_PROPERTY(TDateTime ProdOrdItemFinishedDateTime MEMBER FProdOrdItemFinishedDateTime)
    Q_PROPERTY(TDateTime ProdOrdItemFirstTimesheetDateTime MEMBER FProdOrdItemFirstTimesheetDateTime)
    Q_PROPERTY(double ProdOrdItemCompletionPercent READ ProdOrdItemCompletionPercent)
    Q_PROPERTY(QString ProdOrdItemCurrentStep MEMBER FProdOrdItemCurrentStep)
    Q_PROPERTY(int ExpectedUnitarySetupTimeInSeconds MEMBER FExpectedUnitarySetupTimeInSeconds)
    Q_PROPERTY(QString ExpectedUnitarySetupTimeFormatted READ ExpectedUnitarySetupTimeFormatted)
    Q_PROPERTY(int ExpectedUnitaryTimeInSeconds MEMBER FExpectedUnitaryTimeInSeconds)
    Q_PROPERTY(QString ExpectedUnitaryTimeFormatted READ ExpectedUnitaryTimeFormatted)
    Q_PROPERTY(int RealizedUnitarySetupTimeInSeconds MEMBER FRealizedUnitarySetupTimeInSeconds)
    Q_PROPERTY(QString RealizedUnitarySetupTimeFormatted READ RealizedUnitarySetupTimeFormatted)
    Q_PROPERTY(int RealizedUnitaryTimeInSeconds MEMBER FRealizedUnitaryTimeInSeconds)
    Q_PROPERTY(QString RealizedUnitaryTimeFormatted READ RealizedUnitaryTimeFormatted)
    Q_PROPERTY(int ExpectedTotalTimeWithSetupInSeconds READ ExpectedTotalTimeWithSetupInSeconds)
    Q_PROPERTY(QString ExpectedTotalTimeWithSetupFormatted READ ExpectedTotalTimeWithSetupFormatted)
    Q_PROPERTY(int RealizedTotalTimeWithSetupInSeconds READ RealizedTotalTimeWithSetupInSeconds)
    Q_PROPERTY(QString RealizedTotalTimeWithSetupFormatted READ RealizedTotalTimeWithSetupFormatted)
    Q_PROPERTY(int RealizedRegisteredTimeInSeconds MEMBER FRealizedRegisteredTimeInSeconds)
    Q_PROPERTY(QString RealizedRegisteredTimeFormatted READ RealizedRegisteredTimeFormatted)
    Q_PROPERTY(int BalanceTimeInSeconds READ BalanceTimeInSeconds)
    Q_PROPERTY(QString BalanceTimeFormatted READ BalanceTimeFormatted)
    Q_PROPERTY(double ExpectedCost MEMBER FExpectedCost)
    Q_PROPERTY(double RealizedProjectedCost MEMBER FRealizedProjectedCost)
    Q_PROPERTY(double RealizedRegisteredCost MEMBER FRealizedRegisteredCost)

public:
    QString ProdOrdItemQualifiedCode() const;
    // Order quantity x item quantity.
    int ProdOrdItemTotalQuantity() const;
    // Of the expected and realized totals with setup: 0 unless both are above 0.
    double ProdOrdItemCompletionPercent() const;
    // Sorting and sums belong on the seconds property beside each of these texts, because a text
    // follows the order of its characters, not of the durations.
    QString ExpectedUnitarySetupTimeFormatted() const;
    QString ExpectedUnitaryTimeFormatted() const;
    QString RealizedUnitarySetupTimeFormatted() const;
    QString RealizedUnitaryTimeFormatted() const;
    // Total quantity x unitary time, plus the setup once.
    int ExpectedTotalTimeWithSetupInSeconds() const;
    QString ExpectedTotalTimeWithSetupFormatted() const;
    // The realized counterpart, from the realized unitary time and setup: order quantity 2, item
    // quantity 5, 70 s a piece and 300 s of setup give 10 x 70 + 300 = 1000 s.
    int RealizedTotalTimeWithSetupInSeconds() const;
    QString RealizedTotalTimeWithSetupFormatted() const;
    // Text of a stored figure, unlike the realized total above, which is worked out from the
    // unitary time.
    QString RealizedRegisteredTimeFormatted() const;
    // Expected minus realized total with setup (negative when over the plan).
    int BalanceTimeInSeconds() const;
    // The source can be below zero: an expected total of 900 s against a realized one of 1000 s
    // leaves a balance of -100 s.
    QString BalanceTimeFormatted() const;

    int FProdOrdId = 0;
    QString FProdOrdSlug;
    QString FProdOrdTilte;
    int FProdOrdQuantity = 0;
    // A row built without a status counts as a draft. The matching Q_PROPERTY spells the enum with
    // its namespace because the meta-object system looks types up by their written name.
    TProdOrdStatusEnum FProdOrdStatus = TProdOrdStatusEnum::Draft;
    TDateTime FProdOrdDeliveryDate;
    TDateTime FProdOrdDraftDate;
    TDateTime FProdOrdApprovalDate;
    TDateTime FProdOrdCompletionDate;
    TDateTime FProdOrdCancelDate;
    int FPartnerId = 0;
    QString FPartnerName;
    int FProdOrdItemId = 0;
    int FProdOrdItemCode = 0;
    QString FProdOrdItemTitle;
    int FProdOrdItemQuantity = 0;
    QString FProdOrdItemDrawingNumber;
    bool FProdOrdItemIsFinished = false;
    TDateTime FProdOrdItemFinishedDateTime;
    TDateTime FProdOrdItemFirstTimesheetDateTime;
    QString FProdOrdItemCurrentStep;
    int FExpectedUnitarySetupTimeInSeconds = 0;
    int FExpectedUnitaryTimeInSeconds = 0;
    int FRealizedUnitarySetupTimeInSeconds = 0;
    int FRealizedUnitaryTimeInSeconds = 0;
    // One total for the item, not a time per piece, so it must not be multiplied by a quantity.
    // The balance does not use it.
    int FRealizedRegisteredTimeInSeconds = 0;
    // The costs are held as received; changing a time or a quantity in this row does not update
    // them.
    double FExpectedCost = 0.0;
    double FRealizedProjectedCost = 0.0;
    double FRealizedRegisteredCost = 0.0;
};

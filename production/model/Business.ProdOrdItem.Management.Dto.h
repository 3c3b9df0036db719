/*
 * Holds the production progress of one order item together with getters for the figures that
 * follow from it. The fields are public and are exposed as properties under their names without
 * the leading F, while the derived figures are exposed through getters alone. Identity, quantities
 * and unitary times are the inputs; codes, totals, balance, percent and formatted texts are worked
 * out from them on each read. A caller therefore fills the fields first and reads the getters
 * afterwards.
 */
#pragma once

#include "Business.ProdOrd.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Dto.h"

// The progress of one item as the server reports it, with the values derived from it.
class TProdOrdItemManagementDto : public TDto
{
    // The gadget gives the class Qt's meta-object without making it a QObject, so it has no
    // signals. A MEMBER property can be read and written through that meta-object; one with only
    // READ cannot be written, which keeps derived values from being set apart from their inputs.
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdItemManagementDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString QualifiedCode READ QualifiedCode)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(int Quantity MEMBER FQuantity)
    Q_PROPERTY(int TotalQuantity READ TotalQuantity)
    Q_PROPERTY(QString DrawingNumber MEMBER FDrawingNumber)
    Q_PROPERTY(bool IsFinished MEMBER FIsFinished)
    Q_PROPERTY(TDateTime FinishedDateTime MEMBER FFinishedDateTime)
    Q_PROPERTY(TDateTime FirstTimesheetDateTime MEMBER FFirstTimesheetDateTime)
    Q_PROPERTY(int PartnerId MEMBER FPartnerId)
    Q_PROPERTY(QString PartnerName MEMBER FPartnerName)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(QString ProdOrdTilte MEMBER FProdOrdTilte)
    Q_PROPERTY(int ProdOrdQuantity MEMBER FProdOrdQuantity)
    Q_PROPERTY(ProdOrdEnums::TProdOrdStatusEnum ProdOrdStatus MEMBER FProdOrdStatus)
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
    Q_PROPERTY(int BalanceTimeInSeconds READ BalanceTimeInSeconds)
    Q_PROPERTY(QString BalanceTimeFormatted READ BalanceTimeFormatted)
    Q_PROPERTY(double CompletionPercent READ CompletionPercent)
    Q_PROPERTY(QString CurrentStep MEMBER FCurrentStep)
    Q_PROPERTY(double ExpectedCost MEMBER FExpectedCost)
    Q_PROPERTY(double RealizedCost MEMBER FRealizedCost)

public:
    QString QualifiedCode() const;
    // Order quantity x item quantity, so the item's own quantity is the number needed for one unit
    // of the order.
    int TotalQuantity() const;
    QString ExpectedUnitarySetupTimeFormatted() const;
    QString ExpectedUnitaryTimeFormatted() const;
    QString RealizedUnitarySetupTimeFormatted() const;
    QString RealizedUnitaryTimeFormatted() const;
    int ExpectedTotalTimeWithSetupInSeconds() const;
    QString ExpectedTotalTimeWithSetupFormatted() const;
    int RealizedTotalTimeWithSetupInSeconds() const;
    QString RealizedTotalTimeWithSetupFormatted() const;
    // Negative once the realized total passes the expected one.
    int BalanceTimeInSeconds() const;
    QString BalanceTimeFormatted() const;
    // Stays 0 while either total is 0, so a record without expected times shows no progress even
    // when time was realized.
    double CompletionPercent() const;

    int FId = 0;
    int FCode = 0;
    QString FTitle;
    // Multiplied by FProdOrdQuantity for the total; either of them left at 0 makes the total
    // quantity 0 and leaves only the setup in the total times.
    int FQuantity = 0;
    QString FDrawingNumber;
    bool FIsFinished = false;
    TDateTime FFinishedDateTime;
    TDateTime FFirstTimesheetDateTime;
    int FPartnerId = 0;
    QString FPartnerName;
    int FProdOrdId = 0;
    QString FProdOrdTilte;
    int FProdOrdQuantity = 0;
    TProdOrdStatusEnum FProdOrdStatus = TProdOrdStatusEnum::Draft;
    // Setup times enter a total once, unitary times once for each piece of the total quantity.
    int FExpectedUnitarySetupTimeInSeconds = 0;
    int FExpectedUnitaryTimeInSeconds = 0;
    int FRealizedUnitarySetupTimeInSeconds = 0;
    int FRealizedUnitaryTimeInSeconds = 0;
    QString FCurrentStep;
    double FExpectedCost = 0.0;
    double FRealizedCost = 0.0;
};

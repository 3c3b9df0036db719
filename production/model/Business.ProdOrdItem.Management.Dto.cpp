/*
 * Computes the derived values of an item's progress record from its stored fields. Total quantity
 * feeds the expected and realized total times, and those two feed the balance and the completion
 * percent. Nothing is cached, so a changed field shows at the next read. A quantity or time
 * outside the 32-bit range raises in the getter that computes it and passes through the getters
 * built on it, the formatted ones included.
 */
#include "Business.ProdOrdItem.Management.Dto.h"

#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.Functions.h"

QString TProdOrdItemManagementDto::QualifiedCode() const
{
    return TProdOrdItemFunctions::GetQualifiedCode(FProdOrdId, FCode);
}

int TProdOrdItemManagementDto::TotalQuantity() const
{
    return TProdOrdItemOperationFunctions::CalculateTotalQuantity(FProdOrdQuantity, FQuantity);
}

QString TProdOrdItemManagementDto::ExpectedUnitarySetupTimeFormatted() const
{
    return SecondsToTimeText(FExpectedUnitarySetupTimeInSeconds);
}

QString TProdOrdItemManagementDto::ExpectedUnitaryTimeFormatted() const
{
    return SecondsToTimeText(FExpectedUnitaryTimeInSeconds);
}

QString TProdOrdItemManagementDto::RealizedUnitarySetupTimeFormatted() const
{
    return SecondsToTimeText(FRealizedUnitarySetupTimeInSeconds);
}

QString TProdOrdItemManagementDto::RealizedUnitaryTimeFormatted() const
{
    return SecondsToTimeText(FRealizedUnitaryTimeInSeconds);
}

int TProdOrdItemManagementDto::ExpectedTotalTimeWithSetupInSeconds() const
{
    // The unitary time counts for each piece and the setup once: order quantity 5 x item quantity
    // 2 = 10 pieces, at 60 s each plus 300 s of setup, gives 900 s.
    return TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(
        TotalQuantity(), FExpectedUnitaryTimeInSeconds, FExpectedUnitarySetupTimeInSeconds);
}

QString TProdOrdItemManagementDto::ExpectedTotalTimeWithSetupFormatted() const
{
    return SecondsToTimeText(ExpectedTotalTimeWithSetupInSeconds());
}

int TProdOrdItemManagementDto::RealizedTotalTimeWithSetupInSeconds() const
{
    // The realized unitary time is multiplied by the same full quantity as the expected one, which
    // keeps both totals comparable. With 10 pieces, 50 s each and 200 s of setup it gives 700 s.
    return TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(
        TotalQuantity(), FRealizedUnitaryTimeInSeconds, FRealizedUnitarySetupTimeInSeconds);
}

QString TProdOrdItemManagementDto::RealizedTotalTimeWithSetupFormatted() const
{
    return SecondsToTimeText(RealizedTotalTimeWithSetupInSeconds());
}

int TProdOrdItemManagementDto::BalanceTimeInSeconds() const
{
    return TProdOrdItemFunctions::CalculateBalanceTimeInSecs(ExpectedTotalTimeWithSetupInSeconds(),
                                                             RealizedTotalTimeWithSetupInSeconds());
}

QString TProdOrdItemManagementDto::BalanceTimeFormatted() const { return SecondsToTimeText(BalanceTimeInSeconds()); }

double TProdOrdItemManagementDto::CompletionPercent() const
{
    // Uses the totals with setup, as the balance does: 700 s realized of 900 s expected gives
    // 77.77.
    return TProdOrdItemFunctions::CalculateCompletionPercent(ExpectedTotalTimeWithSetupInSeconds(),
                                                             RealizedTotalTimeWithSetupInSeconds());
}

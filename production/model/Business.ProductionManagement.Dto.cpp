/*
 * Works out the derived figures of a production management record, mainly those of its order item.
 * The order and item quantities give the total quantity, which scales the expected and realized
 * unitary times into totals; the balance and the completion percent compare those totals. Each
 * getter recomputes its whole chain from the fields, so they can be called in any order. A range
 * error in the quantity or a total reaches every getter that depends on it.
 */
#include "Business.ProductionManagement.Dto.h"

#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.Functions.h"

QString TProductionManagementDto::ProdOrdItemQualifiedCode() const
{
    return TProdOrdItemFunctions::GetQualifiedCode(FProdOrdId, FProdOrdItemCode);
}

int TProductionManagementDto::ProdOrdItemTotalQuantity() const
{
    return TProdOrdItemOperationFunctions::CalculateTotalQuantity(FProdOrdQuantity, FProdOrdItemQuantity);
}

double TProductionManagementDto::ProdOrdItemCompletionPercent() const
{
    // Gives 0 when either total is 0 or less and goes above 100 on an overrun, so a progress
    // display has to allow for both.
    return TProdOrdItemFunctions::CalculateCompletionPercent(ExpectedTotalTimeWithSetupInSeconds(),
                                                             RealizedTotalTimeWithSetupInSeconds());
}

QString TProductionManagementDto::ExpectedUnitarySetupTimeFormatted() const
{
    return SecondsToTimeText(FExpectedUnitarySetupTimeInSeconds);
}

QString TProductionManagementDto::ExpectedUnitaryTimeFormatted() const
{
    return SecondsToTimeText(FExpectedUnitaryTimeInSeconds);
}

QString TProductionManagementDto::RealizedUnitarySetupTimeFormatted() const
{
    return SecondsToTimeText(FRealizedUnitarySetupTimeInSeconds);
}

QString TProductionManagementDto::RealizedUnitaryTimeFormatted() const
{
    return SecondsToTimeText(FRealizedUnitaryTimeInSeconds);
}

int TProductionManagementDto::ExpectedTotalTimeWithSetupInSeconds() const
{
    return TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(
        ProdOrdItemTotalQuantity(), FExpectedUnitaryTimeInSeconds, FExpectedUnitarySetupTimeInSeconds);
}

QString TProductionManagementDto::ExpectedTotalTimeWithSetupFormatted() const
{
    return SecondsToTimeText(ExpectedTotalTimeWithSetupInSeconds());
}

int TProductionManagementDto::RealizedTotalTimeWithSetupInSeconds() const
{
    // Shares the total quantity with the expected time, so a difference between the totals comes
    // only from the unitary and setup times.
    return TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(
        ProdOrdItemTotalQuantity(), FRealizedUnitaryTimeInSeconds, FRealizedUnitarySetupTimeInSeconds);
}

QString TProductionManagementDto::RealizedTotalTimeWithSetupFormatted() const
{
    return SecondsToTimeText(RealizedTotalTimeWithSetupInSeconds());
}

QString TProductionManagementDto::RealizedRegisteredTimeFormatted() const
{
    // Formats its own field directly: the registered time takes no part in the realized total, the
    // balance or the percent.
    return SecondsToTimeText(FRealizedRegisteredTimeInSeconds);
}

int TProductionManagementDto::BalanceTimeInSeconds() const
{
    return TProdOrdItemFunctions::CalculateBalanceTimeInSecs(ExpectedTotalTimeWithSetupInSeconds(),
                                                             RealizedTotalTimeWithSetupInSeconds());
}

// The balance is negative when realized time exceeds expected time, so the formatter can receive a
// negative number of seconds here.
QString TProductionManagementDto::BalanceTimeFormatted() const { return SecondsToTimeText(BalanceTimeInSeconds()); }

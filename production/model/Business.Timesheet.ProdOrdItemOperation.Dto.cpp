/*
 * Computes the derived values of a queue row by handing its stored fields to shared order-item and
 * operation functions. The total quantity feeds the total time, which feeds its text, so a change
 * in either quantity reaches all three.
 */
#include "Business.Timesheet.ProdOrdItemOperation.Dto.h"

#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.Functions.h"

QString TTimesheetProdOrdItemOperationDto::ProdOrdItemQualifiedCode() const
{
    return TProdOrdItemFunctions::GetQualifiedCode(FProdOrdId, FProdOrdItemCode);
}

int TTimesheetProdOrdItemOperationDto::ProdOrdItemTotalQuantity() const
{
    return TProdOrdItemOperationFunctions::CalculateTotalQuantity(FProdOrdQuantity, FProdOrdItemQuantity);
}

QString TTimesheetProdOrdItemOperationDto::ProdOrdItemOperationUnitaryTimeFormatted() const
{
    return SecondsToTimeText(FProdOrdItemOperationUnitaryTimeInSeconds);
}

int TTimesheetProdOrdItemOperationDto::ProdOrdItemOperationTotalQuantityTimeInSeconds() const
{
    // Goes through the item's total quantity instead of the raw item quantity: an order for 3 with
    // 4 pieces each at 90 s gives 12 x 90 = 1080 s.
    return TProdOrdItemOperationFunctions::CalculateTotalTimeInSecs(ProdOrdItemTotalQuantity(),
                                                                    FProdOrdItemOperationUnitaryTimeInSeconds);
}

QString TTimesheetProdOrdItemOperationDto::ProdOrdItemOperationTotalQuantityTimeFormatted() const
{
    return SecondsToTimeText(ProdOrdItemOperationTotalQuantityTimeInSeconds());
}

QString TTimesheetProdOrdItemOperationDto::ProdOrdItemOperationTotalSetupTimeFormatted() const
{
    return SecondsToTimeText(FProdOrdItemOperationTotalSetupTimeInSeconds);
}

QString TTimesheetProdOrdItemOperationDto::ProdOrdItemOperationTotalProductiveTimeFormatted() const
{
    return SecondsToTimeText(FProdOrdItemOperationTotalProductiveTimeInSeconds);
}

QString TTimesheetProdOrdItemOperationDto::ProdOrdItemOperationCode() const
{
    // Needs the operation's sequence besides the order id and item code, since an item's
    // operations share those two.
    return TProdOrdItemOperationFunctions::GetCode(FProdOrdId, FProdOrdItemCode, FProdOrdItemOperationSequence);
}

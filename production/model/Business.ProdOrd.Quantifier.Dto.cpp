/*
 * Totals the order counts by status.
 */
#include "Business.ProdOrd.Quantifier.Dto.h"

#include "Business.Calculation.Exceptions.h"

qint64 TProdOrdQuantifierDto::WideTotalCount() const
{
    // Casting the first operand makes every addition of the chain 64-bit.
    return static_cast<qint64>(FDraftCount) + FApprovedCount + FCanceledCount + FCompletedCount;
}

int TProdOrdQuantifierDto::TotalCount() const { return CheckedInt32(WideTotalCount(), "The total count of orders"); }

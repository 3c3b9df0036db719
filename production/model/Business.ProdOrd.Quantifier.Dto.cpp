#include "Business.ProdOrd.Quantifier.Dto.h"

#include "Business.Calculation.Exceptions.h"

int TProdOrdQuantifierDto::TotalCount() const
{
    return CheckedInt32(static_cast<qint64>(FDraftCount) + FApprovedCount + FCanceledCount + FCompletedCount,
                        "The total count of orders");
}

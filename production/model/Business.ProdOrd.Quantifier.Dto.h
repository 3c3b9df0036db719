#pragma once

#include "Zo.Model.Dto.h"

// Counts of orders by status; the total leaves the delayed orders out (they are counted in their status).
class TProdOrdQuantifierDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdQuantifierDto)
    Q_PROPERTY(int DraftCount MEMBER FDraftCount)
    Q_PROPERTY(int ApprovedCount MEMBER FApprovedCount)
    Q_PROPERTY(int CanceledCount MEMBER FCanceledCount)
    Q_PROPERTY(int CompletedCount MEMBER FCompletedCount)
    Q_PROPERTY(int DelayedCount MEMBER FDelayedCount)
    Q_PROPERTY(int TotalCount READ TotalCount)

public:
    int TotalCount() const;
    // The same total taken in 64 bits, for a figure that must show even when it passes 32 bits.
    qint64 WideTotalCount() const;

    int FDraftCount = 0;
    int FApprovedCount = 0;
    int FCanceledCount = 0;
    int FCompletedCount = 0;
    int FDelayedCount = 0;
};

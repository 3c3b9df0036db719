#pragma once

#include "Business.OperationMaskItem.Dto.h"
#include "Zo.ObjectList.h"

#include <memory>

// An operation mask: a named routing kept apart from any order, whose operations are copied into the items
// of production orders. It owns its items (an empty list on a new mask).
class TOperationMaskDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOperationMaskDto)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TObjectList<TOperationMaskItemDto>* Items() const { return FItems.get(); }

    QString FTitle;

private:
    std::unique_ptr<TObjectList<TOperationMaskItemDto>> FItems = std::make_unique<TObjectList<TOperationMaskItemDto>>();
};

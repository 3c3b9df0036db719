#pragma once

#include "Business.HourCostTableItem.Dto.h"
#include "Zo.ObjectList.h"

// An hour-cost table: the cost per hour of each job type. Current marks the table used when none is named.
class THourCostTableDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(THourCostTableDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(bool Current MEMBER FCurrent)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TObjectList<THourCostTableItemDto>* Items() const { return FItems.get(); }

    QString FName;
    bool FCurrent = false;

private:
    std::unique_ptr<TObjectList<THourCostTableItemDto>> FItems = std::make_unique<TObjectList<THourCostTableItemDto>>();
};

/*
 * Models one released version as a record that owns the list of its changes. The list has a getter
 * but no setter, so loading has to fill the existing list.
 */
#pragma once

#include "Business.Release.Item.Dto.h"
#include "Zo.DateTime.h"
#include "Zo.ObjectList.h"

#include <memory>

// A released version of the program with its changes, as GET "/releases" lists them.
class TReleaseDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TReleaseDto)
    Q_PROPERTY(QString Version MEMBER FVersion)
    Q_PROPERTY(TDate Date MEMBER FDate)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TReleaseDto() = default;
    // Not copied, because the record alone owns its list.
    TReleaseDto(const TReleaseDto&) = delete;
    TReleaseDto& operator=(const TReleaseDto&) = delete;

    TObjectList<TReleaseItemDto>* Items() const { return FItems.get(); }

    QString FVersion;
    TDate FDate;

private:
    std::unique_ptr<TObjectList<TReleaseItemDto>> FItems = std::make_unique<TObjectList<TReleaseItemDto>>();
};

using TReleaseList = TObjectList<TReleaseDto>;

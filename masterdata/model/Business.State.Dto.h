/*
 * Describes a state by its country id, code, name and acronym, and owns a list of its cities that
 * is created together with the record.
 */
#pragma once

#include "Business.City.Dto.h"
#include "Zo.ObjectList.h"

class TStateDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TStateDto)
    Q_PROPERTY(int CountryId MEMBER FCountryId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QString Acronym MEMBER FAcronym)
    Q_PROPERTY(TObjectListBase* Cities READ Cities)

public:
    /* The record keeps ownership: the pointer is valid only while the record lives and must not be
       deleted by the caller. */
    TObjectList<TCityDto>* Cities() const { return FCities.get(); }

    int FCountryId = 0;
    int FCode = 0;
    QString FName;
    QString FAcronym;

private:
    std::unique_ptr<TObjectList<TCityDto>> FCities = std::make_unique<TObjectList<TCityDto>>();
};

/*
 * Holds a country record together with the list of its states, which it creates and owns.
 */
#pragma once

#include "Business.State.Dto.h"
#include "Zo.ObjectList.h"

class TCountryDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TCountryDto)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QString Acronym MEMBER FAcronym)
    Q_PROPERTY(TObjectListBase* States READ States)

public:
    /* Lends the owned list; the caller must not delete it. */
    TObjectList<TStateDto>* States() const { return FStates.get(); }

    int FCode = 0;
    QString FName;
    QString FAcronym;

private:
    std::unique_ptr<TObjectList<TStateDto>> FStates = std::make_unique<TObjectList<TStateDto>>();
};

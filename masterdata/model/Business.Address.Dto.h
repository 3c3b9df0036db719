/*
 * Holds a postal address as properties for JSON and serves as the base of the partner's address
 * class. City, state and country each appear as an id with a name beside it.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

class TAddressDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TAddressDto)
    Q_PROPERTY(QString ZipCode MEMBER FZipCode)
    Q_PROPERTY(QString Street MEMBER FStreet)
    Q_PROPERTY(QString Number MEMBER FNumber)
    Q_PROPERTY(QString Complement MEMBER FComplement)
    Q_PROPERTY(QString District MEMBER FDistrict)
    Q_PROPERTY(int CityId MEMBER FCityId)
    Q_PROPERTY(QString CityName MEMBER FCityName)
    Q_PROPERTY(int StateId MEMBER FStateId)
    Q_PROPERTY(QString StateName MEMBER FStateName)
    Q_PROPERTY(int CountryId MEMBER FCountryId)
    Q_PROPERTY(QString CountryName MEMBER FCountryName)

public:
    QString FZipCode;
    QString FStreet;
    QString FNumber;
    QString FComplement;
    QString FDistrict;
    /* The id and FCityName are separate fields; setting one leaves the other as it was. */
    int FCityId = 0;
    QString FCityName;
    int FStateId = 0;
    QString FStateName;
    int FCountryId = 0;
    QString FCountryName;
};

#pragma once

#include "Zo.Model.Dto.h"

// The server's health record ("/healthcheck"); the client reads only ProductName, which must name this
// product.
class THealthcheckDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(THealthcheckDto)
    Q_PROPERTY(QString LegalCopyright MEMBER FLegalCopyright)
    Q_PROPERTY(QString ProductName MEMBER FProductName)
    Q_PROPERTY(QString Homepage MEMBER FHomepage)
    Q_PROPERTY(QString Version MEMBER FVersion)
    Q_PROPERTY(QString Comments MEMBER FComments)
    Q_PROPERTY(QString OnlineTimespan MEMBER FOnlineTimespan)

public:
    QString FLegalCopyright;
    QString FProductName;
    QString FHomepage;
    QString FVersion;
    QString FComments;
    QString FOnlineTimespan;
};

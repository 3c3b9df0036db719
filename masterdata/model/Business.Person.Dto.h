/*
 * Holds a person's first name, last name, nickname and picture; the names stay separate, and
 * TPersonFunctions joins them for display.
 */
#pragma once

#include "Zo.Model.Main.Dto.h"

#include <QByteArray>

class TPersonDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TPersonDto)
    Q_PROPERTY(QString FirstName MEMBER FFirstName)
    Q_PROPERTY(QString LastName MEMBER FLastName)
    Q_PROPERTY(QString NickName MEMBER FNickName)
    Q_PROPERTY(QByteArray Avatar MEMBER FAvatar)

public:
    QString FFirstName;
    QString FLastName;
    QString FNickName;
    QByteArray FAvatar;
};

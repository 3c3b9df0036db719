#pragma once

#include "Zo.Model.Dto.h"

#include <QByteArray>

// A job resource that an employee may work on; Selected when it is one of the employee's.
class TEmployeeJobResourceSelectDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmployeeJobResourceSelectDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(bool Inactive MEMBER FInactive)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(int MainJobTypeId MEMBER FMainJobTypeId)
    Q_PROPERTY(QString MainJobTypeName MEMBER FMainJobTypeName)
    Q_PROPERTY(bool Selected MEMBER FSelected)

public:
    int FId = 0;
    QString FName;
    bool FInactive = false;
    QByteArray FPicture;
    int FMainJobTypeId = 0;
    QString FMainJobTypeName;
    bool FSelected = false;
};

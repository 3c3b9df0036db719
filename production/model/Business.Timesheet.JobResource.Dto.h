/*
 * Describes one job resource with its picture, main job type, present status and current
 * operation. It holds stored values alone, with no derived property, so what is read is what was
 * last written.
 */
#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.Model.Dto.h"

#include <QByteArray>

// A job resource as a shop-floor terminal sees it.
class TTimesheetJobResourceDto : public TDto
{
    // Must stay in the class for the Q_PROPERTY lines below to reach the meta-object.
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetJobResourceDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(int MainJobTypeId MEMBER FMainJobTypeId)
    Q_PROPERTY(QString MainJobTypeName MEMBER FMainJobTypeName)
    Q_PROPERTY(TimesheetEnums::TTimesheetStatusEnum TimesheetStatus MEMBER FTimesheetStatus)
    Q_PROPERTY(bool DisplayOperationsQueue MEMBER FDisplayOperationsQueue)
    Q_PROPERTY(int CurrentProdOrdItemOperationId MEMBER FCurrentProdOrdItemOperationId)

public:
    int FId = 0;
    QString FCode;
    QString FName;
    QByteArray FPicture;
    int FMainJobTypeId = 0;
    QString FMainJobTypeName;
    // A new row is idle and has 0 as its current operation.
    TTimesheetStatusEnum FTimesheetStatus = TTimesheetStatusEnum::Idle;
    bool FDisplayOperationsQueue = false;
    int FCurrentProdOrdItemOperationId = 0;
};

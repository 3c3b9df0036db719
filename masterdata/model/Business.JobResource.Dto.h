/*
 * Carries a job resource with two child lists, shifts and job types, which are created along with
 * the object and freed with it.
 */
#pragma once

#include "Business.JobResourceShift.Dto.h"
#include "Business.JobResourceType.Dto.h"
#include "Zo.ObjectList.h"

#include <QByteArray>

// A job resource (machine or work centre) with its shifts and job types.
class TJobResourceDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TJobResourceDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(QByteArray Picture MEMBER FPicture)
    Q_PROPERTY(TObjectListBase* Shifts READ Shifts)
    Q_PROPERTY(TObjectListBase* JobTypes READ JobTypes)
    Q_PROPERTY(bool DisplayOperationsQueue MEMBER FDisplayOperationsQueue)

public:
    // A borrowed pointer, valid while this object lives. The property has no setter, so callers
    // change the content of the list, not the list itself.
    TObjectList<TJobResourceShiftDto>* Shifts() const { return FShifts.get(); }
    TObjectList<TJobResourceTypeDto>* JobTypes() const { return FJobTypes.get(); }

    QString FName;
    QString FCode;
    QByteArray FPicture;
    bool FDisplayOperationsQueue = false;

private:
    // Sole ownership through unique_ptr also means that the object has no implicit copy.
    std::unique_ptr<TObjectList<TJobResourceShiftDto>> FShifts = std::make_unique<TObjectList<TJobResourceShiftDto>>();
    std::unique_ptr<TObjectList<TJobResourceTypeDto>> FJobTypes = std::make_unique<TObjectList<TJobResourceTypeDto>>();
};

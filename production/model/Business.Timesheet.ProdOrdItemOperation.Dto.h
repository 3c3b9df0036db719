/*
 * Joins an order, one of its items and one operation of that item in a flat row, with the
 * operation's times and present status. Planned time is kept per piece and multiplied up on
 * request, whereas setup and productive totals are stored as they come. The derived properties
 * have no setter and no field, so they follow the stored values at each read. Keeping the
 * quantities and the unitary time filled is what makes the planned total meaningful; with a
 * quantity of 0 it is 0.
 */
#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Main.Dto.h"

// One row of a job resource's operation queue.
class TTimesheetProdOrdItemOperationDto : public TMainDto
{
    // The property names below are the row's outward names. A MEMBER property can be written, so a
    // loader can fill it; a READ one cannot be set from outside.
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetProdOrdItemOperationDto)
    Q_PROPERTY(int OrderIndex MEMBER FOrderIndex)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(QString ProdOrdSlug MEMBER FProdOrdSlug)
    Q_PROPERTY(QString ProdOrdTitle MEMBER FProdOrdTitle)
    Q_PROPERTY(TDateTime ProdOrdDeliveryDate MEMBER FProdOrdDeliveryDate)
    Q_PROPERTY(int ProdOrdQuantity MEMBER FProdOrdQuantity)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
    Q_PROPERTY(QString ProdOrdItemSlug MEMBER FProdOrdItemSlug)
    Q_PROPERTY(int ProdOrdItemCode MEMBER FProdOrdItemCode)
    Q_PROPERTY(QString ProdOrdItemQualifiedCode READ ProdOrdItemQualifiedCode)
    Q_PROPERTY(QString ProdOrdItemTitle MEMBER FProdOrdItemTitle)
    Q_PROPERTY(QString ProdOrdItemDrawingNumber MEMBER FProdOrdItemDrawingNumber)
    Q_PROPERTY(int ProdOrdItemQuantity MEMBER FProdOrdItemQuantity)
    Q_PROPERTY(int ProdOrdItemTotalQuantity READ ProdOrdItemTotalQuantity)
    Q_PROPERTY(int ProdOrdItemOperationId MEMBER FProdOrdItemOperationId)
    Q_PROPERTY(QString ProdOrdItemOperationSlug MEMBER FProdOrdItemOperationSlug)
    Q_PROPERTY(int ProdOrdItemOperationSequence MEMBER FProdOrdItemOperationSequence)
    Q_PROPERTY(int ProdOrdItemOperationJobTypeId MEMBER FProdOrdItemOperationJobTypeId)
    Q_PROPERTY(QString ProdOrdItemOperationJobTypeName MEMBER FProdOrdItemOperationJobTypeName)
    Q_PROPERTY(int ProdOrdItemOperationUnitaryTimeInSeconds MEMBER FProdOrdItemOperationUnitaryTimeInSeconds)
    Q_PROPERTY(QString ProdOrdItemOperationUnitaryTimeFormatted READ ProdOrdItemOperationUnitaryTimeFormatted)
    Q_PROPERTY(int ProdOrdItemOperationTotalQuantityTimeInSeconds READ ProdOrdItemOperationTotalQuantityTimeInSeconds)
    Q_PROPERTY(
        QString ProdOrdItemOperationTotalQuantityTimeFormatted READ ProdOrdItemOperationTotalQuantityTimeFormatted)
    Q_PROPERTY(int ProdOrdItemOperationTotalSetupTimeInSeconds MEMBER FProdOrdItemOperationTotalSetupTimeInSeconds)
    Q_PROPERTY(QString ProdOrdItemOperationTotalSetupTimeFormatted READ ProdOrdItemOperationTotalSetupTimeFormatted)
    Q_PROPERTY(
        int ProdOrdItemOperationTotalProductiveTimeInSeconds MEMBER FProdOrdItemOperationTotalProductiveTimeInSeconds)
    Q_PROPERTY(
        QString ProdOrdItemOperationTotalProductiveTimeFormatted READ ProdOrdItemOperationTotalProductiveTimeFormatted)
    Q_PROPERTY(TDateTime ProdOrdItemOperationCurrentStartDateTime MEMBER FProdOrdItemOperationCurrentStartDateTime)
    Q_PROPERTY(QString ProdOrdItemOperationCode READ ProdOrdItemOperationCode)
    Q_PROPERTY(TimesheetEnums::TTimesheetStatusEnum TimesheetStatus MEMBER FTimesheetStatus)
    Q_PROPERTY(QString JobDowntimeTitle MEMBER FJobDowntimeTitle)
    Q_PROPERTY(bool IsMainJobType MEMBER FIsMainJobType)

public:
    QString ProdOrdItemQualifiedCode() const;
    // Pieces over the whole order, not per ordered unit: an order quantity of 3 and an item
    // quantity of 4 make 12.
    int ProdOrdItemTotalQuantity() const;
    QString ProdOrdItemOperationUnitaryTimeFormatted() const;
    // Unitary time x the item's total quantity (no setup).
    int ProdOrdItemOperationTotalQuantityTimeInSeconds() const;
    // Text of the planned time above, worked out again at each call.
    QString ProdOrdItemOperationTotalQuantityTimeFormatted() const;
    // This text and the next one format stored totals, so changing a quantity or the unitary time
    // leaves them as they are.
    QString ProdOrdItemOperationTotalSetupTimeFormatted() const;
    QString ProdOrdItemOperationTotalProductiveTimeFormatted() const;
    // Takes in the operation's sequence, so it names the operation, while the qualified code above
    // stops at the item.
    QString ProdOrdItemOperationCode() const;

    // Place of the row as given; nothing in this class sorts by it or keeps it unique.
    int FOrderIndex = 0;
    int FProdOrdId = 0;
    QString FProdOrdSlug;
    QString FProdOrdTitle;
    TDateTime FProdOrdDeliveryDate;
    int FProdOrdQuantity = 0;
    int FProdOrdItemId = 0;
    QString FProdOrdItemSlug;
    int FProdOrdItemCode = 0;
    QString FProdOrdItemTitle;
    QString FProdOrdItemDrawingNumber;
    int FProdOrdItemQuantity = 0;
    int FProdOrdItemOperationId = 0;
    QString FProdOrdItemOperationSlug;
    int FProdOrdItemOperationSequence = 0;
    int FProdOrdItemOperationJobTypeId = 0;
    QString FProdOrdItemOperationJobTypeName;
    // Seconds for one piece, without setup.
    int FProdOrdItemOperationUnitaryTimeInSeconds = 0;
    // Already a total: multiplying it by the quantity would count it too often. The same holds for
    // the productive total below.
    int FProdOrdItemOperationTotalSetupTimeInSeconds = 0;
    int FProdOrdItemOperationTotalProductiveTimeInSeconds = 0;
    TDateTime FProdOrdItemOperationCurrentStartDateTime;
    // The row is idle until a status is set. Status, start time and downtime title are separate
    // fields that no method here keeps in step, so whoever changes one has to set the others.
    TTimesheetStatusEnum FTimesheetStatus = TTimesheetStatusEnum::Idle;
    QString FJobDowntimeTitle;
    bool FIsMainJobType = false;
};

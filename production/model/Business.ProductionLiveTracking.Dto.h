/*
 * Describes what one job resource is doing at the moment, as a flat record with four nested ones
 * for the employee, order, item and operation. The outer record creates and owns the nested
 * objects and lends them out as plain pointers through its getters. Those properties have no
 * setter, so a nested record is filled in place through its pointer and not exchanged for another.
 * Times are held twice, as seconds and as ready text, and nothing here keeps the two in step.
 */
#pragma once

#include "Business.Timesheet.Enums.h"
#include "Zo.DateTime.h"
#include "Zo.Model.Dto.h"

#include <memory>

// The nested records of a live-tracking row. They keep the server's plain keys and live in a namespace of
// their own: the employee of a card is not the master-data employee record, and neither class travels
// by name.
namespace ProductionLiveTracking {

// The full name is a field of its own and is not joined from the first and last names, so changing
// one of those leaves it as it was.
class TEmployeeDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TEmployeeDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString FirstName MEMBER FFirstName)
    Q_PROPERTY(QString LastName MEMBER FLastName)
    Q_PROPERTY(QString NickName MEMBER FNickName)
    Q_PROPERTY(QString FullName MEMBER FFullName)

public:
    int FId = 0;
    QString FFirstName;
    QString FLastName;
    QString FNickName;
    QString FFullName;
};

class TProdOrd : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrd)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(int Quantity MEMBER FQuantity)

public:
    int FId = 0;
    QString FTitle;
    int FQuantity = 0;
};

// The qualified code and total quantity are stored here, whereas TProdOrdItemManagementDto derives
// them from its other fields. Changing the code or quantity does not update them.
class TProdOrdItem : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdItem)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString QualifiedCode MEMBER FQualifiedCode)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(QString DrawingNumber MEMBER FDrawingNumber)
    Q_PROPERTY(int Quantity MEMBER FQuantity)
    Q_PROPERTY(int TotalQuantity MEMBER FTotalQuantity)

public:
    int FId = 0;
    int FCode = 0;
    QString FQualifiedCode;
    QString FTitle;
    QString FDrawingNumber;
    int FQuantity = 0;
    int FTotalQuantity = 0;
};

// Each time is a pair of seconds and text, both plain fields. Code that changes the seconds must
// also set the matching text, or the two will disagree.
class TOperation : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TOperation)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(int SetupTimeInSeconds MEMBER FSetupTimeInSeconds)
    Q_PROPERTY(QString SetupTimeFormatted MEMBER FSetupTimeFormatted)
    Q_PROPERTY(int UnitaryTimeInSeconds MEMBER FUnitaryTimeInSeconds)
    Q_PROPERTY(QString UnitaryTimeFormatted MEMBER FUnitaryTimeFormatted)
    Q_PROPERTY(int TotalTimeInSeconds MEMBER FTotalTimeInSeconds)
    Q_PROPERTY(QString TotalTimeFormatted MEMBER FTotalTimeFormatted)
    Q_PROPERTY(int TotalTimeWithSetupInSeconds MEMBER FTotalTimeWithSetupInSeconds)
    Q_PROPERTY(QString TotalTimeWithSetupFormatted MEMBER FTotalTimeWithSetupFormatted)

public:
    int FId = 0;
    int FSetupTimeInSeconds = 0;
    QString FSetupTimeFormatted;
    int FUnitaryTimeInSeconds = 0;
    QString FUnitaryTimeFormatted;
    int FTotalTimeInSeconds = 0;
    QString FTotalTimeFormatted;
    int FTotalTimeWithSetupInSeconds = 0;
    QString FTotalTimeWithSetupFormatted;
};

} // namespace ProductionLiveTracking

// The live state of one job resource: what it does now, who works there, on which item, the expected
// and registered time. Every text comes from the server; nothing is computed here.
class TProductionLiveTrackingDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProductionLiveTrackingDto)
    Q_PROPERTY(int JobResourceId MEMBER FJobResourceId)
    Q_PROPERTY(QString JobResourceCode MEMBER FJobResourceCode)
    Q_PROPERTY(QString JobResourceName MEMBER FJobResourceName)
    Q_PROPERTY(TimesheetEnums::TTimesheetStatusEnum Status MEMBER FStatus)
    Q_PROPERTY(TDateTime StartDateTime MEMBER FStartDateTime)
    Q_PROPERTY(int ExpectedTimeInSeconds MEMBER FExpectedTimeInSeconds)
    Q_PROPERTY(QString ExpectedTimeFormatted MEMBER FExpectedTimeFormatted)
    Q_PROPERTY(int RegisteredTimeInSeconds MEMBER FRegisteredTimeInSeconds)
    Q_PROPERTY(QString RegisteredTimeFormatted MEMBER FRegisteredTimeFormatted)
    Q_PROPERTY(int JobDowntimeId MEMBER FJobDowntimeId)
    Q_PROPERTY(QString JobDowntimeTitle MEMBER FJobDowntimeTitle)
    Q_PROPERTY(ProductionLiveTracking::TEmployeeDto* Employee READ Employee)
    Q_PROPERTY(ProductionLiveTracking::TProdOrd* ProdOrd READ ProdOrd)
    Q_PROPERTY(ProductionLiveTracking::TProdOrdItem* ProdOrdItem READ ProdOrdItem)
    Q_PROPERTY(ProductionLiveTracking::TOperation* Operation READ Operation)

public:
    // Declaring a copy constructor removes the implicit default one, so it is asked for
    // explicitly.
    TProductionLiveTrackingDto() = default;
    // The deleted copy operations also suppress the implicit moves, so a record can be neither
    // copied nor moved. Collections have to hold it through a pointer, and nested pointers handed
    // out stay valid for as long as the record lives.
    TProductionLiveTrackingDto(const TProductionLiveTrackingDto&) = delete;
    TProductionLiveTrackingDto& operator=(const TProductionLiveTrackingDto&) = delete;

    // The record keeps ownership: callers must not delete the result or use it after the record is
    // gone. The getter is const, but the object it returns can be modified. A non-null pointer
    // does not show that an employee is present, since the object exists from construction with an
    // id of 0; the same goes for the three getters below.
    ProductionLiveTracking::TEmployeeDto* Employee() const { return FEmployee.get(); }
    ProductionLiveTracking::TProdOrd* ProdOrd() const { return FProdOrd.get(); }
    ProductionLiveTracking::TProdOrdItem* ProdOrdItem() const { return FProdOrdItem.get(); }
    ProductionLiveTracking::TOperation* Operation() const { return FOperation.get(); }

    int FJobResourceId = 0;
    QString FJobResourceCode;
    QString FJobResourceName;
    // A record not yet filled reads as an idle resource.
    TTimesheetStatusEnum FStatus = TTimesheetStatusEnum::Idle;
    TDateTime FStartDateTime;
    int FExpectedTimeInSeconds = 0;
    QString FExpectedTimeFormatted;
    int FRegisteredTimeInSeconds = 0;
    QString FRegisteredTimeFormatted;
    int FJobDowntimeId = 0;
    QString FJobDowntimeTitle;

private:
    // Built along with the record, so the getters have an object to return from the start.
    // make_unique needs complete types, which is why the nested classes are defined above this
    // one.
    std::unique_ptr<ProductionLiveTracking::TEmployeeDto> FEmployee =
        std::make_unique<ProductionLiveTracking::TEmployeeDto>();
    std::unique_ptr<ProductionLiveTracking::TProdOrd> FProdOrd = std::make_unique<ProductionLiveTracking::TProdOrd>();
    std::unique_ptr<ProductionLiveTracking::TProdOrdItem> FProdOrdItem =
        std::make_unique<ProductionLiveTracking::TProdOrdItem>();
    std::unique_ptr<ProductionLiveTracking::TOperation> FOperation =
        std::make_unique<ProductionLiveTracking::TOperation>();
};

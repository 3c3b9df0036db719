/*
 * Adds expected and registered times to the common data of a running timesheet. The expected total
 * is computed from the two times held here and the two quantities held by the base class, and the
 * texts are formatted from the seconds at each read. Unlike the downtime row, nothing here reads
 * the clock: the registered time stands still until the row is loaded again.
 */
#pragma once

#include "Business.ProdOrdItemOperation.Functions.h"
#include "Business.Timesheet.Opened.Dto.h"
#include "Zo.Functions.h"

// A running setup or production timesheet.
class TTimesheetOpenedProductiveDto : public TTimesheetOpenedDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TTimesheetOpenedProductiveDto)
    Q_PROPERTY(int ExpectedSetupTimeInSeconds MEMBER FExpectedSetupTimeInSeconds)
    Q_PROPERTY(QString ExpectedSetupTimeFormatted READ ExpectedSetupTimeFormatted)
    Q_PROPERTY(int ExpectedUnitaryTimeInSeconds MEMBER FExpectedUnitaryTimeInSeconds)
    Q_PROPERTY(QString ExpectedUnitaryTimeFormatted READ ExpectedUnitaryTimeFormatted)
    Q_PROPERTY(int ExpectedTotalTimeWithSetupInSeconds READ ExpectedTotalTimeWithSetupInSeconds)
    Q_PROPERTY(QString ExpectedTotalTimeWithSetupFormatted READ ExpectedTotalTimeWithSetupFormatted)
    Q_PROPERTY(int RegisteredTimeInSeconds MEMBER FRegisteredTimeInSeconds)
    Q_PROPERTY(QString RegisteredTimeFormatted READ RegisteredTimeFormatted)

public:
    QString ExpectedSetupTimeFormatted() const { return SecondsToTimeText(FExpectedSetupTimeInSeconds); }
    QString ExpectedUnitaryTimeFormatted() const { return SecondsToTimeText(FExpectedUnitaryTimeInSeconds); }
    int ExpectedTotalTimeWithSetupInSeconds() const
    {
        // The order is order quantity, item quantity, unitary time, setup time. All four are plain
        // integers, so the compiler would not notice a swap.
        return TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(
            FProdOrdQuantity, FProdOrdItemQuantity, FExpectedUnitaryTimeInSeconds, FExpectedSetupTimeInSeconds);
    }
    QString ExpectedTotalTimeWithSetupFormatted() const
    {
        return SecondsToTimeText(ExpectedTotalTimeWithSetupInSeconds());
    }
    QString RegisteredTimeFormatted() const { return SecondsToTimeText(FRegisteredTimeInSeconds); }

    int FExpectedSetupTimeInSeconds = 0;
    int FExpectedUnitaryTimeInSeconds = 0;
    // Independent of the expected times; no method here compares the two.
    int FRegisteredTimeInSeconds = 0;
};

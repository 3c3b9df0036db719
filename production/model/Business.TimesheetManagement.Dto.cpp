/*
 * Derives the computed columns of a recorded timesheet from its stored fields. Start and finish
 * are split into date and time parts, the duration is measured between them, and names and codes
 * come from shared functions. The duration is the one value that may depend on the clock.
 */
#include "Business.TimesheetManagement.Dto.h"

#include "Business.Person.Functions.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Business.Timesheet.Functions.h"
#include "Zo.Functions.h"

#include <algorithm>
#include <limits>

TDate TTimesheetManagementDto::TimesheetStartDate() const { return TDate(FTimesheetStartDateTime.DateOnly().Value()); }

TTime TTimesheetManagementDto::TimesheetStartTime() const { return TTime(FTimesheetStartDateTime.TimeOnly().Value()); }

TDate TTimesheetManagementDto::TimesheetFinishDate() const
{
    return TDate(FTimesheetFinishDateTime.DateOnly().Value());
}

TTime TTimesheetManagementDto::TimesheetFinishTime() const
{
    return TTime(FTimesheetFinishDateTime.TimeOnly().Value());
}

int TTimesheetManagementDto::TimesheetTotalTimeInSeconds() const
{
    // An empty finish marks a timesheet that is still running. The substitute is the clock's now
    // cut to the whole second, so two reads of such a row can differ.
    const TDateTime finish =
        IsEmptyDate(FTimesheetFinishDateTime) ? TTimesheetFunctions::GetCurrentDateTime() : FTimesheetFinishDateTime;
    const qint64 seconds = FTimesheetStartDateTime.SecondsTo(finish);
    // The limits are applied in 64 bits, before the cast, which would otherwise change an
    // oversized value. A start of 08:00:00 with a finish of 07:59:30 gives -30 and is returned as
    // 0.
    return static_cast<int>(std::clamp<qint64>(seconds, 0, std::numeric_limits<int>::max()));
}

QString TTimesheetManagementDto::TimesheetTotalTimeFormatted() const
{
    return SecondsToTimeText(TimesheetTotalTimeInSeconds());
}

QString TTimesheetManagementDto::EmployeeFullName() const
{
    return TPersonFunctions::GetFullNameWithNickName(FEmployeeFirstName, FEmployeeLastName, FEmployeeNickName);
}

QString TTimesheetManagementDto::ProdOrdItemQualifiedCode() const
{
    return TProdOrdItemFunctions::GetQualifiedCode(FProdOrdId, FProdOrdItemCode);
}

QString TTimesheetManagementDto::ProdOrdItemOperationQualifiedCode() const
{
    // The sequence is what tells this code apart from the item's.
    return TProdOrdItemOperationFunctions::GetQualifiedCode(FProdOrdId, FProdOrdItemCode,
                                                            FProdOrdItemOperationSequence);
}

QString TTimesheetManagementDto::ProdOrdItemOperationSetupTimeFormatted() const
{
    return SecondsToTimeText(FProdOrdItemOperationSetupTimeInSeconds);
}

QString TTimesheetManagementDto::ProdOrdItemOperationUnitaryTimeFormatted() const
{
    return SecondsToTimeText(FProdOrdItemOperationUnitaryTimeInSeconds);
}

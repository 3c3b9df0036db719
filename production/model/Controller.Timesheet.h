#pragma once

#include "Business.Timesheet.Employee.Dto.h"
#include "Business.Timesheet.JobResource.Dto.h"
#include "Business.Timesheet.OpenedDowntime.Dto.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Business.Timesheet.ProdOrdItemOperation.Dto.h"
#include "Business.Timesheet.Productivity.Dto.h"
#include "Zo.DateTime.h"
#include "Zo.ObjectList.h"

#include <memory>

// The server's "/timesheets" resources, as terminals and the dashboard use them. Each call is one
// request through the REST client; failures pass to the caller; the caller owns what is returned.
class TTimesheetController
{
public:
    template <class T>
    using TList = std::unique_ptr<TObjectList<T>>;

    static TList<TTimesheetEmployeeDto> ListEmployees();
    static TList<TTimesheetEmployeeDto> ListEmployeesByJobResource(int AJobResourceId);
    static TList<TTimesheetJobResourceDto> ListJobResources(int AEmployeeId);
    static TList<TTimesheetProdOrdItemOperationDto> ListProdOrdItemOperations(int AJobResourceId);
    static TList<TTimesheetOpenedDowntimeDto> ListCurrentOpenedDowntime();
    static TList<TTimesheetOpenedProductiveDto> ListCurrentOpenedProductive();
    // The terminal code travels as one path segment; a code with "/" or that is "." or ".." is refused.
    static std::unique_ptr<TTimesheetJobResourceDto>
    GetJobResourceByTerminalCode(const QString& ATimesheetTerminalCode);
    // The date-times travel as ISO 8601 with milliseconds and "Z", from the wall-clock values unchanged.
    static TList<TTimesheetProductivityDto> GetJobResourceProductivity(int AJobResourceId, TDateTime AInitialDateTime,
                                                                       TDateTime AFinalDateTime);
    static void InsertTimesheetTerminal(int AJobResourceId, const QString& ATerminalCode,
                                        const QString& ATerminalDescription);
    static void DeleteTimesheetTerminal(const QString& ATimesheetTerminalCode);
};

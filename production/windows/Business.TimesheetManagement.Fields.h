#pragma once

class TDataSet;

// The fields of cdsTimesheet, the rows of timesheet management (the window's grid and the correction
// dialog): one per key of TTimesheetManagementDto, the kind and origin as their value names, the total time
// shown as "hh:mm:ss", the origin as "Eletrônica" / "Manual"; display labels are the column captions.
class TTimesheetManagementFields
{
public:
    TTimesheetManagementFields() = delete;

    // Declares the fields and creates the dataset (no change log).
    static void Declare(TDataSet& ADataSet);
};

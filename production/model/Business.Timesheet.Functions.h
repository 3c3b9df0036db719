#pragma once

#include "Zo.DateTime.h"

// Timesheets compare and store date-times to the whole second.
class TTimesheetFunctions
{
public:
    // The same date-time with its milliseconds set to 0 (nothing is rounded).
    static TDateTime GetDateTime(TDateTime ADateTime);
    // GetDateTime of the clock's now.
    static TDateTime GetCurrentDateTime();
    // GetDateTime of the value minus / plus one second.
    static TDateTime GetPriorDateTime(TDateTime ACurrentDateTime);
    static TDateTime GetNextDateTime(TDateTime ACurrentDateTime);
};

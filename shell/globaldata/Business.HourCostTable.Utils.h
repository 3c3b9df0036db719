#pragma once

#include "Zo.Async.Types.h"

class QComboBox;

class THourCostTableUtils
{
public:
    THourCostTableUtils() = delete;

    // Refreshes its observer of the global-data cache with every hour-cost table with its items (GET "/dtos/thourcosttabledto" asking for details; inactive tables included) in a background task: the fetch on
    // a worker, SetData in the success step; the termination step (after success or failure) frees the
    // fetched record and calls AOnTerminate when given. A failure goes to the default error handler after
    // that, and the observer keeps what it held.
    static void UpdateGlobalData(const TAsyncProc& AOnTerminate = {});

    // The names of the active hour-cost tables as the combo's items (typing filters them, sorted), from
    // GET "/dtos/thourcosttabledto" with the one criterion Inactive = false and no options parameter
    // (neither blobs nor items). Returns at once; see TPickListFunctions for the steps.
    static void DrawHourCostTableList(QComboBox* AComboProperties);
};

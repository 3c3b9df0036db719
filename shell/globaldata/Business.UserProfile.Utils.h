#pragma once

#include "Zo.Async.Types.h"

class TUserProfileUtils
{
public:
    TUserProfileUtils() = delete;

    // Refreshes its observer of the global-data cache with the logged-in user's profile (GET "/users/me/profile") in a background task: the fetch on
    // a worker, SetData in the success step; the termination step (after success or failure) frees the
    // fetched record and calls AOnTerminate when given. A failure goes to the default error handler after
    // that, and the observer keeps what it held.
    static void UpdateGlobalData(const TAsyncProc& AOnTerminate = {});
};

#pragma once

#include "Zo.Async.Types.h"

// The process-wide settings of background tasks: the default error handler (the central handler).
class IAsyncContainer
{
public:
    virtual ~IAsyncContainer() = default;
    virtual TAsyncExceptionHandleProc GetOnExceptionHandle() const = 0;
};

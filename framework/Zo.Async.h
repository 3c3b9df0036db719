#pragma once

// Background tasks: TAsync::New() gives a task preset with the default error handler;
// TAsyncBuilder::Build installs that handler once at start-up.
#include "Zo.Async.Container.Singleton.h"
#include "Zo.Async.Impl.h"
#include "Zo.Async.Intf.h"

class TAsyncBuilder
{
public:
    static std::shared_ptr<IAsyncContainer> Build(TAsyncExceptionHandleProc AOnExceptionHandle);
};

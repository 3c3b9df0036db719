#pragma once

#include "Zo.Async.Types.h"

#include <memory>

class QObject;

// A background task: a start step on the calling thread, the work on a worker thread of its own, then
// on the UI thread, in this order: the success step (after success only), the termination step (always,
// with the outcome), and after a failure, unless exceptions are omitted, the intercept step and the
// error handler. Every setter returns the task itself.
//
// Steps share what they build through captured std::shared_ptr state (never capture by reference in a
// task that does not wait). Steps that belong to a window name it with SetGuard: when the window is gone
// by the time they would run, the success, termination and intercept steps are skipped (what the state
// owns is still freed with the last reference) and only the error handler runs.
class IAsync
{
public:
    virtual ~IAsync() = default;

    virtual std::shared_ptr<IAsync> SetOnExecute(TAsyncProc AProc) = 0;
    virtual std::shared_ptr<IAsync> SetOnStart(TAsyncStartProc AProc) = 0;
    virtual std::shared_ptr<IAsync> SetOnSuccess(TAsyncProc AProc) = 0;
    virtual std::shared_ptr<IAsync> SetOnTerminate(TAsyncTerminateProc AProc) = 0;
    virtual std::shared_ptr<IAsync> SetOnExceptionHandle(TAsyncExceptionHandleProc AProc) = 0;
    virtual std::shared_ptr<IAsync> SetOnInterceptExceptionHandle(TAsyncInterceptExceptionHandleProc AProc) = 0;
    virtual std::shared_ptr<IAsync> SetOmitExceptions(bool AValue) = 0;
    // When set, Execute returns only after the task has ended; the calling (UI) thread keeps serving
    // posted calls meanwhile, user input excluded.
    virtual std::shared_ptr<IAsync> SetWaitFor(bool AValue) = 0;
    virtual std::shared_ptr<IAsync> SetGuard(QObject* AGuard) = 0;
    virtual std::shared_ptr<IAsync> Execute() = 0;
};

/*
 * Declares the task that collects steps through chained setters and passes them to a worker thread
 * on Execute. Because the setters call shared_from_this, a task has to be owned by a shared_ptr;
 * one on the stack would throw std::bad_weak_ptr.
 */
#pragma once

#include "Zo.Async.Intf.h"

#include <QPointer>

class TAsyncThread;

class TAsync : public IAsync, public std::enable_shared_from_this<TAsync>
{
public:
    TAsync() = default;
    ~TAsync() override;

    // A new task whose error handler is the process's default handler (the facade; see Zo.Async.h).
    // Raises "Async container not initialized yet!" when start-up has not built the container.
    static std::shared_ptr<IAsync> New();

    std::shared_ptr<IAsync> SetOnExecute(TAsyncProc AProc) override;
    std::shared_ptr<IAsync> SetOnStart(TAsyncStartProc AProc) override;
    std::shared_ptr<IAsync> SetOnSuccess(TAsyncProc AProc) override;
    std::shared_ptr<IAsync> SetOnTerminate(TAsyncTerminateProc AProc) override;
    std::shared_ptr<IAsync> SetOnExceptionHandle(TAsyncExceptionHandleProc AProc) override;
    std::shared_ptr<IAsync> SetOnInterceptExceptionHandle(TAsyncInterceptExceptionHandleProc AProc) override;
    std::shared_ptr<IAsync> SetOmitExceptions(bool AValue) override;
    std::shared_ptr<IAsync> SetWaitFor(bool AValue) override;
    std::shared_ptr<IAsync> SetGuard(QObject* AGuard) override;
    std::shared_ptr<IAsync> Execute() override;

private:
    // Does not own the thread; becomes null when the thread object is destroyed.
    QPointer<TAsyncThread> FThread;
    // May be empty; Execute tests it before the call.
    TAsyncStartProc FOnStart;
    TAsyncProc FOnExecute;
    TAsyncProc FOnSuccess;
    TAsyncTerminateProc FOnTerminate;
    TAsyncExceptionHandleProc FOnExceptionHandle;
    TAsyncInterceptExceptionHandleProc FOnInterceptExceptionHandle;
    bool FOmitExceptions = false;
    bool FWaitFor = false;
    // Needed beside FGuard, which is null both when no guard was set and when the guard has been
    // destroyed.
    bool FGuarded = false;
    QPointer<QObject> FGuard;
};

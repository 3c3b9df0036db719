#pragma once

#include "Zo.Async.Types.h"

#include <QPointer>
#include <QThread>

// The worker of one background task. The work runs in run(); when the thread has finished, its end
// steps run on the UI thread through a queued call on the application object, and the thread object is
// deleted later there, once control is back in the event loop (unless the task waits for it, in which case
// the task deletes it). Threads still waiting for that when the application object goes are deleted then.
class TAsyncThread : public QThread
{
    Q_OBJECT

public:
    struct TSteps
    {
        TAsyncProc FOnExecute;
        TAsyncProc FOnSuccess;
        TAsyncTerminateProc FOnTerminate;
        TAsyncExceptionHandleProc FOnExceptionHandle;
        TAsyncInterceptExceptionHandleProc FOnInterceptExceptionHandle;
        bool FOmitExceptions = false;
        bool FGuarded = false;
        QPointer<QObject> FGuard;
    };

    explicit TAsyncThread(TSteps ASteps);
    ~TAsyncThread() override;

    bool Success() const { return FSuccess; }
    bool Done() const { return FDone; }
    // Starts the worker. With AAutoDelete the thread is deleted later, after its end steps ran.
    void StartWork(bool AAutoDelete);

    // Routes an exception raised by a step on the UI thread: to the default error handler of the
    // process when there is one, else to the given handler; never lets it escape.
    static void HandleStepException(const std::exception_ptr& AException,
                                    const TAsyncExceptionHandleProc& AFallback = {});

    // Shutdown: aborts running HTTP transfers and waits up to AMilliseconds for the running workers to
    // end. True when none is left running.
    static bool ShutDown(int AMilliseconds);
    static int RunningCount();

signals:
    void Ended();

protected:
    void run() override;

private:
    void RunEndSteps();

    TSteps FSteps;
    bool FSuccess = false;
    bool FDone = false;
    bool FAutoDelete = true;
    std::exception_ptr FFatalException;
};

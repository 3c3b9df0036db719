#pragma once

#include "Zo.Async.Types.h"

#include <QObject>
#include <QPointer>

#include <atomic>

// The worker of one background task. Its work runs on a thread that it holds alone until the work ends
// (a task never waits for another's work); threads come from a pool where a thread whose work ended waits
// a while for the next task, so a series of tasks does not make a thread, an event dispatcher and a stack
// each time. When the work has ended, the end steps run on the thread that started the task (the UI
// thread) through a queued call, and the worker object is deleted later there, once control is back in the
// event loop (unless the task waits for it, in which case the task deletes it). Workers still waiting for
// that when the application object goes are deleted then.
class TAsyncThread : public QObject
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
    // The work has ended (its end steps may still be to run).
    bool WorkEnded() const { return FWorkEnded.load(); }
    // Starts the worker. With AAutoDelete the thread is deleted later, after its end steps ran.
    void StartWork(bool AAutoDelete);

    // Routes an exception raised by a step on the UI thread: to the default error handler of the
    // process when there is one, else to the given handler; never lets it escape.
    static void HandleStepException(const std::exception_ptr& AException,
                                    const TAsyncExceptionHandleProc& AFallback = {});

    // Shutdown: aborts running HTTP transfers and waits up to AMilliseconds for the work of the running
    // tasks to end. True when none is left running.
    static bool ShutDown(int AMilliseconds);
    static int RunningCount();

signals:
    void Ended();

private:
    void Work();
    void RunEndSteps();

    TSteps FSteps;
    bool FSuccess = false;
    bool FDone = false;
    bool FAutoDelete = true;
    std::atomic<bool> FWorkEnded{false};
    std::exception_ptr FFatalException;
};

/*
 * Gathers the steps and options of a background task and runs them on a TAsyncThread. The setters
 * only store a value and return the task, so calls can be chained. Execute runs the start step at
 * once on the calling thread, then passes copies of the other steps to a new thread object, so a
 * setter called later does not change that run.
 */
#include "Zo.Async.Impl.h"

#include "Zo.Async.Thread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <stdexcept>

TAsync::~TAsync() = default;

std::shared_ptr<IAsync> TAsync::SetOnExecute(TAsyncProc AProc)
{
    FOnExecute = std::move(AProc);
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetOnStart(TAsyncStartProc AProc)
{
    FOnStart = std::move(AProc);
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetOnSuccess(TAsyncProc AProc)
{
    FOnSuccess = std::move(AProc);
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetOnTerminate(TAsyncTerminateProc AProc)
{
    FOnTerminate = std::move(AProc);
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetOnExceptionHandle(TAsyncExceptionHandleProc AProc)
{
    FOnExceptionHandle = std::move(AProc);
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetOnInterceptExceptionHandle(TAsyncInterceptExceptionHandleProc AProc)
{
    FOnInterceptExceptionHandle = std::move(AProc);
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetOmitExceptions(bool AValue)
{
    FOmitExceptions = AValue;
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetWaitFor(bool AValue)
{
    FWaitFor = AValue;
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::SetGuard(QObject* AGuard)
{
    FGuard = AGuard;
    // Passing null takes back a guard set earlier.
    FGuarded = AGuard != nullptr;
    return shared_from_this();
}

std::shared_ptr<IAsync> TAsync::Execute()
{
    // Keeps the task alive until the return, even if a step drops the caller's last reference.
    std::shared_ptr<IAsync> self = shared_from_this();

    bool proceed = true;
    if (FOnStart)
        FOnStart(proceed); // an exception passes to the caller; nothing else runs
    // When the start step clears the flag, no thread is created: the termination step runs right
    // here with false, and the work and success steps are not called.
    if (!proceed) {
        if (FOnTerminate) {
            try {
                FOnTerminate(false);
            } catch (...) {
                TAsyncThread::HandleStepException(std::current_exception(), FOnExceptionHandle);
            }
        }
        return self;
    }
    // Tested after the start step, so a task stopped there needs no application object.
    if (!QCoreApplication::instance())
        throw std::logic_error("Background tasks need the application object");

    TAsyncThread::TSteps steps;
    steps.FOnExecute = FOnExecute;
    steps.FOnSuccess = FOnSuccess;
    steps.FOnTerminate = FOnTerminate;
    steps.FOnExceptionHandle = FOnExceptionHandle;
    steps.FOnInterceptExceptionHandle = FOnInterceptExceptionHandle;
    steps.FOmitExceptions = FOmitExceptions;
    steps.FGuarded = FGuarded;
    steps.FGuard = FGuard;

    auto* thread = new TAsyncThread(std::move(steps));
    FThread = thread;
    // Without waiting, Execute returns at once and does not delete the thread; only the waiting
    // branch below does.
    if (!FWaitFor) {
        thread->StartWork(true);
        return self;
    }

    // Wait, serving the calls that workers post to this thread (user input excluded), until the end steps
    // of this task have run.
    QEventLoop loop;
    // Connected before the work starts, so that the signal cannot be missed.
    QObject::connect(thread, &TAsyncThread::Ended, &loop, &QEventLoop::quit);
    thread->StartWork(false);
    // If the task has already ended, quit came before exec and had no effect; entering the loop
    // then would wait for a signal that is already past.
    if (!thread->Done())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    delete thread;
    FThread = nullptr;
    return self;
}

#include "Zo.Async.Thread.h"

#include "Zo.Async.Container.Singleton.h"
#include "Zo.Async.Pool.h"
#include "Zo.Functions.h"
#include "Zo.Http.Request.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <QtDebug>

#include <exception>

namespace {
QMutex GRunningMutex;
QSet<TAsyncThread*> GRunning;
// Signalled whenever the work of a task ends.
QWaitCondition GWorkEnded;
// Ended workers whose deferred deletion has not happened yet: the application deletes what is left when it
// goes, so that a task ending just before the last event loop returns does not leak its worker.
QSet<TAsyncThread*> GEnded;

// Called with GRunningMutex held.
bool AllWorkEnded()
{
    for (TAsyncThread* worker : std::as_const(GRunning))
        if (!worker->WorkEnded())
            return false;
    return true;
}

// When the application object goes: the workers whose end steps ran but whose deferred deletion did not,
// and the workers whose work ended but whose end steps never got their turn; then the idle threads.
void DeleteEndedWorkers()
{
    QSet<TAsyncThread*> ended;
    {
        QMutexLocker lock(&GRunningMutex);
        ended.swap(GEnded);
        for (TAsyncThread* worker : std::as_const(GRunning))
            if (worker->WorkEnded())
                ended.insert(worker);
    }
    qDeleteAll(ended);
    TAsyncThreadPool::Instance().Stop();
}

// Runs one step on the UI thread; its exception is kept for the handler instead of escaping into the
// event loop.
template <typename F>
bool RunStep(F&& AStep, QList<std::exception_ptr>& APending)
{
    try {
        AStep();
        return true;
    } catch (...) {
        APending.append(std::current_exception());
        return false;
    }
}
} // namespace

TAsyncThread::TAsyncThread(TSteps ASteps) : FSteps(std::move(ASteps))
{
    // The end steps run on the application's thread, whichever thread started the task.
    moveToThread(QCoreApplication::instance()->thread());
}

TAsyncThread::~TAsyncThread()
{
    QMutexLocker lock(&GRunningMutex);
    GRunning.remove(this);
    GEnded.remove(this);
}

void TAsyncThread::StartWork(bool AAutoDelete)
{
    FAutoDelete = AAutoDelete;
    static const bool cleanupInstalled = [] {
        qAddPostRoutine(DeleteEndedWorkers);
        return true;
    }();
    Q_UNUSED(cleanupInstalled);
    {
        QMutexLocker lock(&GRunningMutex);
        GRunning.insert(this);
    }
    TAsyncThreadPool::Instance().Start([this] { Work(); });
}

void TAsyncThread::Work()
{
    FSuccess = false;
    try {
        if (FSteps.FOnExecute)
            FSteps.FOnExecute();
        FSuccess = true;
    } catch (...) {
        FFatalException = std::current_exception();
    }
    // The last touch of this object on the worker's thread: under the lock, which its deletion takes too.
    QMutexLocker lock(&GRunningMutex);
    FWorkEnded = true;
    GWorkEnded.wakeAll();
    QMetaObject::invokeMethod(this, &TAsyncThread::RunEndSteps, Qt::QueuedConnection);
}

void TAsyncThread::RunEndSteps()
{
    QList<std::exception_ptr> pending;
    const bool windowGone = FSteps.FGuarded && FSteps.FGuard.isNull();
    bool success = FSuccess;
    if (!windowGone) {
        if (success && FSteps.FOnSuccess)
            success = RunStep([this] { FSteps.FOnSuccess(); }, pending);
        if (FSteps.FOnTerminate)
            RunStep([this, success] { FSteps.FOnTerminate(success); }, pending);
    }
    if (!FSuccess && !FSteps.FOmitExceptions && FFatalException) {
        bool proceed = true;
        if (!windowGone && FSteps.FOnInterceptExceptionHandle)
            RunStep([this, &proceed] { FSteps.FOnInterceptExceptionHandle(FFatalException, proceed); }, pending);
        if (proceed && FSteps.FOnExceptionHandle)
            RunStep([this] { FSteps.FOnExceptionHandle(FFatalException); }, pending);
    }
    for (const std::exception_ptr& exception : pending)
        HandleStepException(exception, FSteps.FOnExceptionHandle);

    FDone = true;
    {
        QMutexLocker lock(&GRunningMutex);
        GRunning.remove(this);
    }
    // Steps and the exception go now, with whatever their closures own.
    FSteps = {};
    FFatalException = nullptr;
    emit Ended();
    if (FAutoDelete) {
        {
            QMutexLocker lock(&GRunningMutex);
            GEnded.insert(this);
        }
        deleteLater();
    }
}

void TAsyncThread::HandleStepException(const std::exception_ptr& AException, const TAsyncExceptionHandleProc& AFallback)
{
    TAsyncExceptionHandleProc handler;
    if (TAsyncContainerSingleton::Instantiated()) {
        try {
            handler = TAsyncContainerSingleton::GetInstance()->GetOnExceptionHandle();
        } catch (...) {
        }
    }
    if (!handler)
        handler = AFallback;
    try {
        if (handler) {
            handler(AException);
            return;
        }
    } catch (...) {
        qCritical("Background task: the error handler raised: %s",
                  qUtf8Printable(DescribeException(std::current_exception())));
    }
    qCritical("Background task: unhandled exception in a step: %s", qUtf8Printable(DescribeException(AException)));
}

bool TAsyncThread::ShutDown(int AMilliseconds)
{
    THttpRequest::AbortAllTransfers(true);
    const QDeadlineTimer deadline(AMilliseconds);
    QMutexLocker lock(&GRunningMutex);
    while (!AllWorkEnded())
        if (!GWorkEnded.wait(&GRunningMutex, deadline))
            return AllWorkEnded();
    return true;
}

int TAsyncThread::RunningCount()
{
    QMutexLocker lock(&GRunningMutex);
    return static_cast<int>(GRunning.size());
}

/*
 * Runs work on QThreads and parks up to MaxIdle of them for reuse. Start gives the work to a
 * parked thread or creates a new one; after each work the thread calls NextWork, where it waits
 * until Give wakes it or the pool stops. Threads leaving their loop are put in FEnded, and
 * JoinEnded waits for them and deletes them. FLock guards the lists and the handover, but is not
 * held while work runs.
 */
#include "Zo.Async.Pool.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

class TAsyncThreadPool::TWorkThread : public QThread
{
public:
    TWorkThread(TAsyncThreadPool& APool, std::function<void()> AWork) : FPool(APool), FWork(std::move(AWork))
    {
        setObjectName(QStringLiteral("Background task"));
    }

    // Called with the pool's lock held.
    void Give(std::function<void()> AWork)
    {
        FWork = std::move(AWork);
        FReady.wakeOne();
    }
    void WaitForWork(QMutex& ALock)
    {
        // Tested in a loop because a wait can wake without cause. Waiting releases the pool's
        // lock, so Start can get in.
        while (!FWork && !FPool.FStopped)
            FReady.wait(&ALock);
    }
    // exchange leaves FWork definitely empty, which a plain move does not promise; WaitForWork
    // relies on it.
    std::function<void()> TakeWork() { return std::exchange(FWork, {}); }

protected:
    void run() override
    {
        std::function<void()> work = [this] {
            QMutexLocker lock(&FPool.FLock);
            return TakeWork();
        }();
        while (work) {
            work();
            // Frees what the work captured before the thread parks, not when its next work
            // arrives.
            work = {};
            // What the work left for deletion goes now, as it would when a thread of its own ended.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            work = FPool.NextWork(this);
        }
    }

private:
    TAsyncThreadPool& FPool;
    std::function<void()> FWork; // guarded by the pool's lock
    QWaitCondition FReady;
};

TAsyncThreadPool& TAsyncThreadPool::Instance()
{
    static TAsyncThreadPool* const pool = new TAsyncThreadPool; // kept to the end: running work still uses it
    return *pool;
}

void TAsyncThreadPool::Start(std::function<void()> AWork)
{
    // Comes before the lock, because JoinEnded takes the same non-recursive mutex.
    JoinEnded();
    QMutexLocker lock(&FLock);
    if (!FIdle.empty()) {
        TWorkThread* thread = FIdle.back();
        // Taken off the list by the giver, so a second Start cannot pick this thread before it has
        // woken.
        FIdle.pop_back();
        thread->Give(std::move(AWork));
        return;
    }
    auto* thread = new TWorkThread(*this, std::move(AWork));
    thread->start();
}

std::function<void()> TAsyncThreadPool::NextWork(TWorkThread* AThread)
{
    QMutexLocker lock(&FLock);
    if (!FStopped && FIdle.size() < MaxIdle) {
        FIdle.push_back(AThread);
        AThread->WaitForWork(FLock);
        if (std::function<void()> work = AThread->TakeWork())
            return work;
        // Reached only after a stop, when the thread woke without work.
        FIdle.erase(std::remove(FIdle.begin(), FIdle.end(), AThread), FIdle.end());
        FIdleLeft.wakeAll();
    }
    FEnded.push_back(AThread);
    return {};
}

void TAsyncThreadPool::JoinEnded()
{
    std::vector<TWorkThread*> ended;
    {
        QMutexLocker lock(&FLock);
        ended.swap(FEnded);
    }
    // Joined without the lock, so others can use the pool meanwhile.
    for (TWorkThread* thread : ended) {
        thread->wait();
        delete thread;
    }
}

void TAsyncThreadPool::Stop()
{
    {
        QMutexLocker lock(&FLock);
        FStopped = true;
        for (TWorkThread* thread : FIdle)
            thread->Give({});
        // Each parked thread removes itself from FIdle, for which the wait releases the lock.
        // Threads still at work are not waited for.
        while (!FIdle.empty())
            FIdleLeft.wait(&FLock);
    }
    JoinEnded();
}

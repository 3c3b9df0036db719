#include "Business.DataImport.ThreadCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

namespace {

enum TState : int { Idle, Pending, Running, Done };

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// How long the target thread keeps looking for the next call after one, how long it serves before it
// returns to its events, and how long a worker spins before it sleeps.
constexpr qint64 ServeIdleNs = 200'000;
constexpr qint64 ServeSliceNs = 8'000'000;
constexpr auto WorkerSpin = std::chrono::microseconds(20);
constexpr auto WorkerYield = std::chrono::milliseconds(2);

// One call at a time (callers queue on FCallers); the slot is handed over through FState.
class TChannel
{
public:
    void Call(QObject* AContext, const std::function<void()>& AWork)
    {
        std::lock_guard callers(FCallers);
        QThread* target = AContext->thread();
        FWork = &AWork;
        FError = nullptr;
        FTarget = target;
        FState.store(Pending);
        if (FServing.load() != target)
            Wake(target, AContext);

        // Spin, then yield the processor, then sleep: most calls take microseconds.
        const auto start = std::chrono::steady_clock::now();
        bool yielding = false;
        int state = FState.load(std::memory_order_acquire);
        for (int i = 0; state != Done; ++i) {
            if ((i & 63) == 63) {
                const auto spent = std::chrono::steady_clock::now() - start;
                if (spent > WorkerYield)
                    break;
                yielding = spent > WorkerSpin;
            }
            if (yielding)
                std::this_thread::yield();
            else
                Relax();
            state = FState.load(std::memory_order_acquire);
        }
        while (state != Done) {
            FState.wait(state, std::memory_order_acquire);
            state = FState.load(std::memory_order_acquire);
        }
        FState.store(Idle);
        FWork = nullptr;
        if (FError)
            std::rethrow_exception(std::exchange(FError, nullptr));
    }

    // On the target thread: takes calls until none came for a moment or the slice is used up.
    void Serve()
    {
        QThread* self = QThread::currentThread();
        FServing.store(self);
        QElapsedTimer clock;
        clock.start();
        qint64 lastWork = 0;
        for (int i = 0;; ++i) {
            if (TakeOne(self)) {
                lastWork = clock.nsecsElapsed();
                if (lastWork >= ServeSliceNs)
                    break;
                i = 0;
                continue;
            }
            if ((i & 63) == 63) {
                const qint64 now = clock.nsecsElapsed();
                if (now - lastWork > ServeIdleNs || now >= ServeSliceNs)
                    break;
            }
            Relax();
        }
        FServing.store(nullptr);
        // A call made while we were still serving was not posted: post it now.
        if (FState.load() == Pending && FTarget == self)
            Wake(self, nullptr);
    }

private:
    bool TakeOne(QThread* ASelf)
    {
        if (FState.load(std::memory_order_acquire) != Pending || FTarget != ASelf)
            return false;
        int expected = Pending;
        if (!FState.compare_exchange_strong(expected, Running))
            return false;
        try {
            (*FWork)();
        } catch (...) {
            FError = std::current_exception();
        }
        FState.store(Done, std::memory_order_release);
        FState.notify_one();
        return true;
    }

    void Wake(QThread* ATarget, QObject* AContext)
    {
        // Posted to the application object when the target is its thread, so that the call is served even
        // when the context object goes away before the event is handled.
        QObject* receiver = QCoreApplication::instance();
        if (!receiver || receiver->thread() != ATarget)
            receiver = AContext;
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [this] { Serve(); }, Qt::QueuedConnection);
    }

    std::mutex FCallers;
    std::atomic<int> FState{Idle};
    std::atomic<QThread*> FServing{nullptr};
    std::atomic<QThread*> FTarget{nullptr};
    const std::function<void()>* FWork = nullptr;
    std::exception_ptr FError;
};

TChannel& Channel()
{
    static TChannel channel;
    return channel;
}

} // namespace

void TDataImportThreadCall::Run(QObject* AContext, const std::function<void()>& AWork)
{
    if (!AContext || AContext->thread() == QThread::currentThread()) {
        AWork();
        return;
    }
    Channel().Call(AContext, AWork);
}

#include "Business.DataImport.ThreadCall.h"

#include "Zo.Script.Error.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

using TSteadyClock = std::chrono::steady_clock;

// Calls a worker collects before it hands them over, and how many may wait on the UI thread before the
// worker waits for room. Each hand-over may wake the UI thread, which costs both threads far more than
// queuing a call (in a virtual machine, a wake-up of another processor leaves the guest); a batch is a
// fraction of a millisecond of script.
constexpr std::size_t BatchSize = 2048;
constexpr quint64 MaxWaiting = 65536;
constexpr std::size_t MaxSpare = 16;
// How long the UI thread, once woken, serves before it returns to its events, and how long it waits for
// the next batch before it does.
constexpr auto ServeSlice = std::chrono::milliseconds(8);
constexpr auto ServeIdle = std::chrono::milliseconds(2);
// Inside a batch the clock is read after every so many items (a power of two).
constexpr std::size_t DeadlineStride = 8;
// Work that nothing waits for (progress) rides with the next batch, unless nothing was handed over for
// this long: then it goes at once, so that a slow script still shows its progress.
constexpr auto WorkLatency = std::chrono::milliseconds(15);

thread_local TDataImportCallQueue* GCurrent = nullptr;

[[noreturn]] void ThrowStopped()
{
    throw EScriptError(EScriptError::TKind::Aborted, QStringLiteral("Import stopped by an earlier dataset error"));
}

} // namespace

class TDataImportCallQueue::TState
{
public:
    // The work of the rarer items (progress, a call that the worker waits for).
    struct TWork
    {
        std::function<void()> Queued;
        const std::function<void()>* Sync = nullptr;
        std::exception_ptr* SyncError = nullptr;
    };

    struct TItem
    {
        enum TKind : quint8 { QueuedCall, QueuedWork, SyncWork };
        TDataImportDataSetCall::TApply Apply = nullptr;
        TDataSet* DataSet = nullptr;
        const QString* Name = nullptr; // one of Names
        QVariant Value;
        std::unique_ptr<TWork> Work; // out of line: a batch of dataset calls takes fewer cache lines
        int Line = 0;
        int Column = 0;
        TKind Kind = QueuedCall;
    };

    explicit TState(QObject* AContext) : Target(AContext->thread()), Context(AContext) {}

    // On the target thread: takes batches until none came for a moment or the slice is used up. The slice
    // is kept inside a batch too (a dataset call may take long in a large dataset): what is left of it goes
    // back to the front of the waiting batches, and the thread returns to its events (input, painting).
    static void Serve(const std::shared_ptr<TState>& ASelf)
    {
        TState& s = *ASelf;
        std::unique_lock lock(s.Lock);
        s.WakePosted = false;
        if (s.Serving) // re-entered from an event loop that a call opened: the outer round goes on
            return;
        s.Serving = true;
        const auto deadline = TSteadyClock::now() + ServeSlice;
        std::vector<TBatch> batches;
        bool sliceUsed = false;
        while (!sliceUsed) {
            if (s.Waiting.empty()) {
                const auto now = TSteadyClock::now();
                if (now >= deadline || s.Closed)
                    break;
                s.UiWaiting = true;
                s.UiWake.wait_until(lock, std::min(now + ServeIdle, deadline),
                                    [&] { return !s.Waiting.empty() || s.Closed; });
                s.UiWaiting = false;
                if (s.Waiting.empty())
                    break;
            }
            batches.swap(s.Waiting);
            lock.unlock();
            quint64 ran = 0;
            std::size_t batch = 0;
            std::size_t item = 0;
            for (; batch < batches.size() && !sliceUsed; ++batch) {
                TBatch& items = batches[batch];
                for (item = 0; item < items.size(); ++item) {
                    s.RunItem(items[item]);
                    if ((item & (DeadlineStride - 1)) == DeadlineStride - 1 && TSteadyClock::now() >= deadline) {
                        ++item;
                        sliceUsed = true;
                        break;
                    }
                }
                ran += item;
            }
            lock.lock();
            s.Done += ran;
            if (sliceUsed) {
                // The rest of the batch left off, and the batches after it, are served first next time.
                TBatch& partial = batches[batch - 1];
                std::vector<TBatch> rest;
                if (item < partial.size()) {
                    partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(item));
                    rest.push_back(std::move(partial));
                } else {
                    s.Spare.push_back(std::move(partial));
                }
                for (std::size_t b = batch; b < batches.size(); ++b)
                    rest.push_back(std::move(batches[b]));
                batches.resize(batch - 1);
                for (TBatch& b : s.Waiting)
                    rest.push_back(std::move(b));
                s.Waiting.swap(rest);
            }
            // The worker empties them: what its calls hold (texts, values) is freed by the thread that
            // made it.
            for (TBatch& b : batches)
                s.Spare.push_back(std::move(b));
            batches.clear();
            if (s.WorkerWaiting)
                s.WorkerWake.notify_one();
            if (TSteadyClock::now() >= deadline)
                break;
        }
        s.Serving = false;
        const bool again = !s.Waiting.empty() && !s.WakePosted;
        if (again)
            s.WakePosted = true;
        lock.unlock();
        if (again)
            ServeAfterEvents(ASelf);
    }

    // A slice used up: the next one comes after the thread's other events. A posted call would run in the
    // same pass over the posted events, ahead of the timers and input that the slice gave way to; a timer of
    // no interval runs among the timers, with no delay. (QTimer::singleShot would post it for no interval.)
    static void ServeAfterEvents(const std::shared_ptr<TState>& ASelf)
    {
        QObject* receiver = QCoreApplication::instance();
        if (!receiver || receiver->thread() != QThread::currentThread())
            receiver = ASelf->Context.data();
        if (!receiver)
            return;
        auto* timer = new QTimer(receiver);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [ASelf, timer] {
            timer->deleteLater();
            Serve(ASelf);
        });
        timer->start(0);
    }

    static void PostServe(const std::shared_ptr<TState>& ASelf)
    {
        // Posted to the application object when the target is its thread, so that the calls are served
        // even when the context object goes away before the event is handled.
        QObject* receiver = QCoreApplication::instance();
        if (!receiver || receiver->thread() != ASelf->Target)
            receiver = ASelf->Context.data();
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [ASelf] { Serve(ASelf); }, Qt::QueuedConnection);
    }

    void RunItem(TItem& AItem)
    {
        if (Failed.load(std::memory_order_relaxed))
            return; // dropped after the first failure; the worker stops at its next waiting point
        if (AItem.Kind == TItem::SyncWork) {
            try {
                (*AItem.Work->Sync)();
            } catch (...) {
                *AItem.Work->SyncError = std::current_exception();
            }
            return;
        }
        try {
            if (AItem.Kind == TItem::QueuedWork)
                AItem.Work->Queued();
            else
                AItem.Apply(*AItem.DataSet, *AItem.Name, AItem.Value);
        } catch (EScriptError& e) {
            if (!e.HasPosition())
                e.SetPosition(AItem.Line, AItem.Column);
            Fail(std::current_exception(), AItem);
        } catch (...) {
            Fail(std::current_exception(), AItem);
        }
    }

    void Fail(std::exception_ptr AError, const TItem& AItem)
    {
        Failure = std::move(AError);
        if (AItem.Kind == TItem::QueuedCall)
            FailedName = *AItem.Name;
        Failed.store(true, std::memory_order_release);
    }

    QThread* const Target;
    const QPointer<QObject> Context;

    // What both threads write, what the UI thread reads for every call and what the worker writes for
    // every call lie on cache lines of their own.
    alignas(64) std::mutex Lock;
    std::condition_variable UiWake;     // the UI thread waits for a batch
    std::condition_variable WorkerWake; // the worker waits for the UI thread to catch up
    using TBatch = std::vector<TItem>;
    std::vector<TBatch> Waiting; // handed over, not taken yet
    std::vector<TBatch> Spare;   // batches the UI thread is done with, for the worker to empty and fill again
    quint64 HandedOver = 0;
    quint64 Done = 0;
    bool Serving = false;
    bool WakePosted = false;
    bool UiWaiting = false;
    bool WorkerWaiting = false;
    bool Closed = false; // the worker is done with the queue: no batch will come

    // Written on the UI thread before Failed; read on the worker after it saw Failed.
    alignas(64) std::exception_ptr Failure;
    QString FailedName;
    std::atomic<bool> Failed{false};

    // The field names of the queued calls, each text once and in memory of its own: the UI thread reads
    // them while the worker keeps counting references to the script's own texts, which would otherwise
    // share their cache lines. An entry never moves or changes once it is there (written by the worker
    // only, read by the UI thread for what it was handed). The entries the worker's last calls used are
    // found again by the address of the caller's text (and checked, since that memory may be reused).
    // The slot comes from all the bits of the address: the texts of one script's statements lie at a
    // fixed stride from each other (each statement allocates the same nodes), and the low bits alone put
    // them all in one or two slots.
    const QString* Intern(const QString& AName)
    {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(AName.constData());
        auto& [data, name] = RecentNames[(quint64(address) * 0x9E3779B97F4A7C15ull) >> (64 - RecentNameBits)];
        if (data == AName.constData() && name && name->size() == AName.size()
            && std::memcmp(name->constData(), AName.constData(), sizeof(QChar) * std::size_t(AName.size())) == 0)
            return name;
        auto known = Names.find(AName);
        if (known == Names.end())
            known = Names.insert(QString(AName.constData(), AName.size())).first;
        name = &*known;
        data = AName.constData();
        return name;
    }
    static constexpr int RecentNameBits = 6;
    alignas(64) std::unordered_set<QString> Names;
    std::array<std::pair<const QChar*, const QString*>, 1 << RecentNameBits> RecentNames{};

    // The worker's calls not handed over yet, when it last handed some over, the last object found to
    // be served, how many items it queued in all and the number of the last one that a wait is for: a
    // dataset call or a call waited for, not progress (worker only).
    TBatch Local;
    quint64 Appended = 0;
    quint64 LastAwaited = 0;
    const QObject* LastServed = nullptr;
    TSteadyClock::time_point LastHandover;
};

TDataImportCallQueue::TDataImportCallQueue(QObject* AContext)
    : FState(std::make_shared<TState>(AContext)), FPrevious(GCurrent)
{
    FState->Local.reserve(BatchSize);
    GCurrent = this;
}

TDataImportCallQueue::~TDataImportCallQueue()
{
    WaitDone(false, true);
    std::vector<TState::TBatch> done;
    bool notify = false;
    {
        std::lock_guard lock(FState->Lock);
        done.swap(FState->Spare);
        FState->Closed = true;
        notify = FState->UiWaiting;
    }
    if (notify)
        FState->UiWake.notify_one();
    GCurrent = FPrevious;
}

TDataImportCallQueue* TDataImportCallQueue::Current() { return GCurrent; }

bool TDataImportCallQueue::Serves(const QObject* AObject)
{
    if (AObject == FState->LastServed)
        return true;
    if (AObject->thread() != FState->Target || FState->Target == QThread::currentThread())
        return false;
    FState->LastServed = AObject;
    return true;
}

void TDataImportCallQueue::Queue(TDataImportDataSetCall ACall)
{
    CheckFailed();
    TState::TItem& item = FState->Local.emplace_back();
    item.Apply = ACall.Apply;
    item.DataSet = ACall.DataSet;
    item.Name = FState->Intern(ACall.Name);
    item.Value = std::move(ACall.Value);
    item.Line = ACall.Line;
    item.Column = ACall.Column;
    FState->LastAwaited = ++FState->Appended;
    if (FState->Local.size() >= BatchSize)
        Handover();
}

void TDataImportCallQueue::QueueWork(std::function<void()> AWork)
{
    CheckFailed();
    TState::TItem item;
    item.Kind = TState::TItem::QueuedWork;
    item.Work = std::make_unique<TState::TWork>();
    item.Work->Queued = std::move(AWork);
    FState->Local.push_back(std::move(item));
    ++FState->Appended;
    if (FState->Local.size() >= BatchSize || TSteadyClock::now() - FState->LastHandover >= WorkLatency)
        Handover();
}

void TDataImportCallQueue::Call(const std::function<void()>& AWork)
{
    CheckFailed();
    std::exception_ptr error;
    TState::TItem item;
    item.Kind = TState::TItem::SyncWork;
    item.Work = std::make_unique<TState::TWork>();
    item.Work->Sync = &AWork;
    item.Work->SyncError = &error;
    FState->Local.push_back(std::move(item));
    FState->LastAwaited = ++FState->Appended;
    WaitDone(true, false);
    if (error)
        std::rethrow_exception(error);
}

void TDataImportCallQueue::Drain() { WaitDone(true, false); }

void TDataImportCallQueue::CheckFailed()
{
    if (FState->Failed.load(std::memory_order_acquire))
        ThrowStopped();
}

std::exception_ptr TDataImportCallQueue::TakeFailure()
{
    WaitDone(false, true);
    if (!FState->Failed.load(std::memory_order_acquire))
        return nullptr;
    return std::exchange(FState->Failure, nullptr);
}

QString TDataImportCallQueue::FailedName()
{
    WaitDone(false, true);
    return FState->Failed.load(std::memory_order_acquire) ? FState->FailedName : QString();
}

void TDataImportCallQueue::Handover()
{
    TState& s = *FState;
    if (s.Local.empty())
        return;
    s.LastHandover = TSteadyClock::now();
    std::vector<TState::TBatch> surplus;
    bool wake = false;
    bool notify = false;
    {
        std::unique_lock lock(s.Lock);
        // Room first: the UI thread may fall behind a script that only queues.
        if (s.HandedOver - s.Done > MaxWaiting) {
            s.WorkerWaiting = true;
            s.WorkerWake.wait(lock, [&] { return s.HandedOver - s.Done <= MaxWaiting / 2; });
            s.WorkerWaiting = false;
        }
        s.HandedOver += s.Local.size();
        s.Waiting.push_back(std::move(s.Local));
        s.Local = TState::TBatch();
        if (!s.Spare.empty()) {
            s.Local = std::move(s.Spare.back());
            s.Spare.pop_back();
            if (s.Spare.size() > MaxSpare)
                surplus.swap(s.Spare);
        }
        notify = s.UiWaiting;
        wake = !s.Serving && !s.WakePosted;
        if (wake)
            s.WakePosted = true;
    }
    if (notify)
        s.UiWake.notify_one();
    if (wake)
        TState::PostServe(FState);
    s.Local.clear();
    s.Local.reserve(BatchSize);
}

void TDataImportCallQueue::WaitDone(bool AThrow, bool AAll)
{
    Handover();
    TState& s = *FState;
    {
        std::unique_lock lock(s.Lock);
        // The items run in the order they were queued: every item up to the last awaited one has run
        // once Done reaches it.
        const quint64 target = AAll ? s.HandedOver : s.LastAwaited;
        if (s.Done < target) {
            s.WorkerWaiting = true;
            s.WorkerWake.wait(lock, [&] { return s.Done >= target; });
            s.WorkerWaiting = false;
        }
    }
    if (AThrow)
        CheckFailed();
}

void TDataImportThreadCall::Run(QObject* AContext, const std::function<void()>& AWork)
{
    if (!AContext) {
        AWork();
        return;
    }
    if (TDataImportCallQueue* queue = TDataImportCallQueue::Current(); queue && queue->Serves(AContext)) {
        queue->Call(AWork);
        return;
    }
    if (AContext->thread() == QThread::currentThread()) {
        AWork();
        return;
    }
    TDataImportCallQueue queue(AContext);
    queue.Call(AWork);
}

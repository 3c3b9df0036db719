/*
 * Checks the order, the thread and the error routing of background tasks built with TAsync and
 * TAsyncFactory. A task's start step runs on the UI thread, its work on a worker, and the success,
 * termination and error steps back on the UI thread, either through the event loop or inside
 * Execute when the task waits. The tests record steps in a trace and compare it with the expected
 * list. They share one container, built in initTestCase, whose default handler collects messages
 * in FDefaultHandled. Several tests end by waiting for the count of running workers to reach 0, so
 * that no task reaches into the next test.
 */
#include "Zo.Async.h"
#include "Zo.Async.Factory.h"
#include "Zo.Async.Thread.h"
#include "Zo.Http.Request.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

// How long a wait for a state gives it: far above what a loaded machine (two busy cores, sanitizers)
// takes; a wait ends as soon as its state is there.
constexpr int WaitMs = 60000;

namespace {
// Carries a code that only a catch of this very type can read, so a test can tell whether the
// exception crossed the threads whole or was reduced to its message.
class EWorkFailed : public std::runtime_error
{
public:
    explicit EWorkFailed(int ACode) : std::runtime_error("work failed"), FCode(ACode) {}
    int FCode;
};

// Rethrowing is how the exception behind the pointer is reached. The pointer must not be null,
// since rethrowing a null one is undefined; an exception outside std::exception gives "?".
QString MessageOf(const std::exception_ptr& AException)
{
    try {
        std::rethrow_exception(AException);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

// An object that tells when it is deleted.
class TWatched : public QObject
{
public:
    // Keeps a reference, so the flag has to outlive the object. It is atomic because the
    // destructor can run on a worker while the test polls the flag on the UI thread.
    explicit TWatched(std::atomic<bool>& ADeleted) : FDeleted(ADeleted) {}
    ~TWatched() override { FDeleted = true; }

private:
    std::atomic<bool>& FDeleted;
};

// What the steps of one task did, in order; each entry names the step and the thread it ran on.
struct TTrace
{
    // Appended to from both threads without a lock, which holds only because the steps of one task
    // follow one another and never overlap.
    QStringList FSteps;
    bool FEnded = false;
};
} // namespace

class TestAsync : public QObject
{
    Q_OBJECT

    QStringList FDefaultHandled;

    // Adds "@ui" when called on the thread that owns the application object and "@worker" on any
    // other, so one string comparison checks both order and thread.
    static QString On(const char* AStep)
    {
        const bool ui = QThread::currentThread() == QCoreApplication::instance()->thread();
        return QString::fromLatin1(AStep) + (ui ? QStringLiteral("@ui") : QStringLiteral("@worker"));
    }

private slots:
    // The check without a container has to come before the first Build, because the container is a
    // singleton shared by the whole program and stays once it is built.
    void initTestCase()
    {
        QVERIFY(!TAsyncContainerSingleton::Instantiated());
        try {
            TAsync::New();
            QFAIL("no exception without a container");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Async container not initialized yet!"));
        }
        // The handler captures this test object, so the container must not outlive it;
        // cleanupTestCase releases it.
        TAsyncBuilder::Build([this](const std::exception_ptr& e) { FDefaultHandled << MessageOf(e); });
        // A second build keeps the first container.
        TAsyncBuilder::Build([](const std::exception_ptr&) { QFAIL("second handler installed"); });
        QVERIFY(TAsyncContainerSingleton::Instantiated());
    }
    // Qt Test calls this before each test function and each data row, so FDefaultHandled holds
    // only what the current row caused.
    void init() { FDefaultHandled.clear(); }
    void cleanupTestCase() { TAsyncContainerSingleton::ReleaseInstance(); }

    // Each row pairs the switches of a task with the exact trace it must leave. On failure the
    // termination step comes before the intercept step and the handler, and omitting exceptions
    // drops both of those.
    void stepOrder_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("omit");
        QTest::addColumn<bool>("interceptStops");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<QStringList>("expected");

        const QStringList cancelled{"start@ui", "terminate(false)@ui"};
        const QStringList succeeded{"start@ui", "execute@worker", "success@ui", "terminate(true)@ui"};
        const QStringList failed{"start@ui", "execute@worker", "terminate(false)@ui", "intercept(work failed)@ui",
                                 "handler(work failed)@ui"};
        const QStringList omitted{"start@ui", "execute@worker", "terminate(false)@ui"};
        const QStringList stopped{"start@ui", "execute@worker", "terminate(false)@ui", "intercept(work failed)@ui"};
        // Five outcomes in two modes give ten rows. The expected lists are the same in both modes:
        // waiting changes when Execute returns, not which steps run or where.
        for (const bool wait : {false, true}) {
            const char* mode = wait ? " (wait)" : "";
            QTest::addRow("start cancels%s", mode) << true << false << false << false << wait << cancelled;
            QTest::addRow("work succeeds%s", mode) << false << false << false << false << wait << succeeded;
            QTest::addRow("work fails%s", mode) << false << true << false << false << wait << failed;
            QTest::addRow("work fails, omitted%s", mode) << false << true << true << false << wait << omitted;
            QTest::addRow("work fails, intercept stops%s", mode) << false << true << false << true << wait << stopped;
        }
    }
    void stepOrder()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, fail);
        QFETCH(bool, omit);
        QFETCH(bool, interceptStops);
        QFETCH(bool, wait);
        QFETCH(QStringList, expected);

        // Shared with the closures rather than captured by reference, because without a wait
        // Execute returns first, and a failed check could leave this function while steps are
        // still to come.
        auto trace = std::make_shared<TTrace>();
        TAsync::New()
            ->SetOnStart([trace, cancel](bool& AContinue) {
                trace->FSteps << On("start");
                AContinue = !cancel;
            })
            ->SetOnExecute([trace, fail] {
                trace->FSteps << On("execute");
                if (fail)
                    throw EWorkFailed(7);
            })
            ->SetOnSuccess([trace] { trace->FSteps << On("success"); })
            ->SetOnTerminate([trace](bool ASuccess) {
                trace->FSteps << On(ASuccess ? "terminate(true)" : "terminate(false)");
                trace->FEnded = true;
            })
            ->SetOnInterceptExceptionHandle([trace, interceptStops](const std::exception_ptr& e, bool& AContinue) {
                // The temporary string behind qPrintable lives until the end of the full
                // statement, and On copies the text before that.
                trace->FSteps << On(qPrintable(QStringLiteral("intercept(%1)").arg(MessageOf(e))));
                // Written only to stop. Otherwise the flag keeps the value it came with, and the
                // "work fails" rows expect the handler to follow in that case.
                if (interceptStops)
                    AContinue = false;
            })
            ->SetOnExceptionHandle([trace](const std::exception_ptr& e) {
                trace->FSteps << On(qPrintable(QStringLiteral("handler(%1)").arg(MessageOf(e))));
            })
            ->SetOmitExceptions(omit)
            ->SetWaitFor(wait)
            ->Execute();

        // A start step that cancels ends the task inside Execute even without a wait, so the
        // termination step must already have run. Otherwise the event loop has to turn before the
        // steps arrive, hence the polling.
        if (wait || cancel)
            QVERIFY(trace->FEnded); // nothing left to run after Execute
        else
            QTRY_VERIFY_WITH_TIMEOUT(trace->FEnded, WaitMs);
        QTest::qWait(20); // nothing may follow the last expected step
        QCOMPARE(trace->FSteps, expected);
        // The task's own handler replaces the default one, so even the failing rows must leave
        // this list empty.
        QVERIFY(FDefaultHandled.isEmpty());
        // Polled because the worker may still be counted for a moment after the task's last step
        // has run.
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 0, WaitMs);
    }

    // A task without a handler of its own falls back on the one given to Build. Capturing the
    // local flag by reference is fine here because Execute waits for the termination step.
    void newTaskUsesTheDefaultHandler()
    {
        bool ended = false;
        TAsync::New()
            ->SetOnExecute([] { throw EWorkFailed(1); })
            ->SetOnTerminate([&](bool) { ended = true; })
            ->SetWaitFor(true)
            ->Execute();
        QVERIFY(ended);
        QCOMPARE(FDefaultHandled, QStringList{"work failed"});
    }

    // The handler rethrows and catches by type: 42 means the original EWorkFailed arrived, -1 that
    // something else did, and 0 that the handler was never called.
    void exceptionTypeSurvivesTheThreadChange()
    {
        int code = 0;
        TAsyncFactory::New()
            ->SetOnExecute([] { throw EWorkFailed(42); })
            ->SetOnExceptionHandle([&](const std::exception_ptr& e) {
                try {
                    std::rethrow_exception(e);
                } catch (const EWorkFailed& failure) {
                    code = failure.FCode;
                } catch (...) {
                    code = -1;
                }
            })
            ->SetWaitFor(true)
            ->Execute();
        QCOMPARE(code, 42);
    }

    // The start step runs inside Execute on the caller's thread, so its exception comes straight
    // out of that call. No worker is started, and neither the work nor the termination step
    // follows.
    void startStepExceptionReachesTheCaller()
    {
        bool executed = false;
        bool terminated = false;
        auto task = TAsync::New()
                        ->SetOnStart([](bool&) { throw std::runtime_error("cannot start"); })
                        ->SetOnExecute([&] { executed = true; })
                        ->SetOnTerminate([&](bool) { terminated = true; });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, task->Execute());
        // Turns the event loop for a while, so that a step queued by mistake would run and set one
        // of the flags.
        QTest::qWait(20);
        QVERIFY(!executed);
        QVERIFY(!terminated);
        QCOMPARE(TAsyncThread::RunningCount(), 0);
    }

    // A step that raises on the UI thread must neither end the program nor skip the termination step;
    // its exception goes to the default handler after the task's own steps.
    void uiStepExceptionsGoToTheDefaultHandler_data()
    {
        QTest::addColumn<QString>("raising");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("handled");
        // A success step that raises makes the termination step report false although the work
        // itself succeeded. In the next row the flag stays true, since the termination step raises
        // only after receiving it.
        QTest::newRow("success step") << "success" << QStringList{"success", "terminate(false)"}
                                      << QStringList{"success raised"};
        QTest::newRow("termination step")
            << "terminate" << QStringList{"success", "terminate(true)"} << QStringList{"terminate raised"};
        QTest::newRow("error handler") << "handler" << QStringList{"terminate(false)", "intercept", "handler"}
                                       << QStringList{"handler raised"};
        // An intercept step that raises does not stop the task's own handler, which still runs.
        // The default handler gets only the exception of the step: "work failed" went to the
        // task's handler.
        QTest::newRow("intercept step") << "intercept" << QStringList{"terminate(false)", "intercept", "handler"}
                                        << QStringList{"intercept raised"};
    }
    void uiStepExceptionsGoToTheDefaultHandler()
    {
        QFETCH(QString, raising);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, handled);
        QStringList trace;
        // Each step writes its trace entry before calling this, so a step that raises is still
        // listed.
        auto raiseIf = [&](const char* AStep) {
            if (raising == QLatin1String(AStep))
                throw std::runtime_error(std::string(AStep) + " raised");
        };
        // The intercept step and the handler are reached only after a failure, so these two rows
        // need work that fails.
        const bool workFails = raising == "handler" || raising == "intercept";
        TAsyncFactory::New()
            ->SetOnExecute([workFails] {
                if (workFails)
                    throw EWorkFailed(1);
            })
            ->SetOnSuccess([&] {
                trace << "success";
                raiseIf("success");
            })
            ->SetOnTerminate([&](bool ASuccess) {
                trace << QLatin1String(ASuccess ? "terminate(true)" : "terminate(false)");
                raiseIf("terminate");
            })
            ->SetOnInterceptExceptionHandle([&](const std::exception_ptr&, bool&) {
                trace << "intercept";
                raiseIf("intercept");
            })
            ->SetOnExceptionHandle([&](const std::exception_ptr&) {
                trace << "handler";
                raiseIf("handler");
            })
            ->SetWaitFor(true)
            ->Execute();
        QCOMPARE(trace, steps);
        QCOMPARE(FDefaultHandled, handled);
    }

    // No wait is set, yet the result is compared straight after Execute: a cancelled task runs its
    // termination step, and passes on that step's exception, before Execute returns.
    void cancelledTerminationThatRaisesIsHandled()
    {
        TAsync::New()
            ->SetOnStart([](bool& AContinue) { AContinue = false; })
            ->SetOnTerminate([](bool) { throw std::runtime_error("terminate raised"); })
            ->Execute();
        QCOMPARE(FDefaultHandled, QStringList{"terminate raised"});
    }

    // The worker makes a blocking call into the UI thread (as the progress window's setters do) while the
    // UI thread waits for the task: the wait must serve it.
    void waitServesBlockingCallsFromTheWorker()
    {
        QStringList trace;
        TAsync::New()
            ->SetOnExecute([&] {
                // A blocking queued call holds the worker until the UI thread has run the
                // function. If the waiting UI thread served no events, both threads would wait for
                // each other forever. It also keeps the two threads from writing the trace at the
                // same time.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [&] { trace << On("progress"); }, Qt::BlockingQueuedConnection);
                trace << On("execute");
            })
            ->SetOnSuccess([&] { trace << On("success"); })
            ->SetOnTerminate([&](bool) { trace << On("terminate"); })
            ->SetWaitFor(true)
            ->Execute();
        QCOMPARE(trace, (QStringList{"progress@ui", "execute@worker", "success@ui", "terminate@ui"}));
    }

    // Other tasks' steps run inside a wait, and a wait may nest in a step.
    void waitsNestAndServeOtherTasks()
    {
        // The first task's worker blocks on release, and the second task's worker frees it. While
        // the UI thread waits for the second task it runs the first one's termination step, which
        // starts and waits for a third task. Only then is outerDone released, so the second worker
        // can end and "waiting terminate" comes last.
        QSemaphore release;
        QSemaphore outerDone;
        QStringList trace;
        TAsync::New()
            ->SetOnExecute([&] { release.acquire(); })
            ->SetOnTerminate([&](bool) {
                trace << "outer terminate";
                TAsync::New()->SetOnTerminate([&](bool) { trace << "nested terminate"; })->SetWaitFor(true)->Execute();
                trace << "nested done";
                outerDone.release();
            })
            ->Execute();
        // The waiting task's worker ends only once the outer task's steps ran, which they can only do inside
        // the wait (the time-out is a safety net for a wait that serves nothing, not a condition).
        TAsync::New()
            ->SetOnExecute([&] {
                release.release();
                outerDone.tryAcquire(1, 30000);
            })
            ->SetOnTerminate([&](bool) { trace << "waiting terminate"; })
            ->SetWaitFor(true)
            ->Execute();
        QCOMPARE(trace, (QStringList{"outer terminate", "nested terminate", "nested done", "waiting terminate"}));
    }

    // With no steps set a task must still run to its end, waited for or not, and report no error.
    // The second result is kept in a variable until the worker count is back to 0.
    void emptyTaskEndsSilently()
    {
        TAsync::New()->SetWaitFor(true)->Execute();
        auto task = TAsync::New()->Execute();
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 0, WaitMs);
        QVERIFY(FDefaultHandled.isEmpty());
    }

    // A window closed while its task runs: its steps are skipped, the error still reaches the handler, and
    // the shared result is freed.
    void closedWindowIsNotTouched_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("work succeeds") << false;
        QTest::newRow("work fails") << true;
    }
    void closedWindowIsNotTouched()
    {
        QFETCH(bool, fail);
        auto* window = new QObject;
        // The closures take copies of this pointer while the weak one only watches, so the weak
        // pointer expires once the last closure holding a copy is destroyed.
        auto result = std::make_shared<QString>();
        std::weak_ptr<QString> watch = result;
        QSemaphore closed;
        QStringList trace;
        TAsync::New()
            ->SetGuard(window)
            ->SetOnExecute([result, &closed, fail] {
                // Holds the work back until the window is gone, so its steps always come due after
                // the deletion and never race with it.
                closed.acquire();
                *result = QStringLiteral("loaded");
                if (fail)
                    throw EWorkFailed(3);
            })
            ->SetOnSuccess([&, result] { trace << "success"; })
            ->SetOnTerminate([&, result](bool) { trace << "terminate"; })
            ->SetOnInterceptExceptionHandle([&](const std::exception_ptr&, bool&) { trace << "intercept"; })
            ->SetOnExceptionHandle([&](const std::exception_ptr&) { trace << "handler"; })
            ->Execute();
        // Gives up the test's own share; from here only the task's closures keep the result alive.
        result.reset();
        // Must come before the release below. In the other order the work could end while the
        // window still exists, and its steps would be free to run.
        delete window;
        closed.release();
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 0, WaitMs);
        // Expiry also shows that the success and termination closures are gone, so neither can
        // still add to the trace compared next.
        QTRY_VERIFY_WITH_TIMEOUT(watch.expired(), WaitMs);
        QCOMPARE(trace, fail ? QStringList{"handler"} : QStringList{});
    }

    // After a waited task nothing may hold the closures any longer: expiry is checked at once,
    // without polling, so a task that kept itself alive would fail here.
    void sharedStateIsFreedAfterTheTask()
    {
        auto result = std::make_shared<int>(0);
        std::weak_ptr<int> watch = result;
        int shown = 0;
        TAsync::New()
            ->SetOnExecute([result] { *result = 5; })
            ->SetOnSuccess([result, &shown] { shown = *result; })
            ->SetWaitFor(true)
            ->Execute();
        result.reset();
        QCOMPARE(shown, 5);
        QVERIFY(watch.expired());
    }

    // Each task's work has a thread of its own at once, however many threads wait idle: here every task
    // waits for all of them to have started, which a task queued behind another would never let happen.
    void tasksRunAtOnce()
    {
        constexpr int Tasks = 12;
        // FStarted counts the workers that have begun, and FGo holds them until the test lets them
        // go. FEnded counts the termination steps.
        struct TGate
        {
            QSemaphore FStarted;
            QSemaphore FGo;
            std::atomic<int> FEnded{0};
        };
        for (int round = 0; round < 2; ++round) {        // the second round finds idle threads from the first
            const auto gate = std::make_shared<TGate>(); // outlives a failed check
            for (int task = 0; task < Tasks; ++task)
                TAsync::New()
                    ->SetOnExecute([gate] {
                        gate->FStarted.release();
                        // Limited in time so that a worker ends by itself even if the test never
                        // opens the gate.
                        gate->FGo.tryAcquire(1, WaitMs);
                    })
                    ->SetOnTerminate([gate](bool) { ++gate->FEnded; })
                    ->Execute();
            // Takes 12 permits at once, one from each worker, so it succeeds only when all the
            // tasks are in their work together. The UI thread handles no events meanwhile, so the
            // workers have to start without its help.
            const bool allStarted = gate->FStarted.tryAcquire(Tasks, WaitMs);
            // Opened before the result is checked: a failed check leaves the function at once, and
            // the workers would otherwise sit at the gate until their time-out.
            gate->FGo.release(Tasks);
            QVERIFY(allStarted);
            // The polling turns the event loop, which the termination steps need in order to run,
            // as these tasks are not waited for.
            QTRY_COMPARE_WITH_TIMEOUT(gate->FEnded.load(), Tasks, WaitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 0, WaitMs);
    }

    // What the work leaves for deferred deletion is deleted once the work has ended, though its thread
    // goes on to other tasks.
    void objectsLeftForDeletionGo()
    {
        // The object is created in the work, so it belongs to the worker's thread and its deferred
        // deletion has to be carried out there. That may happen after Execute returns, hence the
        // polling below.
        std::atomic<bool> deleted{false};
        TAsync::New()
            ->SetOnExecute([&deleted] { (new TWatched(deleted))->deleteLater(); })
            ->SetWaitFor(true)
            ->Execute();
        QTRY_VERIFY_WITH_TIMEOUT(deleted.load(), WaitMs);
    }

    void shutDownWaitsForRunningWorkers()
    {
        QSemaphore release;
        TAsync::New()->SetOnExecute([&] { release.acquire(); })->Execute();
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 1, WaitMs);
        // The worker is still blocked on release, so 50 ms must pass without success and give
        // false. Once it is released, the same call with a long limit must give true.
        QVERIFY(!TAsyncThread::ShutDown(50));
        release.release();
        QVERIFY(TAsyncThread::ShutDown(WaitMs));
        THttpRequest::AbortAllTransfers(false);
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 0, WaitMs);
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the event loop that delivers the
// steps and for the thread comparison in On.
QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"

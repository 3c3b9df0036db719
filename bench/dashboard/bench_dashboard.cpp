// The dashboard's list of operations in progress with many running operations answered by the test
// server (5,000 by default): the time from the block's load to its first cards painted, against the same
// list read through the controller alone, in the same run; then a list of 100,000 (by default): its time
// and the memory the block keeps per card once the reply is freed.
//
//     bench_dashboard [runs] [entries] [large entries]     (defaults 5, 5000, 100000; the best run counts)

#include "Bench.Environment.h"
#include "Bench.Server.h"
#include "Business.Dashboard.TimesheetOpened.Block.h"
#include "Business.Dashboard.TimesheetOpenedProductiveInfo.Block.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Controller.Timesheet.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestServer.Http.h"
#include "Ui.Registration.h"
#include "VwResources.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Http.Request.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Builds the JSON array the server answers with, one object per running operation, i from 1 to
// AEntries. The modulo fields make employees, items and machines recur: entries 1 and 501 share
// EmployeeId 2. Integer division groups neighbours into orders: entries 10 to 19 get ProdOrdId 2
// with sequences 10 to 100. RegisteredTimeInSeconds stays within 0 to 3999.
QByteArray Reply(int AEntries)
{
    QJsonArray rows;
    for (int i = 1; i <= AEntries; ++i)
        rows.append(QJsonObject{{"EmployeeId", 1 + i % 500},
                                {"EmployeeFirstName", QStringLiteral("Funcionário %1").arg(1 + i % 500)},
                                {"EmployeeLastName", "Souza"},
                                {"EmployeeNickName", ""},
                                {"EmployeeAvatar", ""},
                                {"ProdOrdId", 1 + i / 10},
                                {"ProdOrdTitle", QStringLiteral("Ordem de produção %1 para o cliente").arg(1 + i / 10)},
                                {"ProdOrdQuantity", 10},
                                {"ProdOrdItemId", i},
                                {"ProdOrdItemCode", 1 + i % 200},
                                {"ProdOrdItemTitle", QStringLiteral("Item %1").arg(i)},
                                {"ProdOrdItemQuantity", 2},
                                {"JobResourceId", 1 + i % 300},
                                {"JobResourceName", QStringLiteral("Torno CNC %1").arg(1 + i % 300)},
                                {"ProdOrdItemOperationSequence", 10 * (1 + i % 10)},
                                {"ExpectedSetupTimeInSeconds", 600},
                                {"ExpectedUnitaryTimeInSeconds", 120},
                                {"RegisteredTimeInSeconds", i % 4000}});
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// Tests the condition first, then sleeps in the event loop until something arrives and tests
// again. The condition must therefore become true through event handling on this thread, and one
// that already holds returns with no event processed.
template <typename F>
void WaitUntil(F ACondition)
{
    while (!ACondition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The bytes the heap holds in use now.
qint64 HeapInUse()
{
#ifdef __GLIBC__
    return static_cast<qint64>(mallinfo2().uordblks);
#else
    // Without glibc both readings are zero, so the bytes kept per card print as 0.
    return 0;
#endif
}

// Gives the block its two callbacks: one fetches the list, the other fills a card from an entry.
// The fetch is the same controller call that main times alone, so the two timings differ by the
// block's own work.
TDashboardTimesheetOpenedBlock* NewBlock(QWidget* AHost)
{
    return TBaseFrame::Create<TDashboardTimesheetOpenedBlock>(
        AHost, QString::fromUtf8("Operações em andamento"),
        []() -> std::unique_ptr<TObjectListBase> { return TTimesheetController::ListCurrentOpenedProductive(); },
        [](TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo) {
            // A cast to a reference throws std::bad_cast when an entry has another type, so a
            // wrong list cannot fill cards quietly.
            TDashboardTimesheetOpenedProductiveInfoBlock::Fill(
                ACard, dynamic_cast<const TTimesheetOpenedProductiveDto&>(AInfo));
        });
}

} // namespace

int main(int argc, char* argv[])
{
    // Keeps a platform chosen by the caller. It has to come before QApplication, whose constructor
    // loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    THttpRequest::GlobalInit();
    QApplication app(argc, argv);
    // QApplication may take the locale from the environment on Unix, so the numeric part is set
    // back after its construction; decimals then print with a point.
    std::setlocale(LC_NUMERIC, "C");
    VwInitResources();
    // Text that is no number converts to 0 and is raised to 1, so the loops and divisions below
    // have at least one run and one entry.
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 5;
    const int entries = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 5000;
    const int largeEntries = argc > 3 ? std::max(1, QString::fromLatin1(argv[3]).toInt()) : 100000;

    RegisterFrameworkClasses();
    RegisterMasterDataModelClasses();
    RegisterProductionModelClasses();
    RegisterUiClasses();
    RegisterProductionWindowsClasses();
    TDialogsConfig dialogs;
    dialogs.WaitBackgroundResourceName = QStringLiteral("IM_DLG_WAIT_32");
    TBenchEnvironment::Build(dialogs);

    TVorlanTestServer server;
    if (!BenchServer::Start(server))
        return 1;
    BenchServer::Connect(server);
    const QByteArray reply = Reply(entries);
    // Queues one answer for the list's address. Each load below is preceded by its own call,
    // outside the timed part.
    const auto script = [&](const QByteArray& ABody) {
        server.ScriptNext(QStringLiteral("GET"), QStringLiteral("/timesheets/openeds/productives"),
                          TScriptedAnswer{.Status = 200, .Body = ABody});
    };

    // The host must be visible, as a child of a hidden widget is not painted.
    QWidget host;
    host.resize(450, 700);
    host.show();
    // A new block over the scripted reply, shown once its list is in.
    const auto loadBlock = [&host] {
        TDashboardTimesheetOpenedBlock* block = NewBlock(&host);
        block->show();
        // Ends at the first check that finds the block unlocked, so the lock has to be on by the
        // time show() returns.
        WaitUntil([&] { return !block->IsLocked(); });
        // repaint() paints before it returns, where update() would leave the painting to a later
        // event and outside the caller's timing.
        block->repaint();
        return block;
    };
    qint64 bestBlock = std::numeric_limits<qint64>::max();
    qint64 bestList = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        script(reply);
        QElapsedTimer timer;
        timer.start();
        TDashboardTimesheetOpenedBlock* block = loadBlock();
        bestBlock = std::min(bestBlock, timer.nsecsElapsed());
        // A short list or a recorded failure would give a flattering time, so the run stops before
        // printing figures.
        if (block->Cards()->rowCount() != entries || TBenchEnvironment::Failures() > 0) {
            std::fprintf(stderr, "unexpected list: %d cards\n", block->Cards()->rowCount());
            return 1;
        }
        // Deleted after the reading, so teardown is not timed and the next run starts with no
        // earlier block.
        delete block;

        script(reply);
        timer.restart();
        const auto list = TTimesheetController::ListCurrentOpenedProductive();
        bestList = std::min(bestList, timer.nsecsElapsed());
        // The pointer is tested before Count(), so a call that returned no list ends here too.
        if (!list || list->Count() != entries) {
            std::fprintf(stderr, "unexpected reply\n");
            return 1;
        }
    }
    std::printf("operations in progress, %d entries, best of %d (target: within a second)\n", entries, runs);
    // Nanoseconds over 1e6 give milliseconds. With 30 ms for the block and 20 ms for the list the
    // ratio prints as 1.50.
    std::printf("  block loaded and painted %.2f ms, controller's list %.2f ms, ratio: %.2f\n", bestBlock / 1e6,
                bestList / 1e6, static_cast<double>(bestBlock) / static_cast<double>(bestList));

    // A list of a plant that has gone wrong: it loads, paints, and keeps a few hundred bytes a card.
    script(Reply(largeEntries));
    // Read after the reply is scripted and before the block exists. The later difference counts
    // what the load left allocated, less whatever was freed in between.
    const qint64 before = HeapInUse();
    QElapsedTimer timer;
    timer.start();
    TDashboardTimesheetOpenedBlock* block = loadBlock();
    const qint64 elapsed = timer.nsecsElapsed();
    // Read while the block is still alive, since deleting it first would remove the very memory
    // being measured.
    const qint64 kept = HeapInUse() - before;
    if (block->Cards()->rowCount() != largeEntries) {
        std::fprintf(stderr, "unexpected large list: %d cards\n", block->Cards()->rowCount());
        return 1;
    }
    std::printf("operations in progress, %d entries: loaded and painted %.2f ms, %.0f bytes kept a card\n",
                largeEntries, elapsed / 1e6, static_cast<double>(kept) / largeEntries);
    // The block goes first, then the client, and the server stops last, so nothing that could
    // still use the server outlives it.
    delete block;
    TRestClientContainerSingleton::ReleaseInstance();
    server.Stop();
    return 0;
}

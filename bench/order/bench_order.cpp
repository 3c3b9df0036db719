// The production-order editor with one large order of the test server (50 items of 20 operations, 1,051
// rows by default): the time to open it (from the call to the window shown, filled and painted) and the
// time to save it (a changed title: the change set sent and the order read again, until the window is
// free), each as a ratio to the same work through the controllers alone, measured in the same run: the
// order read by its slug, and the same change set sent followed by the same read (target <= 3x).
// Then an order saved with many freshly inserted items (50,000 by default, as an import leaves them): the
// editor's save against the controller's update of the same record with the same new items, followed by
// the same read (target <= 2x); the change set is collected in time linear in the rows changed.
// Then the customer drop-down with many customers (5,000 by default): a new editor made until its
// drop-down holds them all, against the same list read through the controller alone; a fill per
// customer makes this ratio grow with the number of customers, a fill per answer keeps it flat.
//
//     bench_order [runs] [items] [operations] [customers] [inserted]     (defaults 7, 50, 20, 5000, 50000;
//     the best run of each side counts; the inserted items are saved once on each side)
//
// With VW_BENCH_PHASES set, each open also prints its timeline: the window's paints (the one under the wait
// overlay while the order is read, the one after the load), the reply's arrival and the background task's
// end steps on the UI thread (the rows into the datasets).

#include "Bench.Environment.h"
#include "Bench.Server.h"
#include "Business.Partner.Dto.h"
#include "Business.Partner.Utils.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.MainForm.h"
#include "Business.ProdOrdItem.Dto.h"
#include "Controller.MainDto.h"
#include "Controller.ProdOrd.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestServer.Http.h"
#include "Ui.Registration.h"
#include "VwResources.h"
#include "Zo.Framework.Registration.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Http.Request.h"
#include "Zo.Model.Change.Dto.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// The timeline of one open: what the UI thread spent on the window's paints and on the queued steps of
// background tasks, and when the reply arrived, in ms from the call that opens the order.
class TOpenTimeline : public QObject
{
public:
    void Start()
    {
        FSpans.clear();
        FReplyNs = 0;
        FClock.start();
        FOn = true;
    }
    void Stop() { FOn = false; }
    void ReplyArrived()
    {
        if (FOn)
            FReplyNs = FClock.nsecsElapsed();
    }
    void Print(int ARun) const
    {
        std::printf("  open %d:", ARun + 1);
        for (const TSpan& span : FSpans)
            std::printf(" %s %.2f-%.2f;", span.Paint ? "paint" : "task step", span.StartNs / 1e6, span.EndNs / 1e6);
        std::printf(" reply at %.2f ms\n", FReplyNs.load() / 1e6);
    }

protected:
    // The paints of the window (also those QWidget::repaint sends at once) and the steps queued to the
    // application are timed by handling them here, as their receivers would; nested ones (a paint inside a
    // step) count in the outer one.
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        const bool paint = AEvent->type() == QEvent::UpdateRequest && AObject->isWidgetType();
        const bool step = AEvent->type() == QEvent::MetaCall && AObject == QCoreApplication::instance();
        if (!FOn || FNested || (!paint && !step))
            return false;
        FNested = true;
        const qint64 start = FClock.nsecsElapsed();
        AObject->event(AEvent);
        FSpans.push_back({paint, start, FClock.nsecsElapsed()});
        FNested = false;
        return true;
    }

private:
    struct TSpan
    {
        bool Paint;
        qint64 StartNs;
        qint64 EndNs;
    };
    QElapsedTimer FClock;
    std::vector<TSpan> FSpans;
    std::atomic<qint64> FReplyNs{0};
    std::atomic<bool> FOn{false}; // read by the worker that receives the reply
    bool FNested = false;
};

QJsonObject MakeOrder(int AItems, int AOperations, const QList<int>& AJobTypes)
{
    QJsonArray items;
    for (int i = 1; i <= AItems; ++i) {
        QJsonArray operations;
        for (int o = 1; o <= AOperations; ++o) {
            const int jobType = AJobTypes.at(o % AJobTypes.size());
            operations.append(QJsonObject{{"Id", 0},
                                          {"Sequence", o * 10},
                                          {"JobTypeId", jobType},
                                          {"JobTypeName", QStringLiteral("Serviço %1").arg(jobType)},
                                          {"SetupTimeInSeconds", 60 * o},
                                          {"UnitaryTimeInSeconds", 15 * o},
                                          {"Commentary", QStringLiteral("Operação %1 do item %2").arg(o).arg(i)},
                                          {"Finished", o % 4 == 0}});
        }
        items.append(
            QJsonObject{{"Id", 0},
                        {"Code", i},
                        {"Title", QStringLiteral("Item %1 com um título razoavelmente longo").arg(i)},
                        {"Quantity", 1 + i % 3},
                        {"DrawingNumber", QStringLiteral("DES-%1").arg(i)},
                        {"Operations", operations},
                        {"Costs", QJsonArray{QJsonObject{{"Id", 0}, {"Description", "Frete"}, {"TotalCost", 12.5}}}}});
    }
    return QJsonObject{{"Title", "Ordem grande"},     {"Quantity", 10},
                       {"Status", "Draft"},           {"HourCostTableId", 0},
                       {"ProfitMarginPercent", 20},   {"FixedExpensePercent", 10},
                       {"VariableExpensePercent", 5}, {"Items", items}};
}

// Serves the event loop until ACondition holds, sleeping between events as the program's own loop does.
// (processEvents with a time limit never sleeps: it would poll the dispatcher at full speed and compete
// with the worker and the server threads for the CPU and for the dispatcher's lock, and time that.)
template <typename F>
void WaitUntil(F ACondition)
{
    while (!ACondition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WaitFree(TProdOrdMainForm* AForm, const bool& ADone)
{
    WaitUntil([&] { return ADone && !AForm->IsLocked(); });
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    THttpRequest::GlobalInit();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    VwInitResources();
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 7;
    const int itemCount = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 50;
    const int operationCount = argc > 3 ? std::max(1, QString::fromLatin1(argv[3]).toInt()) : 20;
    const int customerCount = argc > 4 ? std::max(1, QString::fromLatin1(argv[4]).toInt()) : 5000;
    const int insertedCount = argc > 5 ? std::max(1, QString::fromLatin1(argv[5]).toInt()) : 50000;

    RegisterFrameworkClasses();
    RegisterMasterDataModelClasses();
    RegisterProductionModelClasses();
    RegisterUiClasses();
    RegisterProductionWindowsClasses();
    // The editor locks with the wait overlay: its picture comes from the program's resources.
    TDialogsConfig dialogs;
    dialogs.WaitBackgroundResourceName = QStringLiteral("IM_DLG_WAIT_32");
    dialogs.SuccessIcon16ResourceName = QStringLiteral("IM_DLG_SUCCESS_16");
    dialogs.SuccessIcon32ResourceName = QStringLiteral("IM_DLG_SUCCESS_32");
    TBenchEnvironment::Build(dialogs);

    TVorlanTestServer server;
    if (!BenchServer::Start(server))
        return 1;
    const QString& tenant = BenchServer::Tenant;
    QList<int> jobTypes;
    for (const char* name : {"Usinagem", "Soldagem", "Montagem"})
        jobTypes.append(server.Seed(tenant, QStringLiteral("TJobTypeDto"), QJsonObject{{"Name", name}})["Id"].toInt());
    const QJsonObject stored =
        server.Seed(tenant, QStringLiteral("TProdOrdDto"), MakeOrder(itemCount, operationCount, jobTypes));
    const QString slug = stored[QStringLiteral("Slug")].toString();

    TOpenTimeline timeline;
    const bool phases = qEnvironmentVariableIsSet("VW_BENCH_PHASES");
    if (phases)
        app.installEventFilter(&timeline);
    BenchServer::Connect(server, [&timeline](THttpRequest&, THttpResponse& AResponse) {
        timeline.ReplyArrived();
        BenchServer::ThrowOnError(AResponse);
    });

    auto* form = TBaseForm::Create<TProdOrdMainForm>();
    form->resize(1280, 760);
    form->show();
    // The pick lists first: they are read once per window, not per order.
    WaitUntil([&] { return form->cdsJobTypes()->RecordCount() >= jobTypes.size(); });

    qint64 bestOpen = std::numeric_limits<qint64>::max();
    qint64 bestSave = std::numeric_limits<qint64>::max();
    qint64 bestRead = std::numeric_limits<qint64>::max();
    qint64 bestWrite = std::numeric_limits<qint64>::max();
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (phases)
            timeline.Start();
        bool done = false;
        form->OpenForFindBySlug(slug, [&] { done = true; });
        WaitFree(form, done);
        form->repaint();
        bestOpen = std::min(bestOpen, timer.nsecsElapsed());
        timeline.Stop();
        if (phases)
            timeline.Print(run);
        rows = 1;
        form->odsProdOrdItem()->ForEachRowAllMasters([&](const TRowView&) { ++rows; }, false);
        form->odsProdOrdItemOperation()->ForEachRowAllMasters([&](const TRowView&) { ++rows; }, false);
        if (rows != 1 + itemCount * (operationCount + 1)) {
            std::fprintf(stderr, "unexpected order: %d rows\n", rows);
            return 1;
        }

        form->acEditExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Ordem grande %1").arg(run));
        timer.restart();
        form->acSaveExecute();
        WaitUntil([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; });
        form->repaint();
        bestSave = std::min(bestSave, timer.nsecsElapsed());

        // The controllers alone: the same read, and the same change set followed by the same read.
        timer.restart();
        std::unique_ptr<TProdOrdDto> order = TProdOrdController::SelectBySlug(slug);
        bestRead = std::min(bestRead, timer.nsecsElapsed());
        TChangeDto change;
        order->FTitle = QStringLiteral("Ordem grande lida %1").arg(run);
        change.SetChangeObj(std::move(order));
        change.ChangeLogs()->Add(
            std::make_unique<TChangeLogDto>(slug, QStringLiteral("TProdOrdDto"), TChangeEnum::Updated));
        timer.restart();
        TMainDtoController::Update(&TProdOrdDto::staticMetaObject, change, slug);
        std::unique_ptr<TProdOrdDto> reread = TProdOrdController::SelectBySlug(slug);
        bestWrite = std::min(bestWrite, timer.nsecsElapsed());
        if (!reread || reread->Items()->Count() != itemCount) {
            std::fprintf(stderr, "unexpected reply\n");
            return 1;
        }
    }
    std::printf("order editor, %d rows, best of %d (target <= 3x for both)\n", rows + itemCount, runs);
    std::printf("  open: editor %.2f ms, controller's read %.2f ms, ratio: %.2f\n", bestOpen / 1e6, bestRead / 1e6,
                static_cast<double>(bestOpen) / static_cast<double>(bestRead));
    std::printf("  save: editor %.2f ms, controller's update and read %.2f ms, ratio: %.2f\n", bestSave / 1e6,
                bestWrite / 1e6, static_cast<double>(bestSave) / static_cast<double>(bestWrite));

    {
        // The controller alone: a stored order of the same shape, with the new items in the record and one
        // inserted entry each in the change log, sent and read again.
        const QString other = server
                                  .Seed(tenant, QStringLiteral("TProdOrdDto"),
                                        MakeOrder(itemCount, operationCount, jobTypes))[QStringLiteral("Slug")]
                                  .toString();
        std::unique_ptr<TProdOrdDto> order = TProdOrdController::SelectBySlug(other);
        TChangeDto change;
        change.ChangeLogs()->Add(
            std::make_unique<TChangeLogDto>(other, QStringLiteral("TProdOrdDto"), TChangeEnum::Updated));
        for (int i = 1; i <= insertedCount; ++i) {
            auto item = std::make_unique<TProdOrdItemDto>();
            item->SetSlug(QUuid::createUuid().toString(QUuid::Id128));
            item->FCode = itemCount + i;
            item->FTitle = QStringLiteral("Item importado %1").arg(i);
            item->FQuantity = 1 + i % 3;
            change.ChangeLogs()->Add(std::make_unique<TChangeLogDto>(item->Slug(), QStringLiteral("TProdOrdItemDto"),
                                                                     TChangeEnum::Inserted));
            order->Items()->Add(std::move(item));
        }
        change.SetChangeObj(std::move(order));
        QElapsedTimer timer;
        timer.start();
        TMainDtoController::Update(&TProdOrdDto::staticMetaObject, change, other);
        const std::unique_ptr<TProdOrdDto> reread = TProdOrdController::SelectBySlug(other);
        const qint64 controller = timer.nsecsElapsed();
        if (!reread || reread->Items()->Count() != itemCount + insertedCount) {
            std::fprintf(stderr, "unexpected reply after the inserts\n");
            return 1;
        }

        // The editor: the same new items appended to its order's items, then saved.
        bool done = false;
        form->OpenForFindBySlug(slug, [&] { done = true; });
        WaitFree(form, done);
        form->acEditExecute();
        TObjectDataSet* items = form->odsProdOrdItem();
        {
            const TDataSetControlsOff off(items);
            for (int i = 1; i <= insertedCount; ++i) {
                items->Append();
                items->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Item importado %1").arg(i));
                items->FieldByName(QStringLiteral("Quantity")).SetAsInteger(1 + i % 3);
                items->Post();
            }
        }
        timer.restart();
        form->acSaveExecute();
        WaitUntil([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; });
        form->repaint();
        const qint64 editor = timer.nsecsElapsed();
        int saved = 0;
        form->odsProdOrdItem()->ForEachRowAllMasters([&](const TRowView&) { ++saved; }, false);
        if (saved != itemCount + insertedCount || TBenchEnvironment::Failures() > 0) {
            std::fprintf(stderr, "unexpected order after the inserts: %d items\n", saved);
            return 1;
        }
        std::printf("order editor, %d items freshly inserted into an order of %d (target <= 2x)\n", insertedCount,
                    itemCount);
        std::printf("  save: editor %.2f ms, controller's update and read %.2f ms, ratio: %.2f\n", editor / 1e6,
                    controller / 1e6, static_cast<double>(editor) / static_cast<double>(controller));
    }
    delete form;

    for (int i = 1; i <= customerCount; ++i)
        server.Seed(tenant, QStringLiteral("TPartnerDto"),
                    QJsonObject{{"Name", QStringLiteral("Cliente %1").arg(i)},
                                {"PartnerType", "Customer"},
                                {"Document", QStringLiteral("%1").arg(i, 14, 10, QChar(u'0'))}});
    qint64 bestWindow = std::numeric_limits<qint64>::max();
    qint64 bestList = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* editor = TBaseForm::Create<TProdOrdMainForm>();
        editor->show();
        WaitUntil([&] { return editor->cbxPartnerName()->count() == customerCount && !editor->IsLocked(); });
        bestWindow = std::min(bestWindow, timer.nsecsElapsed());
        delete editor;
        timer.restart();
        const auto customers =
            TMainDtoController::SelectAll<TPartnerDto>(TPartnerUtils::NewPartnerListQuery(TPartnerTypeEnum::Customer));
        bestList = std::min(bestList, timer.nsecsElapsed());
        if (!customers || customers->Count() != customerCount) {
            std::fprintf(stderr, "unexpected customer list\n");
            return 1;
        }
    }
    std::printf("order editor with %d customers, best of %d\n", customerCount, runs);
    std::printf("  drop-down: new editor filled %.2f ms, controller's list %.2f ms, ratio: %.2f\n", bestWindow / 1e6,
                bestList / 1e6, static_cast<double>(bestWindow) / static_cast<double>(bestList));
    app.removeEventFilter(&timeline);
    TRestClientContainerSingleton::ReleaseInstance();
    server.Stop();
    return 0;
}

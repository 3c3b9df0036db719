// Live tracking against the in-process test server with the demo data: the request, the cards' texts and
// their per-second tick (with the process clock fixed), the selection across reloads, the timers after a
// failed first load, and the server's /livetracking rows. Screenshots of the wall in both skins go to the
// build tree (screenshots/).
#include "Business.ProductionLiveTracking.MainForm.h"
#include "Controller.ProductionLiveTracking.h"
#include "TestSupport.UiTestMain.h"
#include "monitoring_fixture.h"
#include "TestSupport.WindowTest.h"
#include "Zo.Json.Utils.h"
#include "Zo.Skin.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTimer>

#ifndef VW_SCREENSHOT_DIR
// Used when the build passes no directory of its own. The path is relative, so it resolves against
// the working directory of the test process.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

using TCards = TProductionLiveTrackingModel;
using TList = TObjectList<TProductionLiveTrackingDto>;

// Rows written as JSON go through the JSON loader to become typed objects, so a test states only
// the fields it cares about. The caller owns the list; where a test passes *ListOf(...) directly,
// the list dies at the end of that statement.
std::unique_ptr<TList> ListOf(const QJsonArray& ARows)
{
    return TJsonUtils::LoadObjectFromUtf8<TList>(QJsonDocument(ARows).toJson(QJsonDocument::Compact));
}

// The minimum every card needs: Card(3, "Idle") gives code "R3" and name "Recurso 3". AMore is
// merged afterwards, so it can add fields or replace the basic ones.
QJsonObject Card(int AJobResourceId, const char* AStatus, const QJsonObject& AMore = {})
{
    QJsonObject row{{"JobResourceId", AJobResourceId},
                    {"JobResourceCode", QStringLiteral("R%1").arg(AJobResourceId)},
                    {"JobResourceName", QStringLiteral("Recurso %1").arg(AJobResourceId)},
                    {"Status", AStatus}};
    // insert() overwrites an existing key, which is what lets AMore win over the defaults above.
    for (auto it = AMore.begin(); it != AMore.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// The fields of a job in progress. The start is fixed, yet the tests using these rows expect times
// that come from ARegistered plus the ticks, so they need no fixed clock.
QJsonObject Working(int AExpected, int ARegistered)
{
    return {{"StartDateTime", "2025-04-03T07:15:00.000Z"},
            {"ExpectedTimeInSeconds", AExpected},
            {"RegisteredTimeInSeconds", ARegistered},
            {"Employee", QJsonObject{{"Id", 4}, {"FullName", "Juliana Alves"}}},
            {"ProdOrd", QJsonObject{{"Id", 102}, {"Title", "Suportes soldados"}}},
            {"ProdOrdItem", QJsonObject{{"Id", 1021}, {"QualifiedCode", "102/001"}, {"Title", "Suporte lateral"}}}};
}

// An invalid QVariant and an empty text both come back as an empty QString, so a comparison with
// QString() means "nothing to show" and does not tell the two apart.
QString Text(const TCards* AModel, int ARow, int ARole) { return AModel->data(AModel->index(ARow), ARole).toString(); }

} // namespace

// Every test opens its window through OpenLoaded, so the first load has ended before anything is
// checked. Tests about texts and selection script an empty first answer and then fill the cards by
// hand; the others use the demo plant's five resources.
class TestLiveTracking : public TWindowTestBase
{
    Q_OBJECT

    TMonitoringFixture FFixture;
    TTestServer& Server() { return FFixture.Server(); }
    // The outcome comes back as a bool, so a caller that must not go on without the condition has
    // to check it.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // The window after its first load ended (successfully or not).
    TProductionLiveTrackingMainForm* OpenLoaded()
    {
        // Must come before the window opens: a request left from an earlier window would satisfy
        // the wait below before this window had asked for anything.
        Server().ClearRequests();
        auto* form = OpenWindow<TProductionLiveTrackingMainForm>();
        // QVERIFY leaves its function with a plain return, which does not compile in a function
        // returning a pointer; the void lambda takes that return. After a failed wait the failure
        // is recorded, but the form is still handed back and the test goes on.
        [&] {
            // Both halves are needed. An unlocked form alone could be one that has not started
            // loading, and a recorded request alone could still be waiting for its answer to be
            // shown.
            QVERIFY(Settle([&] { return !form->IsLocked() && !Server().Requests("GET", "/livetracking").isEmpty(); }));
        }();
        return form;
    }

private slots:
    void initTestCase() { FFixture.Start(); }
    void cleanupTestCase() { FFixture.Stop(); }

    // This slot hides the one of the base class, so the base cleanup has to be called by hand,
    // here after the fixture's reset.
    void cleanup()
    {
        FFixture.Reset();
        TWindowTestBase::cleanup();
    }

    // The window asks "/livetracking" without parameters on show and shows one card per active job
    // resource of the demo plant, with both timers running after the fill.
    void loadsTheDemoPlant()
    {
        auto* form = OpenLoaded();
        const TReceivedRequest sent = Server().Requests("GET", "/livetracking").first();
        QCOMPARE(sent.RawQuery, QByteArray());
        QCOMPARE(sent.Status, 200);
        const TCards* model = form->cdsLiveTracking();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(form->TimerLoad()->isActive(), true);
        QCOMPARE(form->TimerUpdate()->isActive(), true);
        QCOMPARE(form->TimerLoad()->interval(), 60000);
        QCOMPARE(form->TimerUpdate()->interval(), 1000);
        // Nothing was selected by the test: the fill itself made the first card current.
        QCOMPARE(form->CurrentJobResourceId(), 1);

        // Solda MIG 01 produces on 102/001 since 07:15 of the day before: 900 s of setup and 26 hours.
        const int producing = model->IndexOfJobResource(3);
        QCOMPARE(Text(model, producing, TCards::TimesheetStatusDescRole), QStringLiteral("PRODUZINDO"));
        QCOMPARE(Text(model, producing, TCards::EmployeeNameRole), QStringLiteral("Juliana Alves"));
        QCOMPARE(Text(model, producing, TCards::ProdOrdItemQualifiedCodeRole), QStringLiteral("102/001"));
        QCOMPARE(Text(model, producing, TCards::ProdOrdTitleRole), QStringLiteral("Suportes soldados"));
        QCOMPARE(Text(model, producing, TCards::ExpectedTimeFormattedRole), QStringLiteral("Previsto: 08:35:00"));
        // 900 s plus 26 hours is 94500 s. Hours run past 24 instead of turning into days, hence
        // 26:15:00.
        QCOMPARE(Text(model, producing, TCards::RegisteredTimeFormattedRole), QStringLiteral("Realizado: 26:15:00"));
        // 08:35:00 is 30900 s, and 94500 / 30900 = 3.0582, shown as 305,82%. The percentage is not
        // capped at 100, and the decimal separator is a comma.
        QCOMPARE(Text(model, producing, TCards::OperationCompletionPercentRole), QStringLiteral("305,82%"));

        // Bancada de montagem 01 has waited for the quality release since 08:00.
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 9, 15, 30, 900); });
        const int down = model->IndexOfJobResource(4);
        QCOMPARE(Text(model, down, TCards::TimesheetStatusDescRole), QStringLiteral("EM PARADA"));
        QCOMPARE(Text(model, down, TCards::ExpectedTimeFormattedRole), QString::fromUtf8("AGUARDANDO INSPEÇÃO"));
        // From 08:00:00 to 09:15:30.900 is 1:15:30.9, and the fraction is dropped. The clock was
        // fixed after the fill and still decides the text, so the text is worked out when it is
        // read.
        QCOMPARE(Text(model, down, TCards::RegisteredTimeFormattedRole), QStringLiteral("01:15:30"));
        QCOMPARE(Text(model, down, TCards::OperationCompletionPercentRole), QString());

        const int idle = model->IndexOfJobResource(1);
        QCOMPARE(Text(model, idle, TCards::ProdOrdItemTitleRole), QStringLiteral("SEM APONTAMENTOS"));
        QCOMPARE(Text(model, idle, TCards::TimesheetStatusDescRole), QString());
        QCOMPARE(Text(model, idle, TCards::ExpectedTimeFormattedRole), QString());
        QCOMPARE(Text(model, idle, TCards::RegisteredTimeFormattedRole), QString());
        QCOMPARE(model->IndexOfJobResource(6), -1); // the inactive oven
    }

    // The texts of one card after the fill and after some ticks of the per-second timer.
    void cardTexts_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("texts"); // status, item title, expected, registered, percent

        QTest::newRow("production") << Card(1, "Production", Working(3600, 1800)) << 0
                                    << QStringList{"PRODUZINDO", "Suporte lateral", "Previsto: 01:00:00",
                                                   "Realizado: 00:30:00", "50%"};
        // 1800 s plus 60 ticks is 1860 s, and 1860 / 3600 = 51.666...%. The expected 51,66% shows
        // that the percentage is cut to two decimals; rounding would give 51,67%.
        QTest::newRow("production a minute later")
            << Card(1, "Production", Working(3600, 1800)) << 60
            << QStringList{"PRODUZINDO", "Suporte lateral", "Previsto: 01:00:00", "Realizado: 00:31:00", "51,66%"};
        QTest::newRow("setup beyond the expected time")
            << Card(1, "Setup", Working(100, 150)) << 0
            << QStringList{"EM SETUP", "Suporte lateral", "Previsto: 00:01:40", "Realizado: 00:02:30", "150%"};
        // With nothing expected there is no ratio to compute, and the card shows 0% instead of
        // dividing by zero. The registered time still counts: 90 s plus one tick is 00:01:31.
        QTest::newRow("no expected time")
            << Card(1, "Production", Working(0, 90)) << 1
            << QStringList{"PRODUZINDO", "Suporte lateral", "Previsto: 00:00:00", "Realizado: 00:01:31", "0%"};
        // The ticks are counted in the row even here, as the last check of cardTexts requires, but
        // an idle card keeps its time texts empty.
        QTest::newRow("idle ticks without showing a time")
            << Card(1, "Idle") << 5 << QStringList{"", "SEM APONTAMENTOS", "", "", ""};
    }

    void cardTexts()
    {
        QFETCH(QJsonObject, row);
        QFETCH(int, ticks);
        QFETCH(QStringList, texts);
        // The empty array makes the window's own load succeed without cards, so the row filled in
        // below is the only one on the wall.
        Server().ScriptNext("GET", "/livetracking", {.Status = 200, .Body = "[]"});
        auto* form = OpenLoaded();
        form->FillLiveTracking(*ListOf({row}));
        // The timer's handler is called directly, so sixty ticks take no real minute and their
        // number is exact.
        for (int i = 0; i < ticks; ++i)
            form->TimerUpdateTimer();
        const TCards* model = form->cdsLiveTracking();
        QCOMPARE(model->rowCount(), 1);
        const QStringList shown{
            Text(model, 0, TCards::TimesheetStatusDescRole), Text(model, 0, TCards::ProdOrdItemTitleRole),
            Text(model, 0, TCards::ExpectedTimeFormattedRole), Text(model, 0, TCards::RegisteredTimeFormattedRole),
            Text(model, 0, TCards::OperationCompletionPercentRole)};
        QCOMPARE(shown, texts);
        // Checks the counter behind the text. An idle row has no registered time in its JSON,
        // where toInt() gives 0, so its counter must equal the ticks alone.
        QCOMPARE(model->Row(0).RegisteredTimeInSecs.value_or(0) - row["RegisteredTimeInSeconds"].toInt(), ticks);
    }

    // A downtime card counts from its start by the process clock, milliseconds included, and shows the
    // reason upper-cased by the locale; a downtime without a start shows no time.
    void downtimeFollowsTheClock()
    {
        Server().ScriptNext("GET", "/livetracking", {.Status = 200, .Body = "[]"});
        auto* form = OpenLoaded();
        form->FillLiveTracking(
            *ListOf({Card(1, "Downtime",
                          {{"StartDateTime", "2025-04-04T08:00:00.000Z"},
                           {"JobDowntimeTitle", QString::fromUtf8("manutenção corretiva")},
                           {"ProdOrdItem", QJsonObject{{"QualifiedCode", "103/001"}, {"Title", "Flange"}}}}),
                     Card(2, "Downtime", {{"JobDowntimeTitle", "Falta de operador"}})}));
        TDateTime now = TDateTime::Encode(2025, 4, 4, 8, 10, 30, 999);
        // The lambda captures the variable by reference, so assigning to now below moves the
        // process clock without setting a new function.
        TClock::SetNowFunction([&now] { return now; });
        const TCards* model = form->cdsLiveTracking();
        QCOMPARE(Text(model, 0, TCards::ExpectedTimeFormattedRole), QString::fromUtf8("MANUTENÇÃO CORRETIVA"));
        QCOMPARE(Text(model, 0, TCards::RegisteredTimeFormattedRole), QStringLiteral("00:10:30"));
        form->TimerUpdateTimer(); // the tick does not move a downtime: the clock does
        QCOMPARE(Text(model, 0, TCards::RegisteredTimeFormattedRole), QStringLiteral("00:10:30"));
        now = TDateTime::Encode(2025, 4, 4, 9, 11, 31, 0);
        // No tick and no new fill came between: moving the clock from 08:10:30 to 09:11:31 is
        // enough to change the text from 00:10:30 to 01:11:31.
        QCOMPARE(Text(model, 0, TCards::RegisteredTimeFormattedRole), QStringLiteral("01:11:31"));
        QCOMPARE(Text(model, 0, TCards::OperationCompletionPercentRole), QString());
        QCOMPARE(Text(model, 1, TCards::RegisteredTimeFormattedRole), QString());
    }

    // A reload keeps the selected card by its job resource, or selects the first card when it is gone.
    void selectionAcrossReloads_data()
    {
        QTest::addColumn<QList<int>>("reloaded");
        QTest::addColumn<int>("selected");
        // Job resource 3 moves from row 2 to row 1, so a selection kept by row number would end on
        // job resource 1 and fail here.
        QTest::newRow("still there, moved") << QList<int>{7, 3, 1, 2} << 3;
        QTest::newRow("gone") << QList<int>{7, 1, 2} << 7;
        // With no card to select, the current job resource is reported as 0.
        QTest::newRow("empty wall") << QList<int>{} << 0;
    }

    void selectionAcrossReloads()
    {
        QFETCH(QList<int>, reloaded);
        QFETCH(int, selected);
        Server().ScriptNext("GET", "/livetracking", {.Status = 200, .Body = "[]"});
        auto* form = OpenLoaded();
        form->FillLiveTracking(*ListOf({Card(1, "Idle"), Card(2, "Idle"), Card(3, "Idle")}));
        form->SelectJobResource(3);
        QCOMPARE(form->grdLiveTracking()->currentIndex().row(), 2);
        QJsonArray rows;
        for (int id : reloaded)
            rows.append(Card(id, "Idle"));
        // The second fill plays the part of a reload, with no request involved.
        form->FillLiveTracking(*ListOf(rows));
        QCOMPARE(form->CurrentJobResourceId(), selected);
        QVERIFY(!form->LoadingLiveTracking());
    }

    // A failed first load leaves the wall empty and both timers off; once a fill succeeded, a failed
    // reload keeps the cards and the timers.
    void failedLoads()
    {
        Server().ScriptNext("GET", "/livetracking", TScriptedAnswer::Error(500));
        auto* form = OpenLoaded();
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(form->cdsLiveTracking()->rowCount(), 0);
        QVERIFY(!form->TimerLoad()->isActive());
        QVERIFY(!form->TimerUpdate()->isActive());
        QVERIFY(!form->IsLocked());

        // With both timers off nothing would retry by itself, so the test asks for the load. The
        // scripted 500 served one request only, and this one gets the demo data.
        form->LoadProductionLiveTracking();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->cdsLiveTracking()->rowCount() == 5; }));
        QVERIFY(form->TimerLoad()->isActive());
        // Without this the wait after the 503 would end at once on the exception left by the 500.
        TUiTestEnvironment::ClearHandledExceptions();
        Server().ScriptNext("GET", "/livetracking", TScriptedAnswer::Error(503));
        form->TimerLoadTimer();
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QCOMPARE(form->cdsLiveTracking()->rowCount(), 5);
        QVERIFY(form->TimerLoad()->isActive());
        QVERIFY(form->TimerUpdate()->isActive());
    }

    // The find panel keeps the cards whose texts hold every word typed.
    void findPanelTokens_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing") << "" << 5;
        // The card shows "PRODUZINDO", so the match ignores case.
        QTest::newRow("a status") << "produzindo" << 1;
        QTest::newRow("two words of one card") << "solda juliana" << 1;
        // "solda" is in the text of one card and "inspeção" in that of another; no single card
        // holds both, so none stays.
        QTest::newRow("words of two cards") << "solda inspeção" << 0;
        QTest::newRow("a code part") << "01" << 4;
    }

    void findPanelTokens()
    {
        QFETCH(QString, typed);
        QFETCH(int, shown);
        auto* form = OpenLoaded();
        QCOMPARE(form->cdsLiveTracking()->rowCount(), 5);
        form->FindPanel()->setText(typed);
        // The count is read right after setText with no wait between, so the filter has to follow
        // the edit synchronously.
        QCOMPARE(form->FilteredModel()->rowCount(), shown);
    }

    void screenshots()
    {
        QDir().mkpath(VW_SCREENSHOT_DIR);
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 9, 15, 30); });
        for (const auto& [skin, suffix] : {std::pair{TSkinNameEnum::White, "white"}, {TSkinNameEnum::Dark, "dark"}}) {
            // Set before the window is created, so that it is built under the skin being
            // photographed.
            TSkin::SetCurrentSkin(skin);
            auto* form = OpenLoaded();
            form->resize(1500, 800);
            form->SelectJobResource(3);
            // Lets the event loop run so that the resize and the selection are laid out before the
            // window is grabbed.
            QTest::qWait(50);
            QVERIFY(form->grab().save(
                QDir(VW_SCREENSHOT_DIR).filePath(QStringLiteral("live_tracking_%1.png").arg(QLatin1String(suffix)))));
            form->close();
        }
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included at the
// end, after the declaration.
VW_UI_TEST_MAIN(TestLiveTracking)
#include "tst_live_tracking.moc"

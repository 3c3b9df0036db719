/*
 * Calls the static controller methods against a test server with a fixed clock and seeded records,
 * and checks both sides of each exchange: the request the server received and the objects or
 * stored records that result. A typical test makes a call, takes the last request, compares verb,
 * path and body, then looks at the outcome. The records are seeded once and shared, while the
 * request log is cleared before each test. Qt Test runs the slots in the order they are declared,
 * and some later tests rely on what earlier ones left behind, so reordering them changes the
 * expected numbers.
 */
#include "Controller.MachineLoad.h"
#include "Controller.ProdOrd.h"
#include "Controller.ProdOrdItemOperationFinished.h"
#include "Controller.Timesheet.h"
#include "Controller.TimesheetDowntime.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "TestSupport.DomainClient.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Querying.Impl.h"

#include <QJsonArray>
#include <QLocale>
#include <QTest>

#include <functional>

namespace {

// The server's clock during these tests (a Friday).
const QString ServerNow = QStringLiteral("2025-04-04T10:00:00.000Z");

// Keeps the names in the order they were sent, duplicates included, so a comparison with a list
// also checks the parameter order.
QStringList QueryNames(const TReceivedRequest& ARequest)
{
    QStringList names;
    for (const auto& item : ARequest.QueryItems())
        names << QString::fromLatin1(item.first);
    return names;
}

} // namespace

// The production, timesheet and machine-load controllers against the test server: paths, verbs, query
// parameters in order, bodies, and what comes back.
class TestProductionControllers : public QObject
{
    Q_OBJECT

    TDomainClientFixture FClient;

    // Returns a copy of the latest request. Take it before making another controller call, since
    // that call becomes the latest one.
    TReceivedRequest Last() { return FClient.Server().LastRequest(); }
    // Looks at the stored record instead of going through a controller, so a status change is
    // checked independently of the code that reads orders. An unknown id gives an empty object,
    // whose fields compare as empty.
    QJsonObject StoredOrder(int AId)
    {
        for (const QJsonObject& order : FClient.Records(QStringLiteral("TProdOrdDto")))
            if (order.value("Id").toInt() == AId)
                return order;
        return {};
    }
    // Passes only if the call throws the request exception with the given HTTP status. Returning
    // normally is a failure, and an exception of another type is not caught here. A failed check
    // returns from this helper, not from the test that called it.
    static void ExpectRequestError(const std::function<void()>& ACall, int AStatus)
    {
        try {
            ACall();
            QFAIL("no exception");
        } catch (const ERestClientRequestException& e) {
            QCOMPARE(e.RestMessage().HttpStatus(), AStatus);
        }
    }

    // The ids tie these records together, and the expected totals in the tests are worked out from
    // them. Changing a quantity, a time, a rate or a shift here means recalculating costs, loads
    // and percentages below.
    void SeedData()
    {
        auto seed = [this](const char* AClass, const char* AJson) {
            FClient.Seed(QLatin1String(AClass), QByteArray(AJson));
        };
        // Per second this is 0.01 for job type 1 and one sixtieth for job type 2. Order 12 carries
        // table id 0, and its approval cost is still worked out from these rates.
        seed("THourCostTableDto", R"({"Id":1,"Name":"2025","Current":true,"Items":[)"
                                  R"({"Id":11,"HourCostTableId":1,"JobTypeId":1,"CostPerHour":36.0},)"
                                  R"({"Id":12,"HourCostTableId":1,"JobTypeId":2,"CostPerHour":60.0}]})");
        seed("TJobTypeDto", R"({"Id":1,"Name":"Torneamento"})");
        seed("TJobTypeDto", R"({"Id":2,"Name":"Fresamento"})");
        // Four hours a day from Monday to Friday and nothing at the weekend; the machine load test
        // counts its available time from this.
        seed("TShiftDto", R"({"Id":1,"Title":"Comercial","Efficiency":100,)"
                          R"("SchedulesMon":[{"Id":21,"ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00"}],)"
                          R"("SchedulesTue":[{"Id":22,"ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00"}],)"
                          R"("SchedulesWed":[{"Id":23,"ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00"}],)"
                          R"("SchedulesThu":[{"Id":24,"ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00"}],)"
                          R"("SchedulesFri":[{"Id":25,"ShiftId":1,"StartTime":"08:00:00","FinishTime":"12:00:00"}]})");
        seed("TJobResourceDto",
             R"({"Id":5,"Name":"Torno CNC","Code":"TCNC","DisplayOperationsQueue":true,)"
             R"("Shifts":[{"Id":31,"JobResourceId":5,"ShiftId":1}],)"
             R"("JobTypes":[{"Id":32,"JobResourceId":5,"JobTypeId":1,"JobTypeName":"Torneamento","MainType":true}]})");
        // Unlike resource 5 this one has no shift, which gives the machine load test its case of
        // work planned on zero available time.
        seed("TJobResourceDto",
             R"({"Id":6,"Name":"Fresa","Code":"FRS",)"
             R"("JobTypes":[{"Id":33,"JobResourceId":6,"JobTypeId":2,"JobTypeName":"Fresamento","MainType":true}]})");
        // The nickname is there for the full name check: it is added in brackets for Ana, while
        // Bruno, who has none, gets just first and last name.
        seed("TEmployeeDto",
             R"({"Id":3,"Code":"1003","Username":"ana","FirstName":"Ana","LastName":"Silva","NickName":"Aninha",)"
             R"("ExecutesTimeSheet":true})");
        seed("TEmployeeDto", R"({"Id":4,"Code":"1004","Username":"bruno","FirstName":"Bruno","LastName":"Souza"})");
        // Ana works on resource 5 and Bruno on 5 and 6, so asking for the employees of resource 6
        // gives one, and asking for Bruno's resources gives two.
        seed("TEmployeeJobResourceDto", R"({"EmployeeId":3,"JobResourceId":5})");
        seed("TEmployeeJobResourceDto", R"({"EmployeeId":4,"JobResourceId":5})");
        seed("TEmployeeJobResourceDto", R"({"EmployeeId":4,"JobResourceId":6})");
        seed("TJobDowntimeDto", R"({"Id":1,"Title":"Falta de material"})");
        seed("TJobDowntimeDto", R"({"Id":2,"Title":"Setup de ferramenta"})");
        // Order quantity 2 times item quantity 3 makes 6 pieces. The first operation takes 600 + 6
        // * 60 = 960 s, the second 300 + 6 * 30 = 480 s. At the seeded rates that is 9.60 and
        // 8.00, and the additional cost of 80.50 brings the order to 98.10.
        seed("TProdOrdDto",
             R"({"Id":12,"Slug":"order12","Title":"Eixos","PartnerId":1,"PartnerName":"Cliente A","Quantity":2,)"
             R"("DeliveryDate":"2025-04-30T17:00:00.000Z","DraftDate":"2025-04-01T08:00:00.000Z","Status":"Draft",)"
             R"("HourCostTableId":0,"Items":[{"Id":101,"Slug":"item101","ProdOrdId":12,"Code":1,"Title":"Eixo",)"
             R"("Quantity":3,"Costs":[{"Id":111,"ProdOrdItemId":101,"Description":"Tratamento","TotalCost":80.5}],)"
             R"("Operations":[{"Id":1001,"Slug":"op1001","ProdOrdItemId":101,"Sequence":10,"JobTypeId":1,)"
             R"("JobResourceId":5,"SetupTimeInSeconds":600,"UnitaryTimeInSeconds":60},)"
             R"({"Id":1002,"Slug":"op1002","ProdOrdItemId":101,"Sequence":20,"JobTypeId":2,"JobResourceId":6,)"
             R"("SetupTimeInSeconds":300,"UnitaryTimeInSeconds":30}]}]})");
        // Here 3 * 4 = 12 pieces at 50 s plus 100 s of setup make 700 s. The delivery date lies
        // before the server's clock and the order is still open, so it also counts as delayed.
        seed(
            "TProdOrdDto",
            R"({"Id":13,"Slug":"order13","Title":"Buchas","Quantity":3,"Status":"Approved",)"
            R"("DeliveryDate":"2025-04-01T17:00:00.000Z","ApprovalDate":"2025-03-20T09:00:00.000Z","ApprovalCost":50,)"
            R"("Items":[{"Id":201,"Slug":"item201","ProdOrdId":13,"Code":1,"Title":"Bucha","Quantity":4,)"
            R"("Operations":[{"Id":2001,"Slug":"op2001","ProdOrdItemId":201,"Sequence":10,"JobTypeId":1,)"
            R"("JobTypeName":"Torneamento","JobResourceId":5,"SetupTimeInSeconds":100,"UnitaryTimeInSeconds":50}]}]})");
        seed("TProdOrdDto", R"({"Id":14,"Slug":"order14","Title":"Flanges","Quantity":1,"Status":"Completed",)"
                            R"("CompletionDate":"2025-04-02T15:00:00.000Z","Items":[]})");
        seed("TProdOrdDto", R"({"Id":15,"Slug":"order15","Title":"Pinos","Quantity":1,"Status":"Canceled",)"
                            R"("CancelDate":"2025-04-03T11:00:00.000Z","Items":[]})");
        // Ana set up 08:00-08:30 and has been producing since 08:30 on operation 2001; Bruno's milling
        // machine has been stopped since 09:00; two downtimes of Tuesday.
        seed("TTimesheet",
             R"({"EmployeeId":3,"JobResourceId":5,"ProdOrdItemOperationId":2001,"Kind":"Setup","Origin":"Eletronic",)"
             R"("StartDateTime":"2025-04-04T08:00:00.000Z","FinishDateTime":"2025-04-04T08:30:00.000Z"})");
        // An empty finish time marks an entry that is still running; its duration is counted up to
        // the server's clock.
        seed("TTimesheet", R"({"EmployeeId":3,"JobResourceId":5,"ProdOrdItemOperationId":2001,"Kind":"Production",)"
                           R"("Origin":"Eletronic","StartDateTime":"2025-04-04T08:30:00.000Z","FinishDateTime":""})");
        seed("TTimesheet",
             R"({"EmployeeId":4,"JobResourceId":6,"ProdOrdItemOperationId":1002,"JobDowntimeId":2,"Kind":"Downtime",)"
             R"("Origin":"Manual","StartDateTime":"2025-04-04T09:00:00.000Z","FinishDateTime":""})");
        seed(
            "TTimesheet",
            R"({"EmployeeId":4,"JobResourceId":6,"ProdOrdItemOperationId":2001,"JobDowntimeId":1,"Kind":"Downtime",)"
            R"("Origin":"Eletronic","StartDateTime":"2025-04-01T08:00:00.000Z","FinishDateTime":"2025-04-01T10:30:00.000Z"})");
    }

private slots:
    // The model classes are registered before the first record is seeded or read, and the server
    // has to be started before its clock can be set.
    void initTestCase()
    {
        // The formatted occupancy rate is compared as text with a decimal comma, so the result
        // must not depend on the locale of the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        FClient.Start();
        // With the clock held at this moment, running timesheets, approval dates, delays and load
        // periods come out the same on every run.
        FClient.Server().Server().SetNow(ServerNow);
        SeedData();
    }
    void cleanupTestCase() { FClient.Stop(); }
    // Clears the recorded requests but not the records, so changes to orders and timesheets carry
    // over into the following tests.
    void init() { FClient.Server().ClearRequests(); }

    void readsOrdersBySlugAndPosition()
    {
        const auto order = TProdOrdController::SelectBySlug(QStringLiteral("order12"));
        TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("GET"));
        QCOMPARE(sent.Target, QByteArray("/productionorders/order12"));
        QVERIFY(sent.Body.isEmpty());
        QCOMPARE(order->Id(), 12);
        QCOMPARE(order->FStatus, TProdOrdStatusEnum::Draft);
        // The stored 17:00 with its Z suffix arrives as 17:00, with no shift to the local zone.
        QCOMPARE(order->FDeliveryDate, TDateTime::Encode(2025, 4, 30, 17));
        QCOMPARE(order->Items()->Count(), 1);
        const TProdOrdItemDto* item = order->Items()->First();
        // The order id followed by the item code padded to three digits.
        QCOMPARE(item->QualifiedTitle(), QStringLiteral("12/001 - Eixo"));
        QCOMPARE(item->Costs()->First()->FTotalCost, 80.5);
        QCOMPARE(item->Operations()->Count(), 2);
        QCOMPARE(item->Operations()->Last()->FUnitaryTimeInSeconds, 30);

        // The neighbour and end lookups below follow the seeded sequence 12, 13, 14, 15.
        QCOMPARE(TProdOrdController::SelectNextBySlug(QStringLiteral("order12"))->Id(), 13);
        QCOMPARE(Last().Target, QByteArray("/productionorders/order12/next"));
        QCOMPARE(TProdOrdController::SelectPriorBySlug(QStringLiteral("order13"))->Id(), 12);
        QCOMPARE(Last().Target, QByteArray("/productionorders/order13/prior"));
        QCOMPARE(TProdOrdController::SelectFirst()->Id(), 12);
        QCOMPARE(Last().Target, QByteArray("/productionorders/first"));
        QCOMPARE(TProdOrdController::SelectLast()->Id(), 15);
        QCOMPARE(Last().Target, QByteArray("/productionorders/last"));
    }

    void missingOrdersArriveAsTheRequestException()
    {
        ExpectRequestError([] { TProdOrdController::SelectBySlug(QStringLiteral("nope")); }, 404);
        // Order 12 is the first and order 15 the last, so stepping past either end is reported as
        // not found instead of wrapping round or returning null.
        ExpectRequestError([] { TProdOrdController::SelectPriorBySlug(QStringLiteral("order12")); }, 404);
        ExpectRequestError([] { TProdOrdController::SelectNextBySlug(QStringLiteral("order15")); }, 404);
        ExpectRequestError([] { TProdOrdController::Approve(QStringLiteral("nope")); }, 404);
        ExpectRequestError([] { TProdOrdItemOperationFinishedController::ReopenOperation(QStringLiteral("nope")); },
                           404);
    }

    // Keys travel as one encoded path segment; keys that would address another resource never leave.
    void slugsAreOnePathSegment()
    {
        // Unencoded, the question mark would start the query string and cut the key short. The 404
        // shows that the request did reach the server, with the whole key in its path.
        ExpectRequestError([] { TProdOrdController::SelectBySlug(QStringLiteral("a b?c")); }, 404);
        QCOMPARE(Last().Target, QByteArray("/productionorders/a%20b%3Fc"));
        // The call above was recorded, so the log is emptied before checking that the keys below
        // send nothing.
        FClient.Server().ClearRequests();
        // An empty or blank key would leave no real segment, a slash would add one, and the dot
        // names have a special meaning in paths. They are refused with an exception before a
        // request is made, in both controllers tried here.
        for (const QString& bad : {QStringLiteral(""), QStringLiteral(" "), QStringLiteral("order12/revoke"),
                                   QStringLiteral(".."), QStringLiteral(".")})
        {
            QVERIFY_THROWS_EXCEPTION(Exception, TProdOrdController::Cancel(bad));
            QVERIFY_THROWS_EXCEPTION(Exception, TTimesheetController::DeleteTimesheetTerminal(bad));
        }
        QVERIFY(FClient.Server().Requests().isEmpty());
    }

    void searchSendsTheQueryInOrder()
    {
        auto query = TQuerying::New();
        // The two criteria apply together: of the four seeded orders, the canceled and the
        // completed one drop out, which leaves 12 and 13.
        query->GetCondition()
            ->AddDifferentCriteria(QStringLiteral("Status"), QStringLiteral("Canceled"))
            ->AddDifferentCriteria(QStringLiteral("Status"), QStringLiteral("Completed"));
        query->GetSort()->AddItem(QStringLiteral("DeliveryDate"), TQueryingSortEnum::Asc);
        query->GetPagination()->SetLimit(2);
        const auto rows = TProdOrdController::Search(query);
        const TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("GET"));
        QCOMPARE(sent.Path, QStringLiteral("/productionorders"));
        // The wire order is fixed and does not follow the order of the calls above, where the sort
        // was set before the pagination. The options parameter is sent even though the test sets
        // none.
        QCOMPARE(QueryNames(sent), (QStringList{"condition", "pagination", "sort", "options"}));
        QCOMPARE(sent.WireParam("pagination"), (QJsonObject{{"Limit", 2}, {"Offset", 0}}));
        QCOMPARE(rows->Count(), 2);
        QCOMPARE(rows->First()->FSlug, QStringLiteral("order13")); // delivered first
        QCOMPARE(rows->First()->FStatus, TProdOrdStatusEnum::Approved);
        QCOMPARE(rows->Last()->FSlug, QStringLiteral("order12"));
        QCOMPARE(rows->Last()->FDraftDate, TDateTime::Encode(2025, 4, 1, 8));
        // A date missing from the record arrives as the zero date. This needs order 12 to be still
        // unapproved, so the test has to come before the one that changes its status.
        QVERIFY(rows->Last()->FApprovalDate.IsZero());
    }

    void countsOrdersByStatus()
    {
        const auto counts = TProdOrdController::SelectQuantifier();
        QCOMPARE(Last().Target, QByteArray("/productionorders/quantifiers"));
        QCOMPARE(counts->FDraftCount, 1);
        QCOMPARE(counts->FApprovedCount, 1);
        QCOMPARE(counts->FCompletedCount, 1);
        QCOMPARE(counts->FCanceledCount, 1);
        QCOMPARE(counts->FDelayedCount, 1); // order 13 was due on 1 April
        // The delayed order is also one of the approved ones, so it is not added again: the total
        // is 4, not 5.
        QCOMPARE(counts->TotalCount(), 4);
    }

    // Takes order 12 through approve, complete, revoke, cancel and revoke again. Approving,
    // completing and canceling put the target status before the slug in the path, while revoking
    // puts the action after it.
    void statusRoutes()
    {
        TProdOrdController::Approve(QStringLiteral("order12"));
        TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Target, QByteArray("/productionorders/approveds/order12"));
        QVERIFY(sent.Body.isEmpty());
        // A request without a body must not announce a content type either.
        QVERIFY(!sent.HasHeader("Content-Type"));
        QJsonObject stored = StoredOrder(12);
        QCOMPARE(stored.value("Status").toString(), QStringLiteral("Approved"));
        QCOMPARE(stored.value("ApprovalDate").toString(), ServerNow);
        // 960 s at 36.00, 480 s at 60.00 and the additional 80.50.
        QCOMPARE(stored.value("ApprovalCost").toDouble(), 98.1);
        // The order is already approved, so the server refuses the change with 422; an unknown
        // slug gave 404 above.
        ExpectRequestError([] { TProdOrdController::Approve(QStringLiteral("order12")); }, 422);

        TProdOrdController::Complete(QStringLiteral("order12"));
        QCOMPARE(Last().Target, QByteArray("/productionorders/completeds/order12"));
        QCOMPARE(StoredOrder(12).value("Status").toString(), QStringLiteral("Completed"));
        // Revoking a completed order takes it back to approved, not to draft.
        TProdOrdController::Revoke(QStringLiteral("order12"));
        sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Target, QByteArray("/productionorders/order12/revoke"));
        QVERIFY(sent.Body.isEmpty());
        QCOMPARE(StoredOrder(12).value("Status").toString(), QStringLiteral("Approved"));
        TProdOrdController::Cancel(QStringLiteral("order12"));
        QCOMPARE(Last().Target, QByteArray("/productionorders/canceleds/order12"));
        const auto order = TProdOrdController::SelectBySlug(QStringLiteral("order12"));
        QCOMPARE(order->FStatus, TProdOrdStatusEnum::Canceled);
        QCOMPARE(order->FCancelDate, TDateTime::Encode(2025, 4, 4, 10));
        // The cost fixed at approval is still there after completing, revoking and canceling.
        QCOMPARE(order->FApprovalCost, 98.1);
        ExpectRequestError([] { TProdOrdController::Complete(QStringLiteral("order12")); }, 422);
        // This last step matters beyond the test: the operations queue and the machine load below
        // expect order 12 to be approved and to contribute its operations.
        TProdOrdController::Revoke(QStringLiteral("order12"));
        QCOMPARE(StoredOrder(12).value("Status").toString(), QStringLiteral("Approved"));
    }

    // Finishing and reopening use the same address and differ only in the verb. The operation ends
    // up open again, as it was seeded. The request is copied before the order is read back,
    // because that read becomes the last request.
    void finishesAndReopensOperations()
    {
        TProdOrdItemOperationFinishedController::FinishOperation(QStringLiteral("op1002"));
        TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Target, QByteArray("/productionorderoperations/finisheds/op1002"));
        QVERIFY(sent.Body.isEmpty());
        auto order = TProdOrdController::SelectBySlug(QStringLiteral("order12"));
        QVERIFY(order->Items()->First()->Operations()->Last()->FFinished);
        TProdOrdItemOperationFinishedController::ReopenOperation(QStringLiteral("op1002"));
        sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("DELETE"));
        QCOMPARE(sent.Target, QByteArray("/productionorderoperations/finisheds/op1002"));
        order = TProdOrdController::SelectBySlug(QStringLiteral("order12"));
        QVERIFY(!order->Items()->First()->Operations()->Last()->FFinished);
    }

    // Has to run before the downtime test, which ends Ana's running production.
    void openTimesheets()
    {
        const auto productive = TTimesheetController::ListCurrentOpenedProductive();
        QCOMPARE(Last().Target, QByteArray("/timesheets/openeds/productives"));
        QCOMPARE(productive->Count(), 1);
        const TTimesheetOpenedProductiveDto* running = productive->First();
        QCOMPARE(running->EmployeeFullName(), QStringLiteral("Ana Silva (Aninha)"));
        QCOMPARE(running->ProdOrdItemQualifiedCode(), QStringLiteral("13/001"));
        QCOMPARE(running->FJobResourceName, QStringLiteral("Torno CNC"));
        // Order quantity times item quantity times unit time, plus one setup for the whole run:
        // 700 s.
        QCOMPARE(running->ExpectedTotalTimeWithSetupInSeconds(), 3 * 4 * 50 + 100);
        // 30 minutes of setup and 90 of production, up to the server's 10:00.
        QCOMPARE(running->FRegisteredTimeInSeconds, 7200);
        QCOMPARE(running->RegisteredTimeFormatted(), QStringLiteral("02:00:00"));

        const auto downtimes = TTimesheetController::ListCurrentOpenedDowntime();
        QCOMPARE(Last().Target, QByteArray("/timesheets/openeds/downtimes"));
        QCOMPARE(downtimes->Count(), 1);
        QCOMPARE(downtimes->First()->FJobDowntimeTitle, QStringLiteral("Setup de ferramenta"));
        // The start travels as a wall-clock text and arrives unchanged, whatever the local zone.
        QCOMPARE(downtimes->First()->FStartDatetime, TDateTime::Encode(2025, 4, 4, 9));
        // Elapsed time is measured on the client's clock, not the server's, so that clock is
        // replaced. From 09:00:00 to 09:01:30.500 are 90.5 s, and the half second is dropped in
        // the text.
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 9, 1, 30, 500); });
        QCOMPARE(downtimes->First()->ElapsedTimeFormatted(), QStringLiteral("00:01:30"));
        // An empty function takes the replacement away again, so later tests don't see the fixed
        // time.
        TClock::SetNowFunction({});
    }

    void productivitySendsWallClockDateTimes()
    {
        const TDateTime from = TDateTime::Encode(2025, 4, 4, 8, 0, 0);
        const TDateTime to = TDateTime::Encode(2025, 4, 4, 10, 0, 0);
        const auto shares = TTimesheetController::GetJobResourceProductivity(5, from, to);
        const TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("GET"));
        QCOMPARE(sent.Path, QStringLiteral("/timesheets/jobresources/5/productivity"));
        QCOMPARE(QueryNames(sent), (QStringList{"InitialDateTime", "FinalDateTime"}));
        QCOMPARE(sent.QueryValue("InitialDateTime"), QByteArray("2025-04-04T08:00:00.000Z"));
        QCOMPARE(sent.QueryValue("FinalDateTime"), QByteArray("2025-04-04T10:00:00.000Z"));
        // The raw query shows that the colons are percent-encoded, which the decoded values above
        // cannot show.
        QCOMPARE(sent.RawQuery,
                 QByteArray("InitialDateTime=2025-04-04T08%3A00%3A00.000Z&FinalDateTime=2025-04-04T10%3A00%3A00.000Z"));
        // Four shares come back, although resource 5 has just setup and production recorded in
        // this window. Those fill the two hours: 1800 of 7200 s is 25 percent, and the other 5400
        // s are 1.5 hours.
        QCOMPARE(shares->Count(), 4);
        QCOMPARE(shares->Items(1)->FTimesheetStatus, TTimesheetStatusEnum::Setup);
        QCOMPARE(shares->Items(1)->FElapsedTimeInSeconds, 1800);
        QCOMPARE(shares->Items(1)->FPercent, 25.0);
        QCOMPARE(shares->Items(2)->FTimesheetStatus, TTimesheetStatusEnum::Production);
        QCOMPARE(shares->Items(2)->FElapsedTimeInSeconds, 5400);
        QCOMPARE(shares->Items(2)->ElapsedTimeInHours(), 1.5);
        ExpectRequestError([&] { TTimesheetController::GetJobResourceProductivity(99, from, to); }, 404);
    }

    void greatestDowntimes()
    {
        const auto greatest =
            TTimesheetDowntimeController::SelectGreatests(TGreatestDowntimesPeriodEnum::LastThirtyDays, 5);
        const TReceivedRequest sent = Last();
        QCOMPARE(sent.Path, QStringLiteral("/timesheets/downtimes/greatests"));
        QCOMPARE(sent.RawQuery, QByteArray("period=LastThirtyDays&topitems=5"));
        QCOMPARE(greatest->Count(), 2);
        QCOMPARE(greatest->First()->FSequence, 1);
        QCOMPARE(greatest->First()->FJobDowntimeTitle, QStringLiteral("Falta de material"));
        // Tuesday's downtime from 08:00 to 10:30. The list runs from the longest to the shortest,
        // numbered from 1.
        QCOMPARE(greatest->First()->FElapsedTimeInSeconds, 9000);
        QCOMPARE(greatest->First()->ElapsedTimeInHours(), 2.5);
        // Bruno's downtime is still open and counts from 09:00 to the server's 10:00.
        QCOMPARE(greatest->Last()->FElapsedTimeInSeconds, 3600);
        // Both downtimes fall in April, so it is the limit of 1 that cuts the list here.
        QCOMPARE(TTimesheetDowntimeController::SelectGreatests(TGreatestDowntimesPeriodEnum::CurrentMonth, 1)->Count(),
                 1);
        QCOMPARE(Last().RawQuery, QByteArray("period=CurrentMonth&topitems=1"));
    }

    // Checks the lists behind the timesheet terminal: people, resources and the queue of
    // operations. The statuses come from the timesheets still open at this point, so the test must
    // run before the downtime test changes them.
    void terminalSideLists()
    {
        const auto employees = TTimesheetController::ListEmployees();
        QCOMPARE(Last().Target, QByteArray("/timesheets/employees"));
        QCOMPARE(employees->Count(), 2);
        QCOMPARE(employees->First()->FTimesheetStatus, TTimesheetStatusEnum::Production);
        QCOMPARE(employees->Last()->FullName(), QStringLiteral("Bruno Souza"));
        QCOMPARE(employees->Last()->FTimesheetStatus, TTimesheetStatusEnum::Downtime);

        QCOMPARE(TTimesheetController::ListEmployeesByJobResource(6)->Count(), 1);
        QCOMPARE(Last().Target, QByteArray("/timesheets/employees/6"));

        const auto resources = TTimesheetController::ListJobResources(4);
        QCOMPARE(Last().Target, QByteArray("/timesheets/jobresources/4"));
        QCOMPARE(resources->Count(), 2);
        QCOMPARE(resources->First()->FMainJobTypeName, QStringLiteral("Torneamento"));
        // Taken from Ana's running production entry on resource 5.
        QCOMPARE(resources->First()->FCurrentProdOrdItemOperationId, 2001);
        QCOMPARE(resources->Last()->FTimesheetStatus, TTimesheetStatusEnum::Downtime);

        const auto queue = TTimesheetController::ListProdOrdItemOperations(5);
        QCOMPARE(Last().Target, QByteArray("/timesheets/operations/5"));
        QCOMPARE(queue->Count(), 2); // order 12 is approved again after the status test
        const TTimesheetProdOrdItemOperationDto* row = queue->First();
        QCOMPARE(row->FOrderIndex, 1);
        QCOMPARE(row->ProdOrdItemQualifiedCode(), QStringLiteral("13/001"));
        // The queue row multiplies 3 by 4 for 12 pieces, and 12 pieces at 50 s give the 600 s
        // below, without setup.
        QCOMPARE(row->ProdOrdItemTotalQuantity(), 12);
        QCOMPARE(row->ProdOrdItemOperationTotalQuantityTimeInSeconds(), 600);
        // Order id padded to four digits, then item code and operation sequence to three each.
        QCOMPARE(row->ProdOrdItemOperationCode(), QStringLiteral("0013-001-010"));
        // This is the setup time registered from 08:00 to 08:30, not the 100 s planned for the
        // operation.
        QCOMPARE(row->FProdOrdItemOperationTotalSetupTimeInSeconds, 1800);
        QCOMPARE(row->FTimesheetStatus, TTimesheetStatusEnum::Production);
        // The operation needs job type 1, which is marked as the main type of resource 5.
        QVERIFY(row->FIsMainJobType);
        ExpectRequestError([] { TTimesheetController::ListProdOrdItemOperations(99); }, 404);
    }

    void terminals()
    {
        // The space in the code is deliberate: it travels as it is in the JSON body but must
        // become %20 in the path.
        TTimesheetController::InsertTimesheetTerminal(6, QStringLiteral("T 01"), QStringLiteral("Terminal da fresa"));
        TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Target, QByteArray("/timesheets/terminals"));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        // Compared byte for byte, so the order of the fields counts too. The common fields come
        // first with their default values, since a new terminal has no id or slug yet.
        QCOMPARE(sent.Body,
                 QByteArray(R"({"Id":0,"Slug":"","Version":0,"Inactive":false,"JobResourceId":6,"Code":"T 01",)"
                            R"("Description":"Terminal da fresa"})"));
        QCOMPARE(sent.Status, 201);
        // A code can be used once: the second insert is refused as a conflict, even with a
        // different description.
        ExpectRequestError([] { TTimesheetController::InsertTimesheetTerminal(6, QStringLiteral("T 01"), QString()); },
                           409);

        const auto resource = TTimesheetController::GetJobResourceByTerminalCode(QStringLiteral("T 01"));
        QCOMPARE(Last().Target, QByteArray("/timesheets/terminals/T%2001"));
        QCOMPARE(resource->FId, 6);
        QCOMPARE(resource->FName, QStringLiteral("Fresa"));
        TTimesheetController::DeleteTimesheetTerminal(QStringLiteral("T 01"));
        QCOMPARE(Last().Method, QStringLiteral("DELETE"));
        QCOMPARE(Last().Target, QByteArray("/timesheets/terminals/T%2001"));
        ExpectRequestError([] { TTimesheetController::GetJobResourceByTerminalCode(QStringLiteral("T 01")); }, 404);
        // The earlier calls of this test are in the log, so it is emptied before checking that a
        // key with path steps is refused without sending a request.
        FClient.Server().ClearRequests();
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 TTimesheetController::GetJobResourceByTerminalCode(QStringLiteral("../dtos")));
        QVERIFY(FClient.Server().Requests().isEmpty());
    }

    void startsAndFinishesDowntimes()
    {
        // The arguments are downtime, operation, resource and employee, in that order. They are
        // all plain numbers, so a swap would still compile; the exact body below is what catches
        // it.
        TTimesheetDowntimeController::StartDowntime(1, 2001, 5, 3, TTimesheetOriginEnum::Eletronic);
        TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Target, QByteArray("/timesheets/downtimes"));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(
            sent.Body,
            QByteArray(
                R"({"Origin":"Eletronic","EmployeeId":3,"JobResourceId":5,"ProdOrdItemOperationId":2001,"JobDowntimeId":1})"));
        QCOMPARE(sent.Status, 201);
        // The running production stopped; the resource is down now.
        QVERIFY(TTimesheetController::ListCurrentOpenedProductive()->IsEmpty());
        // The new downtime joins Bruno's, which has been open since the data was seeded.
        QCOMPARE(TTimesheetController::ListCurrentOpenedDowntime()->Count(), 2);
        // Repeating the same start while the downtime is running is a conflict.
        ExpectRequestError(
            [] { TTimesheetDowntimeController::StartDowntime(1, 2001, 5, 3, TTimesheetOriginEnum::Manual); }, 409);
        // The unknown operation is reported with 422, although Ana's downtime is still open and
        // would otherwise be a conflict.
        ExpectRequestError(
            [] { TTimesheetDowntimeController::StartDowntime(1, 9999, 5, 3, TTimesheetOriginEnum::Manual); }, 422);

        // The number is the operation id, not the id of the downtime or of the timesheet entry.
        TTimesheetDowntimeController::FinishDowntime(2001);
        sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Target, QByteArray("/timesheets/downtimes/2001"));
        QVERIFY(sent.Body.isEmpty());
        // Bruno's downtime belongs to operation 1002 and stays open. Finishing 2001 a second time
        // finds nothing open and gives 404.
        QCOMPARE(TTimesheetController::ListCurrentOpenedDowntime()->Count(), 1);
        ExpectRequestError([] { TTimesheetDowntimeController::FinishDowntime(2001); }, 404);
    }

    void machineLoad()
    {
        const auto load = TMachineLoadController::SelectMachineLoad(TMachineLoadPeriodEnum::SixtyDays);
        const TReceivedRequest sent = Last();
        QCOMPARE(sent.Method, QStringLiteral("GET"));
        QCOMPARE(sent.Path, QStringLiteral("/machineload"));
        QCOMPARE(sent.RawQuery, QByteArray("period=SixtyDays"));
        QCOMPARE(load->FPeriod, TMachineLoadPeriodEnum::SixtyDays);
        QCOMPARE(load->FInitialDate.ToText(), QStringLiteral("2025-04-04"));
        // The period includes its first day: 27 days of April, 31 of May and 2 of June make 60.
        QCOMPARE(load->FFinalDate.ToText(), QStringLiteral("2025-06-02"));
        QCOMPARE(load->Items()->Count(), 2);
        const TMachineLoadItemDto* turning = load->Items()->First();
        QCOMPARE(turning->FJobTypeName, QStringLiteral("Torneamento"));
        // 42 working days of four hours from Friday 4 April to Monday 2 June; planned: 700 s of order 13
        // and 960 s of order 12 (approved again).
        QCOMPARE(turning->FAvailableTimeInSeconds, 42 * 4 * 3600);
        // The planned time counts in full; what Ana has already registered on order 13 is not
        // taken off.
        QCOMPARE(turning->FOccupiedTimeInSeconds, 1660);
        const TMachineLoadItemDto* milling = load->Items()->Last();
        QCOMPARE(milling->FAvailableTimeInSeconds, 0); // no shift
        QCOMPARE(milling->FOccupiedTimeInSeconds, 480);
        // With no available time there is nothing to divide by, and the rate is reported as zero
        // even though 480 s are planned.
        QCOMPARE(milling->OccupancyRate(), 0.0);
        // The totals are 64-bit, unlike the values of the single items, and QCOMPARE wants the
        // same type on both sides, hence the casts.
        QCOMPARE(load->AvailableTimeInSeconds(), qint64(42 * 4 * 3600));
        QCOMPARE(load->OccupiedTimeInSeconds(), qint64(2140));
        // The rate is a percentage, not a fraction: 0.003538 times 100 is 0.3538, kept to two
        // decimals.
        QCOMPARE(load->OccupancyRate(), 0.35); // 2140 / 604800, cut
        QCOMPARE(load->OccupancyRateFormatted(), QStringLiteral("0,35 %"));
        // Ninety days counted the same way, with the first day included: 27 + 31 + 30 + 2 ends on
        // 2 July.
        QCOMPARE(TMachineLoadController::SelectMachineLoad(TMachineLoadPeriodEnum::NinetyDays)->FFinalDate.ToText(),
                 QStringLiteral("2025-07-02"));
        QCOMPARE(Last().RawQuery, QByteArray("period=NinetyDays"));
    }
};

// The controllers need no windows, so the tests run on a core application without a display. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProductionControllers)
#include "tst_production_controllers.moc"

// The production, timesheet and machine-load routes of the test server, over HTTP: bad input is refused
// with the server's error body, and the demo data answers every route.
#include "TestHttp.h"
#include "TestSupport.TestServer.h"

#include <QTest>

class TestTestServerDomain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestServer> FServer;
    QByteArray FAuthorization;

    THttpResult Call(const QByteArray& AMethod, const QString& APath, const QByteArray& ABody = {})
    {
        // A request without a body says so, as the client's HTTP layer does.
        return HttpRequest(AMethod, FServer->Url("demo", APath), ABody,
                           {FAuthorization, ABody.isEmpty() ? QByteArray("Content-Length: 0")
                                                            : QByteArray("Content-Type: application/json")});
    }

private slots:
    void initTestCase()
    {
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->SeedDemo();
        FServer->Server().SetNow(QStringLiteral("2025-04-04T10:00:00.000Z"));
        FAuthorization = "Authorization: Bearer " + FServer->IssueToken("demo", "gerente").toUtf8();
    }
    void cleanupTestCase() { FServer.reset(); }

    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("password without body") << QByteArray("PUT") << "/employees/password" << QByteArray() << 400;
        QTest::newRow("password not Base64") << QByteArray("PUT") << "/employees/password"
                                             << QByteArray(R"({"EmployeeId":3,"NewPassword":"***"})") << 422;
        QTest::newRow("empty password") << QByteArray("PUT") << "/employees/password"
                                        << QByteArray(R"({"EmployeeId":3,"NewPassword":""})") << 422;
        QTest::newRow("password id as text") << QByteArray("PUT") << "/employees/password"
                                             << QByteArray(R"({"EmployeeId":"3","NewPassword":"eA=="})") << 400;
        QTest::newRow("password of nobody") << QByteArray("PUT") << "/employees/password"
                                            << QByteArray(R"({"EmployeeId":999,"NewPassword":"eA=="})") << 404;
        QTest::newRow("read a password") << QByteArray("GET") << "/employees/password" << QByteArray() << 405;
        QTest::newRow("approve by GET") << QByteArray("GET") << "/productionorders/approveds/x" << QByteArray() << 405;
        QTest::newRow("delete the orders") << QByteArray("DELETE") << "/productionorders" << QByteArray() << 405;
        QTest::newRow("approve an approved order") << QByteArray("PUT")
                                                   << "/productionorders/approveds/00000000000000000000000"
                                                      "0a0000066"
                                                   << QByteArray() << 422;
        QTest::newRow("revoke a draft") << QByteArray("PUT")
                                        << "/productionorders/000000000000000000000000a0000065/revoke" << QByteArray()
                                        << 422;
        QTest::newRow("finish by PUT") << QByteArray("PUT") << "/productionorderoperations/finisheds/x" << QByteArray()
                                       << 405;
        QTest::newRow("productivity without dates")
            << QByteArray("GET") << "/timesheets/jobresources/1/productivity" << QByteArray() << 400;
        QTest::newRow("productivity with a bad date")
            << QByteArray("GET")
            << "/timesheets/jobresources/1/"
               "productivity?InitialDateTime=ontem&FinalDateTime=2025-04-04T10%3A00%3A00.000Z"
            << QByteArray() << 400;
        QTest::newRow("productivity backwards")
            << QByteArray("GET")
            << "/timesheets/jobresources/1/"
               "productivity?InitialDateTime=2025-04-04T10%3A00%3A00.000Z&FinalDateTime=2025-04-04T08%3A00%3A00.000Z"
            << QByteArray() << 400;
        QTest::newRow("greatest of no period")
            << QByteArray("GET") << "/timesheets/downtimes/greatests?period=Ever&topitems=3" << QByteArray() << 400;
        QTest::newRow("greatest of no items")
            << QByteArray("GET") << "/timesheets/downtimes/greatests?period=CurrentMonth&topitems=0" << QByteArray()
            << 400;
        QTest::newRow("employees of a bad id")
            << QByteArray("GET") << "/timesheets/employees/abc" << QByteArray() << 400;
        QTest::newRow("employees of id 0") << QByteArray("GET") << "/timesheets/employees/0" << QByteArray() << 400;
        QTest::newRow("queue of nobody") << QByteArray("GET") << "/timesheets/operations/99" << QByteArray() << 404;
        QTest::newRow("downtime from nowhere") << QByteArray("POST") << "/timesheets/downtimes"
                                               << QByteArray(R"({"Origin":"Remote","EmployeeId":3})") << 400;
        QTest::newRow("terminal without code")
            << QByteArray("POST") << "/timesheets/terminals" << QByteArray(R"({"JobResourceId":1,"Code":"  "})") << 422;
        QTest::newRow("terminal of no resource")
            << QByteArray("POST") << "/timesheets/terminals" << QByteArray(R"({"JobResourceId":99,"Code":"X"})") << 422;
        QTest::newRow("unknown terminal") << QByteArray("GET") << "/timesheets/terminals/NOPE" << QByteArray() << 404;
        QTest::newRow("machine load of no period") << QByteArray("GET") << "/machineload" << QByteArray() << 400;
        QTest::newRow("machine load of ten days")
            << QByteArray("GET") << "/machineload?period=TenDays" << QByteArray() << 400;
        QTest::newRow("unknown timesheet route")
            << QByteArray("GET") << "/timesheets/everything" << QByteArray() << 404;
    }
    void refusesBadInput()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const THttpResult result = Call(method, path, body);
        QCOMPARE(result.Code, CURLE_OK);
        QCOMPARE(result.Status, long(status));
        const QJsonObject error = result.Object();
        QCOMPARE(error.value("HttpStatus").toInt(), status);
        QVERIFY(!error.value("ErrorClass").toString().isEmpty());
    }

    void routesNeedAToken()
    {
        const THttpResult result = HttpRequest("GET", FServer->Url("demo", "/productionorders/quantifiers"));
        QCOMPARE(result.Status, 401L);
    }

    // The demo data has orders in every status, running timesheets and machine load.
    void demoDataAnswersEveryRoute()
    {
        const QJsonObject counts = Call("GET", "/productionorders/quantifiers").Object();
        QCOMPARE(counts.value("DraftCount").toInt(), 1);
        QCOMPARE(counts.value("ApprovedCount").toInt(), 2);
        QCOMPARE(counts.value("CompletedCount").toInt(), 1);
        QCOMPARE(counts.value("CanceledCount").toInt(), 1);
        QCOMPARE(counts.value("DelayedCount").toInt(), 0);
        QCOMPARE(Call("GET", "/productionorders").Array().size(), 5);
        QCOMPARE(Call("GET", "/productionorders/first").Object().value("Items").toArray().size(), 1);
        QCOMPARE(Call("GET", "/timesheets/openeds/productives").Array().size(), 1);
        const QJsonArray downtimes = Call("GET", "/timesheets/openeds/downtimes").Array();
        QCOMPARE(downtimes.size(), 1);
        QCOMPARE(downtimes.first()["JobDowntimeTitle"].toString(), QStringLiteral("Aguardando inspeção"));
        const QJsonArray greatest =
            Call("GET", "/timesheets/downtimes/greatests?period=CurrentMonth&topitems=2").Array();
        QCOMPARE(greatest.size(), 2);
        QCOMPARE(greatest.first()["JobDowntimeTitle"].toString(), QStringLiteral("Manutenção corretiva"));
        QCOMPARE(greatest.first()["ElapsedTimeInSeconds"].toInt(), 9000);
        const QJsonArray shares =
            Call("GET", "/timesheets/jobresources/1/productivity?InitialDateTime=2025-04-02T07%3A00%3A00.000Z"
                        "&FinalDateTime=2025-04-02T12%3A00%3A00.000Z")
                .Array();
        QCOMPARE(shares.size(), 4);
        QCOMPARE(shares.at(1)["ElapsedTimeInSeconds"].toInt(), 1500);
        QCOMPARE(Call("GET", "/timesheets/terminals/TERM-01").Object().value("Name").toString(),
                 QStringLiteral("Torno CNC 01"));
        QVERIFY(Call("GET", "/timesheets/operations/1").Array().isEmpty()); // its one operation is finished
        QCOMPARE(Call("GET", "/timesheets/operations/3").Array().size(), 1);
        QCOMPARE(Call("GET", "/timesheets/jobresources/3").Array().size(), 2);
        const QJsonObject load = Call("GET", "/machineload?period=ThirtyDays").Object();
        QCOMPARE(load.value("Period").toString(), QStringLiteral("ThirtyDays"));
        QCOMPARE(load.value("Items").toArray().size(), 4); // the inactive job type is left out
        QVERIFY(load.value("Items").toArray().first()["AvailableTimeInSeconds"].toInteger() > 0);
    }
};

QTEST_GUILESS_MAIN(TestTestServerDomain)
#include "tst_testserver_domain.moc"

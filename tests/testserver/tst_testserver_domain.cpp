// The production, timesheet and machine-load routes of the test server, over HTTP: bad input is refused
// with the server's error body, and the demo data answers every route.
#include "TestHttp.h"
#include "TestServer.Query.h"
#include "TestServer.Wire.h"
#include "TestSupport.TestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QTest>

#include <cmath>

// Drives a real TTestServer over HTTP with libcurl, so each case sees status codes and JSON bodies
// as a client would. initTestCase starts one server, seeds it, stops its clock at a fixed instant
// and prepares the token header that Call then sends; most cases share that server and its data.
// Because of this, requests that are refused must leave the demo data as it was, or later counts
// would differ. Other cases compute the expected answer themselves, with TTestQuery or
// QJsonDocument, and compare it with what the server or TTestRowWriter gives. The long-list case
// runs a server of its own.
class TestTestServerDomain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestServer> FServer;
    // Complete header line with the token, set at the end of initTestCase; Call sends it with each
    // request, so Call works only after that.
    QByteArray FAuthorization;

    // Fetches a route that must answer a JSON array. A status other than 200 fails the test but
    // does not stop this method, which still returns whatever array the body gives, so callers
    // should check the content too.
    QJsonArray Get(const QString& APath)
    {
        const THttpResult result = Call("GET", APath);
        // QCOMPARE leaves its function with a plain return, which would not compile in a method
        // that returns a value; the lambda gives it a void function to leave.
        [&] { QCOMPARE(result.Status, 200L); }();
        return result.Array();
    }

    // Sends a request to the shared server under the "demo" name with the token attached. It
    // checks nothing, so the caller can expect any status. An empty ABody stands for no body,
    // whatever the method.
    THttpResult Call(const QByteArray& AMethod, const QString& APath, const QByteArray& ABody = {})
    {
        // A request without a body says so, as the client's HTTP layer does.
        return HttpRequest(AMethod, FServer->Url("demo", APath), ABody,
                           {FAuthorization, ABody.isEmpty() ? QByteArray("Content-Length: 0")
                                                            : QByteArray("Content-Type: application/json")});
    }

private slots:
    // The demo data and the clock come first, then two timesheets of this test's own, then the
    // token for "gerente". No user is added here, unlike in longListsJoinTheirParts, which does
    // without SeedDemo.
    void initTestCase()
    {
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->SeedDemo();
        // Fixed so that running timesheets have a known end. The same instant is written out again
        // in the filter rows and in filteredRoutesAnswerTheRowsOfTheWholeList, so all of them have
        // to change together.
        FServer->Server().SetNow(QStringLiteral("2025-04-04T10:00:00.000Z"));
        // Timesheets whose employee, job resource, downtime reason and operation are not stored (long before
        // the periods that the other cases ask for), and one more on another operation.
        FServer->Seed("demo", "TTimesheet",
                      QJsonObject{{"Id", 50},
                                  {"EmployeeId", 77},
                                  {"JobResourceId", 88},
                                  {"ProdOrdItemOperationId", 999999},
                                  {"JobDowntimeId", 99},
                                  {"Kind", "Downtime"},
                                  {"Origin", "Manual"},
                                  {"StartDateTime", "2024-06-03T07:00:00.000Z"},
                                  {"FinishDateTime", "2024-06-03T08:00:00.000Z"}});
        // This one has JobDowntimeId 0 while timesheet 50 has 99, a reason that is not stored. The
        // filter row for reason 0 therefore covers both ways of having no reason.
        FServer->Seed("demo", "TTimesheet",
                      QJsonObject{{"Id", 51},
                                  {"EmployeeId", 4},
                                  {"JobResourceId", 3},
                                  {"ProdOrdItemOperationId", 10212},
                                  {"JobDowntimeId", 0},
                                  {"Kind", "Production"},
                                  {"Origin", "Manual"},
                                  {"StartDateTime", "2024-06-04T07:00:00.000Z"},
                                  {"FinishDateTime", "2024-06-04T09:30:00.000Z"}});
        FAuthorization = "Authorization: Bearer " + FServer->IssueToken("demo", "gerente").toUtf8();
    }
    // FServer is null from here on, so nothing may use Call or Get afterwards.
    void cleanupTestCase() { FServer.reset(); }

    // Each row breaks one thing and names the status for it. In these rows 400 goes with a missing
    // body, a wrong JSON type or a bad query or path value, 422 with a well-formed request whose
    // value or order state is not accepted, 404 with something not found, and 405 with a method
    // the route does not take.
    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("method");
        // Qt Test turns a plain literal into a QString, which suits this column; the QByteArray
        // columns need the explicit QByteArray in each row, because the types have to match the
        // declared ones.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("password without body") << QByteArray("PUT") << "/employees/password" << QByteArray() << 400;
        QTest::newRow("password not Base64") << QByteArray("PUT") << "/employees/password"
                                             << QByteArray(R"({"EmployeeId":3,"NewPassword":"***"})") << 422;
        QTest::newRow("empty password") << QByteArray("PUT") << "/employees/password"
                                        << QByteArray(R"({"EmployeeId":3,"NewPassword":""})") << 422;
        // The id is a JSON string instead of a number, so this is a malformed body (400), while
        // the two rows above have the right types but a password that is not accepted (422).
        QTest::newRow("password id as text") << QByteArray("PUT") << "/employees/password"
                                             << QByteArray(R"({"EmployeeId":"3","NewPassword":"eA=="})") << 400;
        QTest::newRow("password of nobody") << QByteArray("PUT") << "/employees/password"
                                            << QByteArray(R"({"EmployeeId":999,"NewPassword":"eA=="})") << 404;
        QTest::newRow("read a password") << QByteArray("GET") << "/employees/password" << QByteArray() << 405;
        // The last segment "x" is no order id, yet 405 is expected: the refusal of the method wins
        // over the bad id. The "finish by PUT" row does the same for operations.
        QTest::newRow("approve by GET") << QByteArray("GET") << "/productionorders/approveds/x" << QByteArray() << 405;
        QTest::newRow("delete the orders") << QByteArray("DELETE") << "/productionorders" << QByteArray() << 405;
        // The two adjacent literals join into one path. The order has already been approved, so
        // approving it again must be refused and the approved count that demoDataAnswersEveryRoute
        // reads must stay at 2.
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
        // Both dates are well formed, but the start at 10:00 lies after the end at 08:00, so only
        // the order of the two can cause the refusal. The colons are written %3A because they
        // stand in a query string.
        QTest::newRow("productivity backwards")
            << QByteArray("GET")
            << "/timesheets/jobresources/1/"
               "productivity?InitialDateTime=2025-04-04T10%3A00%3A00.000Z&FinalDateTime=2025-04-04T08%3A00%3A00.000Z"
            << QByteArray() << 400;
        // topitems=3 is a usable count here, so the unknown period alone must cause the 400; the
        // next row turns this round, with a good period and a count of 0.
        QTest::newRow("greatest of no period")
            << QByteArray("GET") << "/timesheets/downtimes/greatests?period=Ever&topitems=3" << QByteArray() << 400;
        QTest::newRow("greatest of no items")
            << QByteArray("GET") << "/timesheets/downtimes/greatests?period=CurrentMonth&topitems=0" << QByteArray()
            << 400;
        QTest::newRow("employees of a bad id")
            << QByteArray("GET") << "/timesheets/employees/abc" << QByteArray() << 400;
        // 0 is a number, unlike "abc" above, but still not an acceptable id, so it gives 400. The
        // 99 in the next row is acceptable as an id and gives 404 because nothing is found for it.
        QTest::newRow("employees of id 0") << QByteArray("GET") << "/timesheets/employees/0" << QByteArray() << 400;
        QTest::newRow("queue of nobody") << QByteArray("GET") << "/timesheets/operations/99" << QByteArray() << 404;
        QTest::newRow("downtime from nowhere") << QByteArray("POST") << "/timesheets/downtimes"
                                               << QByteArray(R"({"Origin":"Remote","EmployeeId":3})") << 400;
        // A code made only of blanks counts as no code.
        QTest::newRow("terminal without code")
            << QByteArray("POST") << "/timesheets/terminals" << QByteArray(R"({"JobResourceId":1,"Code":"  "})") << 422;
        // The missing resource is named in the body, not in the path, so the answer is 422 rather
        // than 404.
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
        // Makes sure the transfer itself worked; without an answer from the server the checks
        // below would say nothing.
        QCOMPARE(result.Code, CURLE_OK);
        QCOMPARE(result.Status, long(status));
        const QJsonObject error = result.Object();
        // The body must repeat the HTTP status. A body without this member reads as 0, which no
        // row expects, so an answer in another shape fails here.
        QCOMPARE(error.value("HttpStatus").toInt(), status);
        QVERIFY(!error.value("ErrorClass").toString().isEmpty());
    }

    void routesNeedAToken()
    {
        // Goes round Call, which would add the token. The same route answers with its counts in
        // demoDataAnswersEveryRoute, so only the missing token can explain the 401.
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
        // Agrees with the counts above: 1 draft, 2 approved, 1 completed and 1 canceled make 5.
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
        // 9000 seconds are 2 h 30 min. The first entry is checked, so the order of the answer
        // matters as well as its sums.
        QCOMPARE(greatest.first()["ElapsedTimeInSeconds"].toInt(), 9000);
        const QJsonArray shares =
            Call("GET", "/timesheets/jobresources/1/productivity?InitialDateTime=2025-04-02T07%3A00%3A00.000Z"
                        "&FinalDateTime=2025-04-02T12%3A00%3A00.000Z")
                .Array();
        QCOMPARE(shares.size(), 4);
        // Read by position, so this also fixes the order of the four entries; 1500 seconds are 25
        // minutes of the five-hour period asked for.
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

    // The management and order-search routes test the criteria before they build a row: each answers what
    // the server's query gives over all of the route's rows (a running timesheet finishing now for the
    // criteria; the production rows answering "ProdOrdTitle" for their title).
    void filteredRoutesAnswerTheRowsOfTheWholeList_data()
    {
        // The columns run condition, sort, pagination, while TTestQuery::FromParams below takes
        // pagination before sort. The three are all QByteArray, so a swap would still compile.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<QByteArray>("sort");
        QTest::addColumn<QByteArray>("pagination");
        // Builds one criterion as JSON text. The four-argument arg fills the placeholders in one
        // pass, so a value holding a percent sign and a digit is not replaced again. Nothing is
        // escaped: values must not contain quotes or backslashes. Numbers, dates and booleans also
        // travel as text, with their type in FieldType.
        const auto item = [](const char* AField, const char* AValue, const char* AType, const char* ARelation) {
            return QStringLiteral(R"({"Field":"%1","Value":"%2","FieldType":"%3","Relation":"%4"})")
                .arg(QLatin1String(AField), QString::fromUtf8(AValue), QLatin1String(AType), QLatin1String(ARelation))
                .toUtf8();
        };
        // Wraps criteria in a group. Despite its name it also builds "either" groups, when ALogic
        // is "IsOr". AConditions has to be the text of a JSON array of further groups, which is
        // how the nested row puts one group inside another.
        const auto all = [](const QList<QByteArray>& AItems, const QByteArray& AConditions = "[]",
                            const char* ALogic = "IsAnd") {
            return "{\"Logic\":\"" + QByteArray(ALogic) + "\",\"Items\":[" + AItems.join(',')
                   + "],\"Conditions\":" + AConditions + "}";
        };
        const QString timesheets = QStringLiteral("/management/timesheet");
        const QString production = QStringLiteral("/management/production");
        const QString orders = QStringLiteral("/productionorders");
        const QByteArray none;
        QTest::newRow("timesheets: the window's period")
            << timesheets
            << all({item("TimesheetStartDateTime", "2025-04-02T00:00:00.000Z", "ftDateTime", "GreatherThanOrEqual"),
                    item("TimesheetFinishDateTime", "2025-04-04T23:59:59.999Z", "ftDateTime", "LessThanOrEqual")})
            << none << none;
        // The limit equals the server's clock, and a running timesheet counts as finishing exactly
        // then, so it matches only because the relation includes equality.
        QTest::newRow("timesheets: running ones finish now")
            << timesheets
            << all({item("TimesheetFinishDateTime", "2025-04-04T10:00:00.000Z", "ftDateTime", "GreatherThanOrEqual")})
            << none << none;
        // A running timesheet takes the clock as its finish before the criteria are tested, so
        // having no finish must not make it match.
        QTest::newRow("timesheets: no finish is never null")
            << timesheets << all({item("TimesheetFinishDateTime", "(variant)", "ftString", "IsNull")}) << none << none;
        // JobTypeId and ProdOrdId are not among the members the timesheets are seeded with, so the
        // route has to look them up from related records before it can test them.
        QTest::newRow("timesheets: the filters' ids")
            << timesheets
            << all({item("EmployeeId", "3", "ftInteger", "Equal"), item("JobResourceId", "1", "ftInteger", "Equal"),
                    item("JobTypeId", "1", "ftInteger", "Equal"), item("ProdOrdId", "103", "ftInteger", "Equal")})
            << none << none;
        QTest::newRow("timesheets: a downtime reason")
            << timesheets << all({item("JobDowntimeId", "2", "ftInteger", "Equal")}) << none << none;
        QTest::newRow("timesheets: a reason that is not stored reads 0")
            << timesheets << all({item("JobDowntimeId", "0", "ftInteger", "Equal")}) << none << none;
        QTest::newRow("timesheets: looked-up texts, any case")
            << timesheets
            << all({item("employeefirstname", "a", "ftString", "Contains"),
                    item(" JOBRESOURCENAME ", "0", "ftString", "Contains")})
            << none << none;
        // Timesheet 50 is stored with operation 999999, which does not exist; the criterion asks
        // for 0 instead.
        QTest::newRow("timesheets: an operation that is not stored")
            << timesheets << all({item("ProdOrdItemOperationId", "0", "ftInteger", "Equal")}) << none << none;
        QTest::newRow("timesheets: either of two")
            << timesheets
            << all({item("EmployeeId", "6", "ftInteger", "Equal"),
                    item("ProdOrdItemOperationFinished", "True", "ftBoolean", "Equal")},
                   "[]", "IsOr")
            << none << none;
        // The kind must differ from Downtime and, in addition, the item code must be 1 or the
        // quantity above 50. A production timesheet with code 2 passes with a quantity of 60 but
        // not with 50, as the relation is strict.
        QTest::newRow("timesheets: nested")
            << timesheets
            << all({item("TimesheetKind", "Downtime", "ftString", "Different")},
                   "["
                       + all({item("ProdOrdItemCode", "1", "ftInteger", "Equal"),
                              item("ProdOrdQuantity", "50", "ftInteger", "GreatherThan")},
                             "[]", "IsOr")
                       + "]")
            << none << none;
        QTest::newRow("timesheets: a member no row has")
            << timesheets << all({item("Nothing", "(variant)", "ftString", "IsNull")}) << none << none;
        // TimesheetId settles ties. At least two timesheets are running, one productive and one
        // downtime, and both finish at the clock's time, so sorting by finish alone would leave
        // their order open. Offset 2 with Limit 3 asks for the third to the fifth row.
        QTest::newRow("timesheets: sorted by finish, a page")
            << timesheets << none
            << QByteArray(R"({"Items":[{"Field":"TimesheetFinishDateTime","Order":"Desc"},)"
                          R"({"Field":"TimesheetId","Order":"Asc"}]})")
            << QByteArray(R"({"Limit":3,"Offset":2})");
        QTest::newRow("production: the window's default")
            << production << all({item("ProdOrdStatus", "Approved", "ftString", "Equal")})
            << QByteArray(R"({"Items":[{"Field":"ProdOrdId","Order":"Asc"}]})") << none;
        // The criterion says ProdOrdTitle, but the rows spell this member ProdOrdTilte; the test
        // bridges the two when it prepares its rows.
        QTest::newRow("production: title, partner and number")
            << production
            << all({item("ProdOrdTitle", "SU", "ftString", "Contains"),
                    item("PartnerName", "campinas", "ftString", "Contains"),
                    item("ProdOrdId", "102", "ftInteger", "Equal")})
            << none << none;
        QTest::newRow("production: a figure of the item")
            << production << all({item("RealizedRegisteredTimeInSeconds", "0", "ftInteger", "GreatherThan")}) << none
            << none;
        // Joins a member of the order with one of its item by "or", so a row cannot be dropped on
        // the order's status alone: an order that is not a draft still counts if its item is
        // finished.
        QTest::newRow("production: an order's member or a figure")
            << production
            << all({item("ProdOrdStatus", "Draft", "ftString", "Equal"),
                    item("ProdOrdItemIsFinished", "True", "ftBoolean", "Equal")},
                   "[]", "IsOr")
            << QByteArray(R"({"Items":[{"Field":"ExpectedCost","Order":"Desc"}]})")
            << QByteArray(R"({"Limit":2,"Offset":1})");
        QTest::newRow("orders: the search's status")
            << orders << all({item("Status", "Approved", "ftString", "Equal")})
            << QByteArray(R"({"Items":[{"Field":"Id","Order":"Desc"}]})") << none;
        QTest::newRow("orders: title and partner, any case")
            << orders
            << all({item("title", "a", "ftString", "Contains"),
                    item("PARTNERNAME", "Horizonte", "ftString", "Contains")})
            << none << none;
        // The expected answer comes from rows that lack ApprovalCost, so the route must treat it
        // as absent too, even if the stored order has a value.
        QTest::newRow("orders: a member the row leaves out")
            << orders << all({item("ApprovalCost", "0", "ftFloat", "GreatherThanOrEqual")}) << none << none;
        QTest::newRow("orders: an empty completion")
            << orders << all({item("CompletionDate", "(variant)", "ftString", "IsNull")}) << none << none;
    }

    // Asks the route twice, once with the criteria and once without, then applies TTestQuery to
    // the full list and expects the same rows in the same order.
    void filteredRoutesAnswerTheRowsOfTheWholeList()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, condition);
        QFETCH(QByteArray, sort);
        QFETCH(QByteArray, pagination);
        const auto object = [](const QByteArray& AJson) { return QJsonDocument::fromJson(AJson).object(); };
        // Puts a criterion in the form FromParams reads. Empty text stays empty and is not encoded
        // as an empty object, so it counts as not given.
        const auto param = [&](const QByteArray& AJson) {
            return AJson.isEmpty() ? QByteArray() : TTestServerWire::EncodeParam(object(AJson));
        };

        const QJsonArray answer =
            Get(route
                + QString::fromLatin1(WireQuery(
                    {{"condition", object(condition)}, {"pagination", object(pagination)}, {"sort", object(sort)}})));
        const QJsonArray whole = Get(route);
        // Leaves the filters and pages something to drop, and stops here if the full list came
        // back empty, since two empty answers would otherwise agree.
        QVERIFY(whole.size() > 3);
        QList<QJsonObject> rows;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            QJsonObject row = whole.at(i).toObject();
            // Gives a running timesheet its finish in the copy only. The text is empty for a
            // missing, null or blank member alike. The answer itself still shows the timesheet
            // without a finish, so whole must stay untouched.
            if (row.contains("TimesheetId") && row.value("TimesheetFinishDateTime").toString().isEmpty())
                row.insert("TimesheetFinishDateTime", "2025-04-04T10:00:00.000Z");
            if (row.contains("ProdOrdTilte"))
                row.insert("ProdOrdTitle", row.value("ProdOrdTilte"));
            // Remembers the row's place in whole, under a name that must not clash with a member
            // of the route. If Apply leaves the rows marked 4 and 1, in that order, expected
            // becomes whole[4], whole[1], without the changes made above for the criteria.
            row.insert("#whole", i);
            rows.append(row);
        }
        QJsonArray expected;
        for (const QJsonObject& row :
             TTestQuery::FromParams(param(condition), param(pagination), param(sort), {}).Apply(rows))
            expected.append(whole.at(row.value("#whole").toInt()));
        QCOMPARE(answer, expected);
    }
    // names and values belong together by position, so both lists need the same length; omitted
    // holds names that must not be written.
    void rowsAreWrittenAsTheJsonWriterWritesThem_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QJsonArray>("values");
        QTest::addColumn<QStringList>("omitted");
        // Half of a surrogate pair at each end, with the "x" keeping them from forming a pair, so
        // neither is valid UTF-16 by itself.
        const QString lone = QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00);
        QTest::newRow("texts that need escapes")
            << QStringList{"Plain", "Quote", "Controls", "Accents", "Lone", "Empty"}
            << QJsonArray{"Ordem 42",
                          "a\"b\\c/d",
                          QStringLiteral("\n\t\r\b\f") + QChar(1) + QChar(0x1f) + QChar(0x7f),
                          QStringLiteral(u"ação ✓ 😀"),
                          lone,
                          ""}
            << QStringList{};
        // Big is 2^53 + 1, which a double cannot hold, so it has to be written as an integer; Huge
        // is beyond the 64-bit integers and has to go as a double. JSON has no number for NaN, so
        // the expected text is whatever QJsonDocument writes for it.
        QTest::newRow("whole and fractional numbers")
            << QStringList{"Zero", "Negative", "Big", "Huge", "Tenth", "Third", "Tiny", "Cost", "Half", "NotANumber"}
            << QJsonArray{0, -5, qint64(9007199254740993), 1e20, 0.1, 1.0 / 3, 1e-7, 123456.789, -2.5, std::nan("")}
            << QStringList{};
        // QJsonObject keeps its names sorted by character code, so the expected order is A, Z9, _,
        // a, ação, b, though the writer is given them in another order.
        QTest::newRow("names in their own order, one left out")
            << QStringList{"b", "A", "a", "_", "Z9", "Omitted", "ação"}
            << QJsonArray{true, false, QJsonValue(QJsonValue::Null), 1, "x", "left out", 2.25}
            << QStringList{"Omitted"};
    }

    void rowsAreWrittenAsTheJsonWriterWritesThem()
    {
        QFETCH(QStringList, names);
        QFETCH(QJsonArray, values);
        QFETCH(QStringList, omitted);
        QJsonObject row;
        QList<QJsonValue> list;
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The list keeps the omitted values too: the writer receives one value for each name
            // and must skip by position. Only the object used for comparison leaves them out.
            list.append(values.at(i));
            if (!omitted.contains(names.at(i)))
                row.insert(names.at(i), values.at(i));
        }
        TTestRowWriter writer(names, omitted);
        QByteArray written = "[";
        writer.Append(written, list);
        // The second row shows that Append puts the comma between rows itself, as the test adds
        // none, and that the writer can be used again.
        writer.Append(written, list);
        written += ']';
        // Compares bytes rather than parsed JSON, so name order, escapes and number formats all
        // have to agree.
        QCOMPARE(written, QJsonDocument(QJsonArray{row, row}).toJson(QJsonDocument::Compact));
    }

    // A long list is gone through by several threads, each a part of it: the parts join into one answer, in
    // order, whatever the number of threads.
    void longListsJoinTheirParts()
    {
        // A separate server keeps these 5000 timesheets out of the lists and counts that the other
        // cases read from the shared one.
        TTestServer server;
        QVERIFY(server.Start());
        server.Server().AddUser("demo", "gerente", "gerente123");
        constexpr int Count = 5000;
        for (int id = 1; id <= Count; ++id)
            server.Seed("demo", "TTimesheet",
                        QJsonObject{{"Id", id},
                                    {"Kind", "Production"},
                                    {"StartDateTime", "2025-04-01T07:00:00.000Z"},
                                    {"FinishDateTime", "2025-04-01T08:00:00.000Z"}});
        // Calls HttpRequest directly because Call is tied to FServer and its token.
        const THttpResult result =
            HttpRequest("GET", server.Url("demo", "/management/timesheet"), {},
                        {"Authorization: Bearer " + server.IssueToken("demo", "gerente").toUtf8()});
        QCOMPARE(result.Status, 200L);
        const QJsonArray rows = result.Array();
        QCOMPARE(rows.size(), Count);
        // The timesheets differ only in Id, seeded from 1 upwards, so position 0 must hold 1 and
        // position 4999 must hold 5000. A part that is lost, repeated or joined out of turn shows
        // at the first wrong position.
        for (int at = 0; at < Count; ++at)
            QCOMPARE(rows.at(at).toObject().value("TimesheetId").toInt(), at + 1);
    }
};

// Runs the cases under a QCoreApplication, so no display is needed. The moc file has to be
// included after the class, because the class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTestServerDomain)
#include "tst_testserver_domain.moc"

// The test server, over HTTP as a client reaches it: query decoding, tenancy, tokens, change sets, error
// bodies, scripted faults and bad input.
#include "TestHttp.h"
#include "TestServer.Wire.h"
#include "TestSupport.TestServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// How long a wait for a state gives it: far above what a loaded machine (two busy cores, sanitizers)
// takes; a wait ends as soon as its state is there.
constexpr int WaitMs = 60000;

using namespace Qt::StringLiterals;
namespace {

using TParams = QList<QPair<QByteArray, QJsonObject>>;

// One criterion of a condition. The value is text for every field type, so the number 7 goes as
// "7" with "ftInteger"; badInput shows that a JSON number in its place is refused with 400.
QJsonObject Item(const QString& AField, const QString& AValue, const QString& AType, const QString& ARelation)
{
    return {{"Field", AField}, {"Value", AValue}, {"FieldType", AType}, {"Relation", ARelation}};
}

// AConditions takes further groups built by this same function, which is how the nested conditions
// below are made. Leaving it out still writes an empty "Conditions" list.
QJsonObject Cond(const QString& ALogic, const QJsonArray& AItems, const QJsonArray& AConditions = {})
{
    return {{"Logic", ALogic}, {"Items", AItems}, {"Conditions", AConditions}};
}

// The order of the items is their precedence: the first decides, and the later ones order the
// records that are equal in it.
QJsonObject Sort(const QJsonArray& AItems) { return {{"Items", AItems}}; }

QJsonObject SortItem(const QString& AField, const QString& AOrder) { return {{"Field", AField}, {"Order", AOrder}}; }

// AOffset records are skipped before ALimit are taken: Page(2, 1) over the ids 1, 2, 3, 4 gives 2
// and 3.
QJsonObject Page(int ALimit, int AOffset) { return {{"Limit", ALimit}, {"Offset", AOffset}}; }

// Both keys are written even when false. A test of a missing key or of missing options has to
// build its own object, as loadOptions_data does.
QJsonObject Options(bool ABlobs, bool ADetails) { return {{"LoadBlobs", ABlobs}, {"LoadDetails", ADetails}}; }

// Gives the whole header line, ready for the header list of HttpRequest, and expects the bare
// token as the login answer carries it.
QByteArray Bearer(const QString& AToken) { return "Authorization: Bearer " + AToken.toUtf8(); }

// The password travels as the Base64 of its UTF-8 bytes. An empty one is therefore well formed and
// is refused as a wrong login (401), not as a bad body (400).
QByteArray Credentials(const QString& ATenant, const QString& ALogin, const QString& APassword)
{
    return TTestServerWire::Compact({{"TenantId", ATenant},
                                     {"EmailOrUsername", ALogin},
                                     {"RawPassword", QString::fromLatin1(APassword.toUtf8().toBase64())}});
}

// Keeps the order of the answer, so a comparison with a list of ids checks the sorting as well as
// the selection. A record without a numeric Id shows up as 0.
QList<int> IdsOf(const QJsonArray& ARecords)
{
    QList<int> ids;
    for (const QJsonValue& record : ARecords)
        ids.append(record.toObject().value("Id").toInt());
    return ids;
}

// The error body of the server, checked whole.
void VerifyRestMessage(const THttpResult& AResult, int AStatus, const QString& AMethod, const QString& AResource)
{
    // A failed check returns from this helper alone. The calling test is marked as failed but runs
    // on, so what follows a call must not depend on these checks having passed.
    QCOMPARE(AResult.Status, long(AStatus));
    // Compared by its beginning, since a charset may follow the media type.
    QVERIFY2(AResult.Headers.value("content-type").startsWith("application/json"), AResult.Body.constData());
    const QJsonObject body = AResult.Object();
    QCOMPARE(body.value("HttpStatus").toInt(), AStatus);
    QCOMPARE(body.value("HttpMethod").toString(), AMethod);
    // The resource is the path without its query string, so callers whose path carries a query cut
    // it off first.
    QCOMPARE(body.value("HttpResource").toString(), AResource);
    QVERIFY(!body.value("ErrorClass").toString().isEmpty());
    QVERIFY(!body.value("ErrorDetails").toString().isEmpty());
    QVERIFY(!body.value("HttpRequestId").toString().isEmpty());
    QVERIFY(body.value("Messages").isObject());
    // Text that is not an ISO date-time parses to an invalid QDateTime, so this checks both that
    // the member is there and that it has the right form.
    QVERIFY(QDateTime::fromString(body.value("Timestamp").toString(), Qt::ISODateWithMs).isValid());
}

} // namespace

// Qt Test calls init and cleanup around every data row, not just around every test function. Each
// row therefore has a server of its own, with one user and no records, and can count on ids that
// start at 1. A function ending in _data fills the rows for the test of the same name. Get and
// Send speak as "ana" of "acme"; tests that need another tenant, token or timeout call HttpRequest
// themselves.
class TestTestServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TTestServer> FServer;
    // Read by Get and Send at each call, so assigning a new token changes what the later calls
    // send.
    QString FToken; // user "ana" of tenant "acme"

    // AQuery brings its own "?", as WireQuery returns it, and may be empty. It is percent-encoded
    // ASCII by then, so Latin-1 converts it without loss.
    THttpResult Get(const QString& APath, const QByteArray& AQuery = {})
    {
        return HttpRequest("GET", FServer->Url("acme", APath) + QString::fromLatin1(AQuery), {}, {Bearer(FToken)});
    }
    // Passing {} as the body sends none, as the DELETE calls do, while "" sends an empty JSON
    // body.
    THttpResult Send(const QByteArray& AMethod, const QString& APath, const QByteArray& ABody)
    {
        return HttpRequest(AMethod, FServer->Url("acme", APath), ABody, {Bearer(FToken)});
    }

private slots:
    void init()
    {
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->AddUser("acme", "ana", "s3cret", "ana@acme.example", {{"FirstName", "Ana"}, {"LastName", "Silva"}});
        // The token is issued without a request to the login route. Tests that count the recorded
        // requests, such as requestLog with its two, rely on the log being empty here.
        FToken = FServer->IssueToken("acme", "ana");
    }
    void cleanup() { FServer.reset(); }

    void healthcheckNeedsNoTenantNorToken()
    {
        const THttpResult result = HttpRequest("GET", FServer->ServerUrl() + "/healthcheck");
        // The transport code comes first, so that a failed connection is reported as a curl error
        // and not as a puzzling status of 0.
        QCOMPARE(result.Code, CURLE_OK);
        QCOMPARE(result.Status, 200L);
        const QJsonObject health = result.Object();
        QCOMPARE(health.value("ProductName").toString(), QString("Vorlan"));
        // The texts themselves are left open; a missing key gives an undefined value, which is no
        // string and fails with the key's name.
        for (const char* key : {"LegalCopyright", "Homepage", "Version", "Comments", "OnlineTimespan"})
            QVERIFY2(health.value(QLatin1String(key)).isString(), key);
    }

    // The rows draw the line between 400, a body that cannot be read, and 401, a readable body
    // that opens no account. The tenant may come from the host, from the body or from both, but
    // two different ones are refused.
    void login_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("user name") << "acme" << Credentials("acme", "ana", "s3cret") << 200;
        // Tenant and e-mail are matched without regard to case. The password is not, as the row
        // with "S3cret" shows.
        QTest::newRow("e-mail, other case") << "acme" << Credentials("ACME", "ANA@acme.example", "s3cret") << 200;
        QTest::newRow("empty tenant in body") << "acme" << Credentials("", "ana", "s3cret") << 200;
        QTest::newRow("tenant only in body") << "" << Credentials("acme", "ana", "s3cret") << 200;
        QTest::newRow("wrong password") << "acme" << Credentials("acme", "ana", "S3cret") << 401;
        QTest::newRow("empty password") << "acme" << Credentials("acme", "ana", "") << 401;
        QTest::newRow("unknown user") << "acme" << Credentials("acme", "bob", "s3cret") << 401;
        // The user "ana" was added to "acme" alone, so the same login and password open nothing in
        // "globex".
        QTest::newRow("user of another tenant") << "globex" << Credentials("globex", "ana", "s3cret") << 401;
        QTest::newRow("body names another tenant") << "acme" << Credentials("globex", "ana", "s3cret") << 401;
        // The "!" is outside the Base64 alphabet, so decoding fails before any password is
        // compared.
        QTest::newRow("password not Base64")
            << "acme" << QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"s3cret!"})") << 400;
        QTest::newRow("password as number")
            << "acme" << QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":5})") << 400;
        QTest::newRow("malformed JSON") << "acme" << QByteArray(R"({"TenantId":"acme",)") << 400;
        QTest::newRow("JSON array") << "acme" << QByteArray("[]") << 400;
        // The literal "" is empty but not null, so a POST with an empty body goes out and meets
        // the parser.
        QTest::newRow("no body") << "acme" << QByteArray("") << 400;
    }
    void login()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const THttpResult result = HttpRequest("POST", FServer->Url(host, "/auth/login"), body);
        QCOMPARE(result.Code, CURLE_OK);
        QCOMPARE(result.Status, long(status));
        // CollectHeader stores header names in lower case, hence the spelling here. A missing
        // header gives an empty array, which is what the refused logins are checked for.
        const QByteArray token = result.Headers.value("authorization");
        if (status != 200) {
            QVERIFY(token.isEmpty());
            VerifyRestMessage(result, status, "POST", "/auth/login");
            if (status == 401)
                QCOMPARE(result.Object().value("ErrorClass").toString(), QString("EBusinessException"));
            return;
        }
        // The header holds the token itself; it opens the tenant's routes as a bearer token.
        QVERIFY(!token.isEmpty());
        QVERIFY(!token.startsWith("Bearer"));
        // The profile is asked of "acme" whatever the row's host was, because every accepted row
        // logs in a user of that tenant, the one without a tenant in its host too.
        const THttpResult profile =
            HttpRequest("GET", FServer->Url("acme", "/users/me/profile"), {}, {Bearer(QString::fromLatin1(token))});
        QCOMPARE(profile.Status, 200L);
        QCOMPARE(profile.Object().value("Username").toString(), QString("ana"));
    }

    void recoverAndLogout()
    {
        const THttpResult recover = HttpRequest(
            "POST", FServer->Url("acme", "/auth/recover?TenantId=acme&EmailOrUsername=ana%40acme.example"), "");
        QCOMPARE(recover.Status, 200L);
        // The query holds "%40" and the recorded value "@": QueryValue returns the decoded text.
        QCOMPARE(FServer->LastRequest().QueryValue("EmailOrUsername"), QByteArray("ana@acme.example"));
        const THttpResult unknown =
            HttpRequest("POST", FServer->Url("acme", "/auth/recover?TenantId=acme&EmailOrUsername=nobody"), "");
        QCOMPARE(unknown.Status, 200L); // tells nothing about which logins exist
        // Leaving the login out is a malformed request and gets 400, unlike an unknown login,
        // which is answered like a known one.
        QCOMPARE(HttpRequest("POST", FServer->Url("acme", "/auth/recover?TenantId=acme"), "").Status, 400L);

        QCOMPARE(HttpRequest("POST", FServer->Url("acme", "/auth/logout"), "", {Bearer(FToken)}).Status, 200L);
        // The same token that opened the logout route is refused afterwards, so logging out ends
        // the session on the server.
        QCOMPARE(Get("/users/me/profile").Status, 401L);
    }

    // Qt Test fills the rows before init runs, when no token exists yet. The words "valid" and
    // "raw" are therefore marks that tokenChecks replaces with real headers.
    void tokenChecks_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::newRow("valid") << "acme" << QByteArray("valid") << 200;
        QTest::newRow("tenant label in other case") << "ACME" << QByteArray("valid") << 200;
        QTest::newRow("no header") << "acme" << QByteArray() << 401;
        QTest::newRow("unknown token") << "acme" << QByteArray("Authorization: Bearer 0123456789abcdef") << 401;
        QTest::newRow("not a bearer token") << "acme" << QByteArray("Authorization: Basic YW5hOnMzY3JldA==") << 401;
        QTest::newRow("bare token") << "acme" << QByteArray("raw") << 401;
        QTest::newRow("token of another tenant") << "globex" << QByteArray("valid") << 401;
        // A correct token does not make up for a host that names no tenant: the tenant of these
        // routes is not taken from the token.
        QTest::newRow("host without tenant") << "" << QByteArray("valid") << 401;
    }
    void tokenChecks()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        // Gives "globex" a user of its own, so that the row with a foreign token runs against a
        // tenant that has accounts.
        FServer->AddUser("globex", "gus", "pw");
        if (header == "valid")
            header = Bearer(FToken);
        else if (header == "raw")
            header = "Authorization: " + FToken.toUtf8();
        QList<QByteArray> headers;
        // For the row without a header the list stays empty and no Authorization line is sent.
        if (!header.isEmpty())
            headers.append(header);
        // Four routes of different kinds, so that a check made in one handler but forgotten in
        // another shows up.
        for (const QString& path : {u"/dtos/tpartnerdto"_s, u"/users/me/profile"_s, u"/releases"_s, u"/employees/me"_s})
        {
            const THttpResult result = HttpRequest("GET", FServer->Url(host, path), {}, headers);
            if (status == 200) {
                // The user has no employee record, so a 404 from "/employees/me" also proves that
                // the token was accepted: a refused one would have given 401.
                QVERIFY2(result.Status == 200 || (path == "/employees/me" && result.Status == 404), qPrintable(path));
            } else {
                VerifyRestMessage(result, 401, "GET", path);
            }
        }
    }

    // Forgetting the sessions (as a restart does) makes every token issued so far unknown; a new login works.
    void forgottenSessions()
    {
        // Shows that the token worked before the sessions were dropped; without it the 401 below
        // could have another cause.
        QCOMPARE(Get("/dtos/tpartnerdto").Status, 200L);
        FServer->ForgetSessions();
        const THttpResult refused = Get("/dtos/tpartnerdto");
        VerifyRestMessage(refused, 401, "GET", "/dtos/tpartnerdto");
        QCOMPARE(refused.Object().value("ErrorDetails").toString(), QString("Invalid or expired token"));
        const THttpResult login =
            HttpRequest("POST", FServer->Url("acme", "/auth/login"), Credentials("acme", "ana", "s3cret"));
        QCOMPARE(login.Status, 200L);
        // Replacing the member is enough to log in again, since Get builds its header from it at
        // each call.
        FToken = QString::fromUtf8(login.Headers.value("authorization"));
        QCOMPARE(Get("/dtos/tpartnerdto").Status, 200L);
    }

    void tenantsAreSeparate()
    {
        FServer->AddUser("globex", "gus", "pw");
        const QString globexToken = FServer->IssueToken("globex", "gus");
        // Both tenants get the slug "a1" on purpose. A store that told records apart by slug alone
        // would refuse the second one or later delete the wrong one.
        FServer->Seed("acme", "TPartnerDto", QJsonObject{{"Name", "Acme customer"}, {"Slug", "a1"}});
        FServer->Seed("globex", "TPartnerDto", QJsonObject{{"Name", "Globex supplier"}, {"Slug", "a1"}});

        const QJsonArray acme = Get("/dtos/tpartnerdto").Array();
        QCOMPARE(acme.size(), 1);
        QCOMPARE(acme.at(0).toObject().value("Name").toString(), QString("Acme customer"));
        const THttpResult globex =
            HttpRequest("GET", FServer->Url("globex", "/dtos/tpartnerdto"), {}, {Bearer(globexToken)});
        QCOMPARE(globex.Array().size(), 1);
        QCOMPARE(globex.Array().at(0).toObject().value("Name").toString(), QString("Globex supplier"));

        // Writes reach only the tenant of the host; the same slug lives in both.
        QCOMPARE(Send("DELETE", "/dtos/tpartnerdto/a1", {}).Status, 204L);
        QCOMPARE(FServer->Records("acme", "TPartnerDto").size(), 0);
        QCOMPARE(FServer->Records("globex", "TPartnerDto").size(), 1);
        // The request path names no tenant; the recorded one comes from the host.
        QCOMPARE(FServer->LastRequest().Tenant, QString("acme"));
    }

    // The expected ids refer to the four records seeded by queryDecoding, numbered 1 to 4 in their
    // order there. Their names are Alpha, Beta, Gamma and alphabet, their quantities 5, 7, 12 and
    // 7. Changing a record there can change the result of many rows here.
    void queryDecoding_data()
    {
        QTest::addColumn<QJsonObject>("condition");
        QTest::addColumn<QJsonObject>("sort");
        QTest::addColumn<QJsonObject>("pagination");
        QTest::addColumn<QList<int>>("ids");

        // WireQuery leaves out empty objects, so "none" means that the parameter is not sent at
        // all.
        const QJsonObject none;
        // For rows about the condition alone. No sort is sent and the server then answers in Id
        // order, which is why these id lists ascend.
        const auto row = [&](const char* AName, const QJsonObject& ACondition, const QList<int>& AIds) {
            QTest::newRow(AName) << ACondition << none << none << AIds;
        };
        const auto one = [](const QString& AField, const QString& AValue, const QString& AType, const QString& ARel) {
            return Cond("IsAnd", {Item(AField, AValue, AType, ARel)});
        };
        row("no condition", none, {1, 2, 3, 4});
        row("text equal, any case", one("Name", "ALPHA", "ftString", "Equal"), {1});
        row("text different", one("Name", "Alpha", "ftString", "Different"), {2, 3, 4});
        // The comparison ignores case: by character code the lower-case "alphabet" would come
        // after "B" and be lost. "Beta" is longer than "B" and therefore not less.
        row("text less than", one("Name", "B", "ftString", "LessThan"), {1, 4});
        row("starts with", one("Name", "alp", "ftString", "StartsWith"), {1, 4});
        row("ends with", one("Name", "MA", "ftString", "EndsWith"), {3});
        row("contains", one("Name", "ph", "ftString", "Contains"), {1, 4});
        // Record 2 holds an empty note and record 3 has no such member; both count as null. The
        // value text plays no part in this relation.
        row("is null: empty or missing", one("Note", "(variant)", "ftString", "IsNull"), {2, 3});
        row("is not null", one("Note", "(variant)", "ftString", "IsNotNull"), {1, 4});
        row("integer equal", one("Qty", "7", "ftInteger", "Equal"), {2, 4});
        row("integer less than", one("Qty", "7", "ftInteger", "LessThan"), {1});
        row("integer less or equal", one("Qty", "7", "ftInteger", "LessThanOrEqual"), {1, 2, 4});
        row("integer greater than", one("Qty", "7", "ftInteger", "GreatherThan"), {3});
        row("integer greater or equal", one("Qty", "7", "ftInteger", "GreatherThanOrEqual"), {2, 3, 4});
        // The decimal separator may be a comma or a point: "10,5" finds the stored 10.5 of records
        // 1 and 4, and the next row finds 2.25.
        row("float with comma", one("Price", "10,5", "ftFloat", "Equal"), {1, 4});
        row("float with point", one("Price", "2.25", "ftFloat", "Equal"), {2});
        row("float comma, less than", one("Price", "10,5", "ftFloat", "LessThan"), {2, 3});
        // The 15 digits must read back to the very number that was stored; a rounding on the way
        // would make the equality fail.
        row("float 15 digits", one("Price", "0,333333333333333", "ftFloat", "Equal"), {3});
        row("float different", one("Price", "10,5", "ftFloat", "Different"), {2, 3});
        // Record 1 is at .011 seconds. The next row starts at .012 and must leave it out, so
        // milliseconds may not be cut off.
        row("date-time equal to the millisecond", one("When", "2024-03-05T08:09:10.011Z", "ftDateTime", "Equal"), {1});
        row("date-time greater or equal", one("When", "2024-03-05T08:09:10.012Z", "ftDateTime", "GreatherThanOrEqual"),
            {2});
        // Record 4 has an empty date-time. It must not be taken as a very early one, or it would
        // appear here beside record 3.
        row("date-time less than", one("When", "2024-03-05T00:00:00.000Z", "ftDateTime", "LessThan"), {3});
        row("zero date-time is null", one("When", "(variant)", "ftString", "IsNull"), {4});
        row("boolean true", one("Flag", "True", "ftBoolean", "Equal"), {1, 3});
        row("boolean false", one("Flag", "False", "ftBoolean", "Equal"), {2, 4});
        // Record 4 is the one record with an "Inactive" member. For the other three the missing
        // flag counts as false.
        row("inactive left out", one("Inactive", "False", "ftBoolean", "Equal"), {1, 2, 3});
        row("inactive only", one("Inactive", "True", "ftBoolean", "Equal"), {4});
        row("field name in other case", one("qty", "12", "ftInteger", "Equal"), {3});
        // A field that no record has is no error: the answer is 200 with an empty list.
        row("unknown field matches nothing", one("Nope", "1", "ftInteger", "Equal"), {});
        row("two criteria, and",
            Cond("IsAnd", {Item("Qty", "7", "ftInteger", "Equal"), Item("Flag", "False", "ftBoolean", "Equal")}),
            {2, 4});
        row("two criteria, or",
            Cond("IsOr", {Item("Name", "Beta", "ftString", "Equal"), Item("Qty", "12", "ftInteger", "Equal")}), {2, 3});
        // Quantity 7 keeps records 2 and 4, the group keeps 2 and 3, and both together leave 2.
        row("and with an or group",
            Cond("IsAnd", {Item("Qty", "7", "ftInteger", "Equal")},
                 {Cond("IsOr",
                       {Item("Name", "Beta", "ftString", "Equal"), Item("Name", "Gamma", "ftString", "Equal")})}),
            {2});
        // The group needs a true flag (1, 3) and a quantity above 6 (2, 3, 4), which leaves 3;
        // "Beta" adds 2.
        row("or with an and group",
            Cond("IsOr", {Item("Name", "Beta", "ftString", "Equal")},
                 {Cond("IsAnd",
                       {Item("Flag", "True", "ftBoolean", "Equal"), Item("Qty", "6", "ftInteger", "GreatherThan")})}),
            {2, 3});
        // From the inside out: a true flag and a date before 2024 leave record 3, quantity 5 adds
        // record 1, and the outer test for active records keeps both.
        row("three levels",
            Cond("IsAnd", {Item("Inactive", "False", "ftBoolean", "Equal")},
                 {Cond("IsOr", {Item("Qty", "5", "ftInteger", "Equal")},
                       {Cond("IsAnd", {Item("Flag", "True", "ftBoolean", "Equal"),
                                       Item("When", "2024-01-01T00:00:00.000Z", "ftDateTime", "LessThan")})})}),
            {1, 3});
        // An "or" without members would be false if taken literally, and the result would be
        // empty. It has to count as no restriction, leaving the true flags 1 and 3.
        row("empty group restricts nothing",
            Cond("IsAnd", {Item("Flag", "True", "ftBoolean", "Equal")}, {Cond("IsOr", {})}), {1, 3});
        // Four criteria make the Base64 text longer than one line of 76 characters, so the decoder
        // has to accept the line breaks. No record is called "Delta", and "alphabet" is not equal
        // to "Alpha".
        row("long condition with line breaks in Base64",
            Cond("IsOr", {Item("Name", "Alpha", "ftString", "Equal"), Item("Name", "Beta", "ftString", "Equal"),
                          Item("Name", "Gamma", "ftString", "Equal"), Item("Name", "Delta", "ftString", "Equal")}),
            {1, 2, 3});

        // Each turn wraps the condition in a group that has no items of its own, "or" and "and" in
        // turn. The empty item lists must not change the outcome, so the innermost criterion still
        // finds record 2.
        QJsonObject deep = Cond("IsAnd", {Item("Name", "Beta", "ftString", "Equal")});
        for (int i = 0; i < 60; ++i)
            deep = Cond(QLatin1String(i % 2 ? "IsAnd" : "IsOr"), {}, {deep});
        row("60 levels", deep, {2});

        // Quantity 12 comes first (3), then the two with 7 by name, "alphabet" before "Beta" (4,
        // 2), and 5 last (1).
        QTest::newRow("sort descending, then ascending")
            << none << Sort({SortItem("Qty", "Desc"), SortItem("Name", "Asc")}) << none << QList<int>{3, 4, 2, 1};
        // A case-sensitive sort would put "alphabet" after "Gamma" and give 1, 2, 3, 4.
        QTest::newRow("sort on text without case")
            << none << Sort({SortItem("Name", "Asc")}) << none << QList<int>{1, 4, 2, 3};
        QTest::newRow("sort with filter") << one("Inactive", "False", "ftBoolean", "Equal")
                                          << Sort({SortItem("Price", "Desc")}) << none << QList<int>{1, 2, 3};
        QTest::newRow("limit and offset") << none << none << Page(2, 1) << QList<int>{2, 3};
        // Reading past the last record gives an empty list and status 200, so a client can page
        // until nothing comes.
        QTest::newRow("offset past the end") << none << none << Page(2, 10) << QList<int>{};
        // Sorting happens before the page is cut: with the highest Id first, one record is record
        // 4. The other order would give record 1.
        QTest::newRow("limit only") << none << Sort({SortItem("Id", "Desc")}) << Page(1, 0) << QList<int>{4};
    }
    void queryDecoding()
    {
        QFETCH(QJsonObject, condition);
        QFETCH(QJsonObject, sort);
        QFETCH(QJsonObject, pagination);
        QFETCH(QList<int>, ids);
        // The order matters, since the records get the ids 1 to 4 from it. The gaps are
        // deliberate: an empty and a missing note, an empty date-time, and a single record with
        // "Inactive".
        const QList<QJsonObject> records = {
            {{"Name", "Alpha"},
             {"Qty", 5},
             {"Price", 10.5},
             {"When", "2024-03-05T08:09:10.011Z"},
             {"Flag", true},
             {"Note", "x"}},
            {{"Name", "Beta"},
             {"Qty", 7},
             {"Price", 2.25},
             {"When", "2024-03-06T00:00:00.000Z"},
             {"Flag", false},
             {"Note", ""}},
            {{"Name", "Gamma"},
             {"Qty", 12},
             {"Price", 0.333333333333333},
             {"When", "2023-12-31T23:59:59.999Z"},
             {"Flag", true}},
            {{"Name", "alphabet"},
             {"Qty", 7},
             {"Price", 10.5},
             {"When", ""},
             {"Flag", false},
             {"Note", "n"},
             {"Inactive", true}},
        };
        for (const QJsonObject& record : records)
            FServer->Seed("acme", "TThingDto", record);

        // Two of the three objects are empty in most rows and are left out of the query string.
        const QByteArray query = WireQuery({{"condition", condition}, {"pagination", pagination}, {"sort", sort}});
        const THttpResult result = Get("/dtos/tthingdto", query);
        // On another status the server's error body is printed, which tells more than the number.
        QVERIFY2(result.Status == 200, result.Body.constData());
        QCOMPARE(IdsOf(result.Array()), ids);
        // The server read back exactly the wire objects that were sent.
        const TReceivedRequest received = FServer->LastRequest();
        // This holds for parameters that were not sent too: WireParam gives an empty object for
        // them, which equals the row's "none".
        QCOMPARE(received.WireParam("condition"), condition);
        QCOMPARE(received.WireParam("sort"), sort);
        QCOMPARE(received.WireParam("pagination"), pagination);
    }

    void queryFormIsTheClients()
    {
        // A value written by hand in the client's form: the JSON's Base64 with CR LF after 76 characters,
        // percent-encoded with upper-case digits, then encoded once more by the HTTP layer.
        FServer->Seed("acme", "TPartnerDto", QJsonObject{{"Name", "active"}});
        FServer->Seed("acme", "TPartnerDto", QJsonObject{{"Name", "inactive"}, {"Inactive", true}});
        // Fixed text, not the output of TTestServerWire. A mistake made alike in its encoder and
        // its decoder would go unnoticed in the other tests but not here.
        const QByteArray value = "eyJMb2dpYyI6IklzQW5kIiwiSXRlbXMiOlt7IkZpZWxkIjoiSW5hY3RpdmUiLCJWYWx1ZSI6IkZh%0D%0A"
                                 "bHNlIiwiRmllbGRUeXBlIjoiZnRCb29sZWFuIiwiUmVsYXRpb24iOiJFcXVhbCJ9XSwiQ29uZGl0%0D%0A"
                                 "aW9ucyI6W119";
        const THttpResult result = Get("/dtos/tpartnerdto", "?condition=" + HttpEscape(value));
        QCOMPARE(result.Status, 200L);
        QCOMPARE(IdsOf(result.Array()), QList<int>{1});
        // The escaping turns the "%" of "%0D%0A" into "%25". Finding "%250D%250A" shows that both
        // layers were sent and that RawQuery keeps the text undecoded.
        QVERIFY(FServer->LastRequest().RawQuery.contains("%250D%250A"));
    }

    void loadOptions_data()
    {
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<bool>("blobs");
        QTest::addColumn<bool>("details");
        // Sending no options is not the same as sending all flags false: pictures come along and
        // nested lists do not.
        QTest::newRow("no options: a new query's defaults") << QJsonObject() << true << false;
        QTest::newRow("blobs, no details (a new query)") << Options(true, false) << true << false;
        QTest::newRow("details, no blobs") << Options(false, true) << false << true;
        QTest::newRow("both") << Options(true, true) << true << true;
        // Once an options object is sent, the defaults for missing options no longer apply to its
        // keys. "LoadBlobs" is absent here, so the picture is left out.
        QTest::newRow("a key missing counts as false") << QJsonObject{{"LoadDetails", true}} << false << true;
    }
    void loadOptions()
    {
        QFETCH(QJsonObject, options);
        QFETCH(bool, blobs);
        QFETCH(bool, details);
        // The record has one member of each sort: plain text, a picture, and a list of nested rows
        // that the details option governs.
        FServer->Seed(
            "acme", "TJobResourceDto",
            QJsonObject{{"Name", "Torno"},
                        {"Picture", "iVBORw0KGgo="},
                        {"JobTypes", QJsonArray{QJsonObject{{"JobTypeId", 3}, {"JobTypeName", "Usinagem"}}}}});
        const THttpResult result = Get("/dtos/tjobresourcedto", WireQuery({{"options", options}}));
        QCOMPARE(result.Status, 200L);
        const QJsonObject record = result.Array().at(0).toObject();
        QCOMPARE(record.value("Name").toString(), QString("Torno"));
        // What the options leave out must be absent from the record, not present with a null or
        // empty value, so presence is compared and not content.
        QCOMPARE(record.contains("Picture"), blobs);
        QCOMPARE(record.contains("JobTypes"), details);
        // Single-record routes always answer the whole record.
        const QJsonObject first = Get("/dtos/tjobresourcedto/first").Object();
        QVERIFY(first.contains("Picture") && first.contains("JobTypes"));
    }

    // Partners are held as their text: a list is read from it member by member and written without the
    // nested lists, byte for byte as the records parsed, stripped and written again; text that the
    // member reader does not take (a key with an accent or an escape) goes the parsed way.
    void textRecordsListAsParsedOnes_data()
    {
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QJsonObject>("condition");
        QTest::addColumn<QList<int>>("kept"); // the places of the partners below that the condition keeps
        // Builds the condition from C strings. The value is read as UTF-8, because one of the rows
        // has an accented letter.
        const auto criterion = [](const char* AField, const char* AValue, const char* AType, const char* ARelation) {
            return QJsonObject{{"Logic", "IsAnd"},
                               {"Items", QJsonArray{QJsonObject{{"Field", AField},
                                                                {"Value", QString::fromUtf8(AValue)},
                                                                {"FieldType", AType},
                                                                {"Relation", ARelation}}}},
                               {"Conditions", QJsonArray()}};
        };
        // These are positions from 0 in the list of partners, unlike the ids from 1 that
        // queryDecoding uses.
        const QList<int> all{0, 1, 2, 3};
        QTest::newRow("all, without details") << Options(true, false) << QJsonObject() << all;
        QTest::newRow("all, with details") << Options(true, true) << QJsonObject() << all;
        QTest::newRow("all, without pictures") << Options(false, false) << QJsonObject() << all;
        // The field is asked for as "inactive" while the record's key is "Inactive". Partner 1 is
        // the one that is inactive; the others lack the member and count as active.
        QTest::newRow("a flag, any case")
            << Options(true, false) << criterion("inactive", "False", "ftBoolean", "Equal") << QList<int>{0, 2, 3};
        // The search text includes the quotation marks, which the JSON text of the record holds as
        // escapes. It matches when the value is unescaped before comparing, and without regard to
        // case, since the record has "Aço".
        QTest::newRow("an escaped text") << Options(true, false) << criterion("Name", "\"aço\"", "ftString", "Contains")
                                         << QList<int>{0};
        // Partner 0 has 1.5e-7 and partner 1 has -0.0, both below 0.001. Partner 2 is far above
        // with 1e300, and partner 3 has no credit, which does not count as zero.
        QTest::newRow("a number") << Options(true, false) << criterion("Credit", "0.001", "ftFloat", "LessThan")
                                  << QList<int>{0, 1};
        QTest::newRow("a member not held")
            << Options(true, false) << criterion("Nothing", "", "ftString", "IsNull") << all;
    }
    void textRecordsListAsParsedOnes()
    {
        QFETCH(QJsonObject, options);
        QFETCH(QJsonObject, condition);
        QFETCH(QList<int>, kept);
        // The street has a quotation mark and a backslash of its own, so the end of a nested list
        // cannot be found by looking for plain quotes.
        const QJsonArray addresses{QJsonObject{{"Street", "Rua \"B\"\\1"}, {"Number", 7}}};
        // Each partner covers ways in which copied text and rewritten JSON could differ: escapes,
        // exponents, negative zero, an integer beyond the exact range of a double (the literal
        // becomes 9007199254740992), empty containers, and a list that mixes an object with a
        // number. The last two have the keys that need the parsed way.
        const QList<QJsonObject> partners = {
            {{"Name", "Fundição \"Aço\" \\ Ltda\tSP\n"},
             {"Credit", 1.5e-7},
             {"Code", 9007199254740993.0},
             {"Tags", QJsonArray{"a", "b"}},
             {"Contact", QJsonObject{{"Phone", "19 3333"}, {"Logo", "iVBORw0KGgo="}}},
             {"Mixed", QJsonArray{QJsonObject{{"A", 1}}, 2}},
             {"Addresses", addresses},
             {"Emails", QJsonArray()},
             {"Logo", "iVBORw0KGgo="}},
            {{"Name", "Cobre"}, {"Inactive", true}, {"Credit", -0.0}, {"Addresses", addresses}},
            {{"Name", "Ágil"}, {"Ação", "key with an accent"}, {"Credit", 1e300}},
            {{"Name", "Élan"}, {"Na\"me", "key with an escape"}, {"Empty", QJsonObject()}},
        };
        for (const QJsonObject& partner : partners)
            FServer->Seed("acme", "TPartnerDto", partner);
        QList<QPair<QByteArray, QJsonObject>> query{{"options", options}};
        if (!condition.isEmpty())
            query.append({"condition", condition});
        const THttpResult result = Get("/dtos/tpartnerdto", WireQuery(query));
        QCOMPARE(result.Status, 200L);

        // What the parsed records give: the members the options leave out taken away, then written.
        const bool blobs = options.value("LoadBlobs").toBool();
        const bool details = options.value("LoadDetails").toBool();
        // A lambda cannot name itself, so it receives itself as the second argument in order to
        // descend into nested objects. The record is taken by value and the stored one stays as it
        // was.
        const auto strip = [&](QJsonObject ARecord, const auto& AStrip) -> QJsonObject {
            // keys() returns a list of its own, so members can be removed or replaced during the
            // loop.
            for (const QString& key : ARecord.keys()) {
                const QJsonValue value = ARecord.value(key);
                const QJsonArray items = value.toArray();
                // all_of is true for an empty list, so "Emails" counts as a nested list and is
                // left out without details. "Tags" holds texts and "Mixed" a number, so both stay.
                if (value.isArray() && std::all_of(items.begin(), items.end(), [](auto A) { return A.isObject(); })) {
                    if (!details)
                        ARecord.remove(key);
                } else if (!blobs && key == QLatin1String("Logo")) {
                    ARecord.remove(key);
                } else if (!blobs && value.isObject()) {
                    // Reaches the logo inside "Contact". Insert replaces the value under the same
                    // key, so the member keeps its place in the text.
                    ARecord.insert(key, AStrip(value.toObject(), AStrip));
                }
            }
            return ARecord;
        };
        // Seeding adds members such as the Id, so the expected text is built from the records read
        // back and not from the partners above.
        const QList<QJsonObject> stored = FServer->Records("acme", "TPartnerDto");
        QCOMPARE(stored.size(), partners.size());
        QList<QByteArray> expected;
        for (const int at : kept)
            expected.append(TTestServerWire::Compact(strip(stored.at(at), strip)));
        // Compares bytes and not parsed values: member order, number format and escapes have to
        // agree as well.
        QCOMPARE(result.Body, "[" + expected.join(',') + "]");
    }

    void changeSets()
    {
        // Insert: the record gets Id and Version 1; nested rows get ids and point at their master.
        const QJsonObject partner{
            {"Id", -1},
            {"Slug", "p1"},
            {"Version", 0},
            {"Inactive", false},
            {"Name", "Novo"},
            {"PartnerType", "Customer"},
            {"Addresses", QJsonArray{QJsonObject{{"Id", -2}, {"Slug", "ad1"}, {"Street", "Rua A"}, {"PartnerId", 0}}}},
            {"Emails", QJsonArray{}}};
        // The logs name each changed row by slug and class. The nested row's change is listed
        // before that of its master.
        const QJsonObject change{
            {"ChangeObj", partner},
            {"ChangeLogs",
             QJsonArray{QJsonObject{{"DtoSlug", "ad1"}, {"DtoClass", "TPartnerAddressDto"}, {"DtoChange", "Inserted"}},
                        QJsonObject{{"DtoSlug", "p1"}, {"DtoClass", "TPartnerDto"}, {"DtoChange", "Inserted"}}}}};
        const THttpResult inserted = Send("POST", "/dtos/tpartnerdto", TTestServerWire::Compact(change));
        QVERIFY2(inserted.Status == 201, inserted.Body.constData());
        const QJsonObject stored = inserted.Object();
        QCOMPARE(stored.value("Id").toInt(), 1);
        QCOMPARE(stored.value("Version").toInt(), 1);
        QCOMPARE(stored.value("Slug").toString(), QString("p1"));
        QCOMPARE(stored.value("Name").toString(), QString("Novo"));
        const QJsonObject address = stored.value("Addresses").toArray().at(0).toObject();
        // Only a positive id is demanded of the nested row, as the numbering of nested rows is
        // left open.
        QVERIFY(address.value("Id").toInt() > 0);
        // The address was sent with PartnerId 0 and comes back with the Id its master has just
        // received.
        QCOMPARE(address.value("PartnerId").toInt(), 1);
        QCOMPARE(address.value("Slug").toString(), QString("ad1"));

        QJsonObject second = partner;
        second.insert("Slug", "p2");
        second.insert("Addresses", QJsonArray());
        // This change set has no "ChangeLogs", so the logs are optional. The next free Id is 2.
        QCOMPARE(Send("POST", "/dtos/tpartnerdto", TTestServerWire::Compact({{"ChangeObj", second}}))
                     .Object()
                     .value("Id")
                     .toInt(),
                 2);
        const THttpResult duplicate =
            Send("POST", "/dtos/tpartnerdto", TTestServerWire::Compact({{"ChangeObj", second}}));
        // The same body again: its slug is taken, so the answer is 409 and the second record is
        // not overwritten.
        VerifyRestMessage(duplicate, 409, "POST", "/dtos/tpartnerdto");

        // Update: replaces the record, keeps Id and Slug, increments Version; a new nested row gets an id,
        // the kept one keeps its own.
        QJsonObject changed = stored;
        // The record is found by the slug in the path. The foreign Id 99 in the body must be
        // ignored, which the comparison with 1 after rereading shows.
        changed.insert("Id", 99);
        changed.insert("Name", "Alterado");
        QJsonArray addresses = changed.value("Addresses").toArray();
        // The new row claims the id 1. The change log marks "ad2" as inserted, and the checks
        // below demand that it got another id than the claimed one.
        addresses.append(QJsonObject{{"Id", 1}, {"Slug", "ad2"}, {"Street", "Rua B"}, {"PartnerId", 0}});
        changed.insert("Addresses", addresses);
        const QJsonObject update{
            {"ChangeObj", changed},
            {"ChangeLogs",
             QJsonArray{QJsonObject{{"DtoSlug", "ad2"}, {"DtoClass", "TPartnerAddressDto"}, {"DtoChange", "Inserted"}},
                        QJsonObject{{"DtoSlug", "p1"}, {"DtoClass", "TPartnerDto"}, {"DtoChange", "Updated"}}}}};
        // The body still holds version 1 from the insert, which is the current one; a different
        // version would be refused with 409.
        QCOMPARE(Send("PUT", "/dtos/tpartnerdto/p1", TTestServerWire::Compact(update)).Status, 200L);
        // Details have to be asked for, since a list leaves out nested rows by default and the
        // addresses could not be checked.
        const QJsonArray afterUpdate = Get("/dtos/tpartnerdto", WireQuery({{"options", Options(true, true)}})).Array();
        const QJsonObject reread = afterUpdate.at(0).toObject();
        QCOMPARE(reread.value("Id").toInt(), 1);
        QCOMPARE(reread.value("Version").toInt(), 2);
        QCOMPARE(reread.value("Name").toString(), QString("Alterado"));
        const QJsonArray rereadAddresses = reread.value("Addresses").toArray();
        QCOMPARE(rereadAddresses.size(), 2);
        // The row that was already there keeps its id through the update, so other data can go on
        // referring to it.
        QCOMPARE(rereadAddresses.at(0).toObject().value("Id"), address.value("Id"));
        QVERIFY(rereadAddresses.at(1).toObject().value("Id").toInt() != 1);
        QVERIFY(rereadAddresses.at(1).toObject().value("Id").toInt() != address.value("Id").toInt());
        QCOMPARE(rereadAddresses.at(1).toObject().value("PartnerId").toInt(), 1);

        // Navigation by Id order.
        QCOMPARE(Get("/dtos/tpartnerdto/first").Object().value("Slug").toString(), QString("p1"));
        QCOMPARE(Get("/dtos/tpartnerdto/last").Object().value("Slug").toString(), QString("p2"));
        QCOMPARE(Get("/dtos/tpartnerdto/p1/next").Object().value("Slug").toString(), QString("p2"));
        QCOMPARE(Get("/dtos/tpartnerdto/p2/prior").Object().value("Slug").toString(), QString("p1"));
        // Going past either end of the records is a 404 and does not wrap around to the other end;
        // the first record is tried here.
        VerifyRestMessage(Get("/dtos/tpartnerdto/p1/prior"), 404, "GET", "/dtos/tpartnerdto/p1/prior");

        // Delete, then the slug is gone everywhere.
        QCOMPARE(Send("DELETE", "/dtos/tpartnerdto/p1", {}).Status, 204L);
        QCOMPARE(IdsOf(Get("/dtos/tpartnerdto").Array()), QList<int>{2});
        // Deleting a second time is reported as not found instead of being passed over as already
        // done.
        VerifyRestMessage(Send("DELETE", "/dtos/tpartnerdto/p1", {}), 404, "DELETE", "/dtos/tpartnerdto/p1");
        VerifyRestMessage(Send("PUT", "/dtos/tpartnerdto/p1", TTestServerWire::Compact(update)), 404, "PUT",
                          "/dtos/tpartnerdto/p1");
        // Ids are not reused.
        QJsonObject third = partner;
        third.insert("Slug", "p3");
        // Number 1 was deleted and is not given out again, and the refused duplicate used up none:
        // otherwise this record would get 1 or 4.
        QCOMPARE(Send("POST", "/dtos/tpartnerdto", TTestServerWire::Compact({{"ChangeObj", third}}))
                     .Object()
                     .value("Id")
                     .toInt(),
                 3);
    }

    void seedingKeepsGivenIdsAndRefusesDuplicates()
    {
        QCOMPARE(FServer->Seed("acme", "TJobTypeDto", QJsonObject{{"Id", 10}, {"Slug", "ten"}}).value("Id").toInt(),
                 10);
        // Numbering continues after the highest Id given, so a fixed Id of 10 is followed by 11.
        QCOMPARE(FServer->Seed("acme", "TJobTypeDto", QJsonObject{{"Name", "next"}}).value("Id").toInt(), 11);
        // Seeding reports mistakes by throwing, so an error in test data stops the test at once. A
        // repeated Id, a repeated slug, broken JSON and a repeated user are each tried.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FServer->Seed("acme", "TJobTypeDto", QJsonObject{{"Id", 10}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 FServer->Seed("acme", "TJobTypeDto", QJsonObject{{"Slug", "ten"}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FServer->Seed("acme", "TJobTypeDto", QByteArray("{\"Id\":")));
        // The account was added by init as "ana" of "acme". Names differing only in case are the
        // same account.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, FServer->AddUser("ACME", "Ana", "x"));
        // The three refused records left nothing behind; the two accepted ones remain.
        QCOMPARE(FServer->Records("acme", "TJobTypeDto").size(), 2);
    }

    void wholeObjectWrites()
    {
        // Written as text because a QJsonObject cannot hold the same key twice, and this body
        // repeats "Id" and "Inactive". The "/obj/" route takes the bare record, without the
        // "ChangeObj" around it.
        const THttpResult inserted = Send(
            "POST", "/dtos/obj/tjobtypedto",
            R"({"Id":0,"Name":"Solda","Inactive":false,"UsesBatchTransfer":true,"Id":0,"Slug":"","Version":0,"Inactive":false})");
        QVERIFY2(inserted.Status == 201, inserted.Body.constData());
        const QJsonObject stored = inserted.Object();
        QCOMPARE(stored.value("Id").toInt(), 1);
        // An empty slug counts as none, and the server makes one of 32 characters. The update
        // below needs it for its path.
        QCOMPARE(stored.value("Slug").toString().size(), 32);
        const QString slug = stored.value("Slug").toString();
        // Version 1 is what the insert gave the record. The update is accepted because of it and
        // moves the record to version 2.
        const THttpResult updated =
            Send("PUT", "/dtos/obj/tjobtypedto/" + slug, R"({"Name":"Soldagem","Inactive":true,"Version":1})");
        QCOMPARE(updated.Status, 200L);
        const QJsonObject reread = Get("/dtos/tjobtypedto/first").Object();
        QCOMPARE(reread.value("Name").toString(), QString("Soldagem"));
        QCOMPARE(reread.value("Version").toInt(), 2);
        QCOMPARE(reread.value("Inactive").toBool(), true);
        VerifyRestMessage(Send("PUT", "/dtos/obj/tjobtypedto/missing", "{}"), 404, "PUT",
                          "/dtos/obj/tjobtypedto/missing");
    }

    // A write of a record that another user changed or deleted since it was read is refused as a business
    // error, with one message for the user, and the store keeps what it had: the record and its nested rows.
    void staleOrDeletedRecordWrites_data()
    {
        // The stored record is at version 2, and a write has to carry exactly that. Older, newer
        // and missing versions are all conflicts (409), on both write routes. A deleted record
        // gives 404 with a message of its own, whatever the version.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("version"); // of the record sent; -1: none sent
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString stale = QString::fromUtf8("O registro foi alterado por outro usuário depois de aberto. "
                                                "Atualize-o (F5) e faça as alterações de novo.");
        const QString deleted = QString::fromUtf8("O registro foi excluído por outro usuário.");
        QTest::newRow("change set, current version") << QByteArray("PUT") << "/dtos/tpartnerdto/p1" << 2 << 200 << "";
        QTest::newRow("change set, older version") << QByteArray("PUT") << "/dtos/tpartnerdto/p1" << 1 << 409 << stale;
        QTest::newRow("change set, newer version") << QByteArray("PUT") << "/dtos/tpartnerdto/p1" << 3 << 409 << stale;
        QTest::newRow("change set, no version") << QByteArray("PUT") << "/dtos/tpartnerdto/p1" << -1 << 409 << stale;
        QTest::newRow("whole record, older version")
            << QByteArray("PUT") << "/dtos/obj/tpartnerdto/p1" << 1 << 409 << stale;
        QTest::newRow("change set, deleted record")
            << QByteArray("PUT") << "/dtos/tpartnerdto/gone" << 1 << 404 << deleted;
        QTest::newRow("whole record, deleted record")
            << QByteArray("PUT") << "/dtos/obj/tpartnerdto/gone" << 1 << 404 << deleted;
        QTest::newRow("delete, deleted record")
            << QByteArray("DELETE") << "/dtos/tpartnerdto/gone" << -1 << 404 << deleted;
    }
    void staleOrDeletedRecordWrites()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, version);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Version 2: saved once by another user since version 1 was read.
        const QJsonObject stored =
            FServer->Seed("acme", "TPartnerDto",
                          QJsonObject{{"Slug", "p1"},
                                      {"Version", 2},
                                      {"Name", "Polias do Sul"},
                                      {"Addresses", QJsonArray{QJsonObject{{"Slug", "ad1"}, {"Street", "Rua A"}}}}});
        // This record is created and then deleted over HTTP, so its slug did exist once and is not
        // merely unknown.
        FServer->Seed("acme", "TPartnerDto", QJsonObject{{"Slug", "gone"}, {"Name", "Apagado"}});
        QCOMPARE(Send("DELETE", "/dtos/tpartnerdto/gone", {}).Status, 204L);
        // Taken after the deletion, so it holds the one record that a refused write must leave
        // unchanged.
        const QList<QJsonObject> before = FServer->Records("acme", "TPartnerDto");

        QJsonObject record = stored;
        // The write renames the record and drops its address. Had a refused write been carried out
        // in part, the record or its nested rows would differ from the copy taken before.
        record.insert("Name", "Polias do Norte");
        record.insert("Addresses", QJsonArray{});
        if (version < 0)
            record.remove("Version");
        else
            record.insert("Version", version);
        QByteArray body;
        // The change set route wants the record inside "ChangeObj", the "/obj/" route wants it
        // bare. A DELETE keeps the null body and sends none.
        if (method == "PUT")
            body =
                TTestServerWire::Compact(path.startsWith("/dtos/obj/") ? record : QJsonObject{{"ChangeObj", record}});
        const THttpResult result = Send(method, path, body);
        if (status == 200) {
            QCOMPARE(result.Status, 200L);
            // An accepted write raises the version by one, from 2 to 3. The body sent once more
            // below still says 2 and is therefore out of date.
            QCOMPARE(FServer->Records("acme", "TPartnerDto").first().value("Version").toInt(), 3);
            // The same change again, as after an answer that was lost: the record moved on meanwhile.
            VerifyRestMessage(Send(method, path, body), 409, QString::fromLatin1(method), path);
            return;
        }
        VerifyRestMessage(result, status, QString::fromLatin1(method), path);
        const QJsonObject error = result.Object();
        QCOMPARE(error.value("ErrorClass").toString(), QString("EBusinessException"));
        const QJsonObject messages = error.value("Messages").toObject();
        // The count is checked before the first message is read: with an empty object, begin()
        // would point at nothing. The key of the message is left open.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.begin().value().toString(), message);
        QCOMPARE(FServer->Records("acme", "TPartnerDto"), before);
    }

    void notFound_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("first of an empty class") << QByteArray("GET") << "/dtos/tpartnerdto/first";
        QTest::newRow("last of an empty class") << QByteArray("GET") << "/dtos/tpartnerdto/last";
        QTest::newRow("next of a missing slug") << QByteArray("GET") << "/dtos/tpartnerdto/nope/next";
        QTest::newRow("unknown route") << QByteArray("GET") << "/nothing/here";
        // The account exists, but no employee was seeded with its user name.
        QTest::newRow("employee of a user without one") << QByteArray("GET") << "/employees/me";
        QTest::newRow("no installer configured") << QByteArray("GET") << "/upgrader?appname=VorlanWin";
    }
    void notFound()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const QByteArray body =
            method == "PUT" ? TTestServerWire::Compact({{"ChangeObj", QJsonObject{{"Name", "x"}}}}) : QByteArray();
        const THttpResult result = HttpRequest(method, FServer->Url("acme", path), body, {Bearer(FToken)});
        // The error names the path without its query: "/upgrader?appname=VorlanWin" is reported as
        // "/upgrader".
        VerifyRestMessage(result, 404, QString::fromLatin1(method), path.section('?', 0, 0));
        QCOMPARE(result.Object().value("ErrorClass").toString(), QString("ENotFoundException"));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Applies the same layers as a wire parameter, but to raw text. EncodeParam starts from an
        // object and could not produce malformed JSON or a top-level array.
        const auto wire = [](const QByteArray& AJson) {
            return HttpEscape(TTestServerWire::PercentEncode(TTestServerWire::Base64Lines(AJson)));
        };
        const QString list = "/dtos/tpartnerdto";
        const auto query = [&](const char* AName, const QByteArray& AQuery) {
            QTest::newRow(AName) << QByteArray("GET") << list << AQuery << QByteArray() << 400;
        };
        query("condition not Base64", "?condition=" + HttpEscape("!!!!"));
        // Base64 comes in groups of four characters; three without padding are incomplete.
        query("condition with bad padding", "?condition=" + HttpEscape("eyJ"));
        query("condition not JSON", "?condition=" + wire("not json"));
        query("condition a JSON array", "?condition=" + wire("[1,2]"));
        query("bad percent sequence", "?condition=%zz");
        // Escaping turns this into "%25G0". The outer layer decodes without fault to "%G0", and
        // the error appears at the inner layer, while the row before fails at the outer one.
        query("bad inner percent sequence", "?condition=" + HttpEscape("%G0"));
        query("unknown logic", "?condition=" + wire(R"({"Logic":"IsXor","Items":[]})"));
        query("unknown relation",
              "?condition="
                  + wire(R"({"Items":[{"Field":"Name","Value":"a","FieldType":"ftString","Relation":"Like"}]})"));
        query("items not an array", "?condition=" + wire(R"({"Items":{"Field":"Name"}})"));
        query("item not an object", "?condition=" + wire(R"({"Items":[5]})"));
        query("item without field", "?condition=" + wire(R"({"Items":[{"Value":"a","Relation":"Equal"}]})"));
        // The same value as text, "7", is accepted in queryDecoding, so it is the JSON type that
        // is refused.
        query("value as number",
              "?condition=" + wire(R"({"Items":[{"Field":"Qty","Value":7,"FieldType":"ftInteger"}]})"));
        query("integer value not a number",
              "?condition=" + wire(R"({"Items":[{"Field":"Qty","Value":"abc","FieldType":"ftInteger"}]})"));
        query("float with two separators",
              "?condition=" + wire(R"({"Items":[{"Field":"P","Value":"1,2,3","FieldType":"ftFloat"}]})"));
        query("date-time not ISO",
              "?condition=" + wire(R"({"Items":[{"Field":"W","Value":"yesterday","FieldType":"ftDateTime"}]})"));
        query("nested condition not an object", "?condition=" + wire(R"({"Conditions":["x"]})"));
        // Negative, textual and fractional numbers are errors. They are not rounded or replaced by
        // a default, which would hide a client's mistake behind a wrong page.
        query("negative limit", "?pagination=" + wire(R"({"Limit":-1,"Offset":0})"));
        query("limit as text", "?pagination=" + wire(R"({"Limit":"10","Offset":0})"));
        query("fractional offset", "?pagination=" + wire(R"({"Limit":1,"Offset":0.5})"));
        query("sort order unknown", "?sort=" + wire(R"({"Items":[{"Field":"Name","Order":"Up"}]})"));
        query("options flag as text", "?options=" + wire(R"({"LoadBlobs":"yes"})"));
        QByteArray deep;
        // Opens 200 levels and closes none, where queryDecoding accepts 60 complete ones. The
        // outcome has to be a 400 and not an exhausted stack.
        for (int i = 0; i < 200; ++i)
            deep += R"({"Conditions":[)";
        query("deep nesting, unterminated", "?condition=" + wire(deep));

        // The status can be given but defaults to 400, which the rows below all use.
        const auto post = [&](const char* AName, const QString& APath, const QByteArray& ABody, int AStatus = 400) {
            QTest::newRow(AName) << QByteArray("POST") << APath << QByteArray() << ABody << AStatus;
        };
        post("change set malformed", list, R"({"ChangeObj":{"Name":)");
        post("change set without record", list, R"({"ChangeLogs":[]})");
        post("record not an object", list, R"({"ChangeObj":[1]})");
        post("record id as text", list, R"({"ChangeObj":{"Id":"1"}})");
        // A valid JSON number, but above 2147483647, the largest 32-bit integer. It must be
        // refused and not cut down to some other id.
        post("record id out of range", list, R"({"ChangeObj":{"Id":1e12}})");
        post("inactive as text", list, R"({"ChangeObj":{"Inactive":"no"}})");
        post("change logs not a list", list, R"({"ChangeObj":{},"ChangeLogs":{}})");
        post("unknown change", list, R"({"ChangeObj":{},"ChangeLogs":[{"DtoSlug":"a","DtoChange":"Exploded"}]})");
        post("nested record id as text", list, R"({"ChangeObj":{"Items":[{"Id":"x","Slug":"s"}]}})");
        // The length is given because the first byte is zero: read as a C string this would be
        // empty.
        post("binary garbage", list, QByteArray("\x00\xff\xfe{\x01", 5));
        post("invalid class name", "/dtos/t$x", R"({"ChangeObj":{}})");
        // The byte c3 opens a two-byte character, and 28 is a plain "(" that cannot continue it.
        // The JSON around it is well formed, so the encoding alone is at fault.
        post("invalid UTF-8", list, "{\"ChangeObj\":{\"Name\":\"\xc3\x28\"}}");
        QTest::newRow("profile avatar not Base64")
            << QByteArray("PUT") << "/users/me/profile" << QByteArray() << QByteArray(R"({"Avatar":"***"})") << 400;
        // The new password is valid Base64, so the refusal is due to the current one.
        QTest::newRow("password not Base64") << QByteArray("PUT") << "/users/me/password" << QByteArray()
                                             << QByteArray(R"({"CurPassword":"%%","NewPassword":"eA=="})") << 400;
        QTest::newRow("upgrader without version")
            << QByteArray("POST") << "/upgrader" << QByteArray() << QByteArray("") << 400;
        QTest::newRow("upgrader with bad version")
            << QByteArray("POST") << "/upgrader" << QByteArray("?version=1.x") << QByteArray("") << 400;
        QTest::newRow("wrong method") << QByteArray("PATCH") << "/releases" << QByteArray() << QByteArray("{}") << 405;
        // A segment of 3000 letters exceeds the length that the server takes for a path.
        QTest::newRow("path too long") << QByteArray("GET") << "/dtos/" + QString(3000, 'a') << QByteArray()
                                       << QByteArray() << 414;
    }
    void badInput()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // One stored record makes it visible if a refused request adds, removes or replaces
        // something.
        FServer->Seed("acme", "TPartnerDto", QJsonObject{{"Name", "kept"}});
        // A GET goes out without a body. For the other methods an empty body is still sent as one,
        // so the route sees a request with nothing in it.
        const THttpResult result =
            HttpRequest(method, FServer->Url("acme", path) + QString::fromLatin1(query),
                        body.isEmpty() && method == "GET" ? QByteArray() : body, {Bearer(FToken)});
        // Bad input must get an HTTP answer. A server that just dropped the connection would show
        // here as a curl error.
        QCOMPARE(result.Code, CURLE_OK);
        // For a path that is too long the status alone is checked, not the form of the error body.
        if (status != 414)
            VerifyRestMessage(result, status, QString::fromLatin1(method), path);
        else
            QCOMPARE(result.Status, 414L);
        // Nothing was changed and the server still answers.
        QCOMPARE(FServer->Records("acme", "TPartnerDto").size(), 1);
        QCOMPARE(HttpRequest("GET", FServer->ServerUrl() + "/healthcheck").Status, 200L);
    }

    void randomInputGetsAnAnswer()
    {
        // Mutations of valid parameters and bodies: every answer is a success or a 4xx, never a crash.
        FServer->Seed("acme", "TPartnerDto", QJsonObject{{"Name", "kept"}, {"Slug", "k"}});
        const QByteArray condition = TTestServerWire::Compact(
            Cond("IsOr", {Item("Name", "a", "ftString", "Contains"), Item("Qty", "7", "ftInteger", "GreatherThan")},
                 {Cond("IsAnd", {Item("Price", "1,5", "ftFloat", "LessThan"),
                                 Item("When", "2024-03-05T08:09:10.011Z", "ftDateTime", "Equal")})}));
        const QByteArray change = TTestServerWire::Compact(
            {{"ChangeObj", QJsonObject{{"Id", 0},
                                       {"Slug", "n"},
                                       {"Name", "x"},
                                       {"Items", QJsonArray{QJsonObject{{"Id", -1}, {"Slug", "i"}}}}}},
             {"ChangeLogs",
              QJsonArray{QJsonObject{{"DtoSlug", "i"}, {"DtoClass", "TItemDto"}, {"DtoChange", "Inserted"}}}}});
        // The fixed seed gives the same sequence of damage in each run, so a failing input can be
        // produced again.
        QRandomGenerator random(20241216);
        // Makes one to four changes in a copy of the text. Four removals take at most 32 bytes,
        // less than the texts passed in, so the text stays non-empty and bounded() has a valid
        // range.
        const auto mutate = [&](QByteArray AText) {
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i) {
                const int at = random.bounded(int(AText.size()));
                switch (random.bounded(3)) {
                case 0:
                    AText[at] = char(random.bounded(256));
                    break;
                case 1:
                    // Removes one to eight bytes; when fewer are left after the position, the
                    // removal ends with the text.
                    AText.remove(at, 1 + random.bounded(8));
                    break;
                default:
                    // Inserts one of ten characters that mean something in JSON, which reaches
                    // deeper into the parser than random bytes do.
                    AText.insert(at, QByteArray("{[\"\\,:0e99").mid(random.bounded(10), 1));
                }
            }
            return AText;
        };
        for (int i = 0; i < 150; ++i) {
            const QByteArray text = mutate(condition);
            // Every third round damages the encoded text and so tries the decoding layers. The
            // other rounds damage the JSON and encode it properly, so the damage gets as far as
            // the parser and the condition reader.
            const QByteArray value =
                i % 3 == 0 ? mutate(TTestServerWire::EncodeParam(QJsonDocument::fromJson(condition).object()))
                           : TTestServerWire::PercentEncode(TTestServerWire::Base64Lines(text));
            const THttpResult list = Get("/dtos/tpartnerdto", "?condition=" + HttpEscape(value));
            QVERIFY2(list.Status == 200 || list.Status == 400, text.toPercentEncoding().constData());
            const THttpResult post = Send("POST", "/dtos/tpartnerdto", mutate(change));
            // A conflict is a fair answer: once a change with the slug "n" has been stored, the
            // next one with that slug is a duplicate.
            QVERIFY2(post.Status == 201 || post.Status == 400 || post.Status == 409, post.Body.constData());
            const THttpResult put = Send("PUT", "/dtos/tpartnerdto/k", mutate(change));
            // The change carries no version, so one that survives its damage as valid input
            // normally ends in a version conflict, 409.
            QVERIFY2(put.Status == 200 || put.Status == 400 || put.Status == 409, put.Body.constData());
        }
        QCOMPARE(HttpRequest("GET", FServer->ServerUrl() + "/healthcheck").Status, 200L);
    }

    void malformedHttpDoesNotStopIt()
    {
        // Sent over a plain socket, because libcurl would not form such requests: no request line,
        // a negative length, a body of one byte where 100 are announced, and 20000 bytes without a
        // line end.
        for (const QByteArray& garbage :
             {QByteArray("GARBAGE\r\n\r\n"),
              QByteArray("GET /healthcheck HTTP/1.1\r\nHost: \xff\xfe\r\nContent-Length: -5\r\n\r\n"),
              QByteArray("POST /auth/login HTTP/1.1\r\nHost: acme.localhost\r\nContent-Length: 100\r\n\r\n{"),
              QByteArray(20000, 'A')})
        {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", quint16(FServer->Port()));
            QVERIFY(socket.waitForConnected(WaitMs));
            socket.write(garbage);
            // The results of the waits are ignored on purpose. The server may answer, close or go
            // on waiting; the test asks only whether it still serves others afterwards.
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(300);
            // Drops the connection at once, without an orderly close, so some requests end in the
            // middle of being read.
            socket.abort();
        }
        QCOMPARE(HttpRequest("GET", FServer->ServerUrl() + "/healthcheck").Status, 200L);
    }

    // Clients that send a request a byte at a time hold no worker for long, and never all of them: twenty
    // stalled connections leave the health check answering, and a connection past the read deadline is
    // closed even while it keeps trickling bytes.
    void slowClientsCannotStallIt()
    {
        // Twenty connections that keep sending their headers a byte now and then, from a thread of their own.
        std::vector<int> sockets;
        // Plain system sockets, because a second thread writes to them while this one is blocked
        // in HttpRequest; a QTcpSocket may be used only in its own thread.
        for (int i = 0; i < 20; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(quint16(FServer->Port()));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            // The text stops inside a header value and no blank line follows, so the request stays
            // incomplete however many bytes are added.
            const char start[] = "GET /healthcheck HTTP/1.1\r\nHost: localhost\r\nX-Slow: ";
            // The minus one leaves out the closing zero of the string. MSG_NOSIGNAL turns a write
            // to a closed connection into an error result; otherwise the signal would end the
            // whole test program.
            QVERIFY(::send(fd, start, sizeof(start) - 1, MSG_NOSIGNAL) > 0);
            sockets.push_back(fd);
        }
        // Written by this thread and read by the other one, hence atomic.
        std::atomic<bool> stop{false};
        std::thread dripping([&] {
            while (!stop) {
                for (const int fd : sockets)
                    ::send(fd, "x", 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        // If the slow connections held all workers, this would run into its 30 seconds and return
        // a timeout code.
        const THttpResult health = HttpRequest("GET", FServer->ServerUrl() + "/healthcheck", {}, {}, 30000);
        // The order matters: the thread is stopped and joined before the sockets are closed, so it
        // cannot write to a closed descriptor or to one that has been given out again.
        stop = true;
        dripping.join();
        for (const int fd : sockets)
            ::close(fd);
        // Checked only now because a failing QCOMPARE returns at once, and leaving the function
        // with a thread still to be joined would terminate the program.
        QCOMPARE(health.Code, CURLE_OK);
        QCOMPARE(health.Status, 200L);

        // The limit is 300 ms and the timer below sends a byte every 20 ms. A limit that started
        // anew with each byte would not be reached; one on the whole request is.
        FServer->Server().SetRequestReadTimeout(300);
        QTcpSocket trickling;
        trickling.connectToHost("127.0.0.1", quint16(FServer->Port()));
        QVERIFY(trickling.waitForConnected(WaitMs));
        trickling.write("GET /healthcheck HTTP/1.1\r\n");
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, &trickling, [&] { trickling.write("X"); });
        drip.start(20);
        // The waiting macro runs the event loop, which both the timer and the socket need in order
        // to work.
        QTRY_VERIFY_WITH_TIMEOUT(trickling.state() == QAbstractSocket::UnconnectedState, WaitMs);
        drip.stop();
        QVERIFY(!trickling.readAll().contains("200 OK"));
    }

    // Paths are routed as sent: an encoded "/" stays inside its segment, and a slug that no route could
    // address is refused when the record is created, with nothing of the refused request stored.
    void pathSegmentsAreDecodedAfterSplitting()
    {
        // Splitting first keeps "a%2Fb" as one segment, the slug "a/b". Decoding first would give
        // a path with one segment more, which is another route.
        const THttpResult next = Get("/dtos/tpartnerdto/a%2Fb/next");
        VerifyRestMessage(next, 404, "GET", "/dtos/tpartnerdto/a/b/next");
        // The message quotes the decoded slug, which shows that the request reached the "next"
        // route and failed in the search for the record.
        QVERIFY2(next.Object().value("ErrorDetails").toString().contains(u"\"a/b\""_s), next.Body.constData());
        // The log keeps the target as it was sent, while the error body above shows the decoded
        // path.
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/a%2Fb/next"));
        // In "%2/" the second hexadecimal digit is missing, so the path is refused as malformed
        // before any record is looked for.
        VerifyRestMessage(Get("/dtos/tpartnerdto/a%2/next"), 400, "GET", "/dtos/tpartnerdto/a%2/next");
    }

    void unaddressableSlugsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const auto changeSet = [](const QJsonObject& ARecord) {
            return TTestServerWire::Compact({{"ChangeObj", ARecord}});
        };
        QTest::newRow("slash") << "/dtos/tpartnerdto" << changeSet({{"Slug", "a/b"}, {"Name", "x"}});
        QTest::newRow("backslash") << "/dtos/tpartnerdto" << changeSet({{"Slug", "a\\b"}, {"Name", "x"}});
        // "." and ".." are path steps in a URL, and clients commonly resolve them before sending,
        // so a record with such a slug could not be reached.
        QTest::newRow("dot") << "/dtos/tpartnerdto" << changeSet({{"Slug", "."}, {"Name", "x"}});
        QTest::newRow("dot dot, whole object")
            << "/dtos/obj/tpartnerdto" << TTestServerWire::Compact({{"Slug", ".."}, {"Name", "x"}});
        // The record and its first row are fine and the second row is not. One bad nested slug has
        // to refuse the whole change.
        QTest::newRow("nested row") << "/dtos/tprodorddto"
                                    << changeSet({{"Code", "1"},
                                                  {"Items", QJsonArray{QJsonObject{{"Id", 0}, {"Slug", "item-1"}},
                                                                       QJsonObject{{"Id", 0}, {"Slug", "i/2"}}}}});
    }
    void unaddressableSlugsAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const THttpResult refused = Send("POST", path, body);
        VerifyRestMessage(refused, 400, "POST", path);
        QVERIFY2(refused.Object().value("ErrorDetails").toString().contains(u"cannot be addressed"_s),
                 refused.Body.constData());
        // One transaction per request: neither the record nor the ids it took are left behind.
        const QString cls = path.section('/', -1);
        // The last part of the path is the class for both routes, so "/dtos/obj/tpartnerdto" gives
        // "tpartnerdto".
        QVERIFY(FServer->Records("acme", cls).isEmpty());
        const THttpResult stored =
            Send("POST", "/dtos/" + cls, TTestServerWire::Compact({{"ChangeObj", QJsonObject{{"Name", "ok"}}}}));
        QCOMPARE(stored.Status, 201L);
        // Id 1 shows that the refused record did not use up a number.
        QCOMPARE(stored.Object().value("Id").toInt(), 1);
    }

    // A request cannot forge lines of the request log: control characters of the decoded path are escaped.
    void logLinesEscapeControlCharacters()
    {
        QStringList lines;
        // The sink may be called on a thread of the server while the test runs, so the list is
        // guarded on both sides.
        std::mutex lock;
        FServer->Server().SetLogSink([&](const QString& ALine) {
            std::lock_guard guard(lock);
            lines.append(ALine);
        });
        // Decoded, the slug holds a line feed followed by text that looks like a log entry of its
        // own. Written as it is, it would add a second line to the log.
        const THttpResult result = Get("/dtos/tpartnerdto/x%0AGET%20%2Fforged%20200/next");
        QCOMPARE(result.Status, 400L); // a slug with a control character
        // The sink refers to the two local variables above, so it is taken away before they go out
        // of scope.
        FServer->Server().SetLogSink({});
        std::lock_guard guard(lock);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(!lines.first().contains(QLatin1Char('\n')), qPrintable(lines.first()));
        // The line feed appears as the four visible characters \x0a, and the rest of the slug
        // follows on the same line.
        QCOMPARE(lines.first(), u"GET /dtos/tpartnerdto/x\\x0aGET /forged 200/next 400"_s);
    }

    // Each row scripts one answer and names what the client sees of it: the curl code, the status
    // and whether the body is the server's own error form. Scripted fields that are not set leave
    // the route's normal answer in place, as the short delay shows.
    void scriptedFaults_data()
    {
        QTest::addColumn<TScriptedAnswer>("answer");
        QTest::addColumn<int>("code");   // CURLcode
        QTest::addColumn<int>("status"); // expected HTTP status, 0 for none
        QTest::addColumn<bool>("restMessage");

        QTest::newRow("503 with an error body") << TScriptedAnswer::Error(503) << int(CURLE_OK) << 503 << true;
        QTest::newRow("504 with an HTML body") << TScriptedAnswer{.Status = 504,
                                                                  .Body = "<html>Gateway Timeout</html>",
                                                                  .Headers = {{"Content-Type", "text/html"}}}
                                               << int(CURLE_OK) << 504 << false;
        QTest::newRow("business error") << TScriptedAnswer::Error(422, "EBusinessException", "Rule broken",
                                                                  {{"PRT-001", "Documento obrigatório."}})
                                        << int(CURLE_OK) << 422 << true;
        // The client gives up after the 1000 ms set in scriptedFaults, long before the 3000 ms are
        // over, so there is no status.
        QTest::newRow("delay past the client's timeout")
            << TScriptedAnswer{.DelayMs = 3000} << int(CURLE_OPERATION_TIMEDOUT) << 0 << false;
        QTest::newRow("short delay, then the route")
            << TScriptedAnswer{.DelayMs = 200} << int(CURLE_OK) << 200 << false;
        // The status line arrives whole, so the status is 200, but fewer bytes follow than
        // announced and curl reports a partial file. A client that looked at the status alone
        // would miss it.
        QTest::newRow("truncated body") << TScriptedAnswer{.TruncateBody = true} << int(CURLE_PARTIAL_FILE) << 200
                                        << false;
        QTest::newRow("closed connection")
            << TScriptedAnswer{.CloseConnection = true} << int(CURLE_GOT_NOTHING) << 0 << false;
        // For curl this is a complete answer; the fault shows only when the JSON is parsed.
        QTest::newRow("malformed body") << TScriptedAnswer{.Status = 200, .Body = "[{\"Version\":"} << int(CURLE_OK)
                                        << 200 << false;
    }
    void scriptedFaults()
    {
        QFETCH(TScriptedAnswer, answer);
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(bool, restMessage);
        // One release makes the route's own answer recognisable: the last request of the test must
        // return a list of exactly one.
        FServer->SetReleases(
            QJsonArray{QJsonObject{{"Version", "1.0.1"}, {"Date", "2024-05-02"}, {"Items", QJsonArray()}}});
        FServer->ScriptNext("POST", "/releases", TScriptedAnswer::Error(500)); // another method: not used
        // The path is given as a pattern, which "/releases" matches.
        FServer->ScriptNext("GET", "/rel.*", answer);

        QElapsedTimer timer;
        timer.start();
        const THttpResult result = HttpRequest("GET", FServer->Url("acme", "/releases"), {}, {Bearer(FToken)}, 1000);
        QCOMPARE(int(result.Code), code);
        // A status of 0 in the row means that no answer was received, and it is not compared.
        if (status != 0)
            QCOMPARE(result.Status, long(status));
        if (restMessage)
            VerifyRestMessage(result, status, "GET", "/releases");
        if (answer.DelayMs > 0 && code == CURLE_OK)
            QVERIFY(timer.elapsed() >= answer.DelayMs);
        // The whole list takes 52 characters in compact form, so a body below 40 has really been
        // cut.
        if (answer.TruncateBody)
            QVERIFY(result.Body.size() < 40);

        // The script was used once: the next request gets the route's answer.
        const THttpResult next = Get("/releases");
        QCOMPARE(next.Code, CURLE_OK);
        QCOMPARE(next.Status, 200L);
        QCOMPARE(next.Array().size(), 1);
        // The request that got the scripted answer is recorded as well, also when the client gave
        // up or was cut off.
        QCOMPARE(FServer->Requests("GET", "/releases").size(), 2);
    }

    void stopCutsDelaysShort()
    {
        FServer->ScriptNext("GET", "/releases", TScriptedAnswer{.DelayMs = 60000});
        // HttpRequest blocks until it has an answer, so it runs on a thread of its own while this
        // one stops the server.
        std::thread client(
            [this] { HttpRequest("GET", FServer->Url("acme", "/releases"), {}, {Bearer(FToken)}, 60000); });
        // Stopping before the request has arrived would prove nothing, so the test waits until it
        // is recorded, which happens while its answer is still held back.
        QTRY_COMPARE_WITH_TIMEOUT(FServer->Requests().size(), 1, WaitMs);
        QElapsedTimer timer;
        timer.start();
        FServer->Stop();
        // Ends once Stop has released the request or closed its connection. The thread uses the
        // server's URL and the token, so it has to be over before cleanup.
        client.join();
        QVERIFY(timer.elapsed() < 30000); // half the delay: cut short, not waited out
    }

    void requestLog()
    {
        const QJsonObject condition = Cond("IsAnd", {Item("Name", "ação", "ftString", "Contains")});
        const QByteArray query = WireQuery({{"condition", condition}, {"options", Options(true, false)}});
        // The query holds accented letters and the header list two extra headers, so the log is
        // checked on more than plain ASCII and default values.
        HttpRequest("GET", FServer->Url("acme", "/dtos/tpartnerdto") + QString::fromLatin1(query), {},
                    {Bearer(FToken), "User-Agent: VorlanWin", "Accept-Charset: utf-8, *;q=0.8"});
        const QByteArray body = TTestServerWire::Compact({{"Name", "x"}});
        HttpRequest("POST", FServer->Url("acme", "/dtos/obj/tpartnerdto"), body, {Bearer(FToken)});

        const QList<TReceivedRequest> requests = FServer->Requests();
        QCOMPARE(requests.size(), 2);
        const TReceivedRequest& get = requests.at(0);
        QCOMPARE(get.Method, QString("GET"));
        QCOMPARE(get.Path, QString("/dtos/tpartnerdto"));
        // RawQuery leaves out the leading "?", while Target below keeps path and query together as
        // sent.
        QCOMPARE(get.RawQuery, query.mid(1));
        QCOMPARE(get.Target, "/dtos/tpartnerdto" + query);
        // Header names are found whatever their case: the request said "User-Agent". The values
        // stay as they were.
        QCOMPARE(get.Header("user-agent"), QByteArray("VorlanWin"));
        QCOMPARE(get.Header("Accept-Charset"), QByteArray("utf-8, *;q=0.8"));
        QVERIFY(!get.HasHeader("Accept-Language"));
        // A name for connection data, not a header that the client sent; it must not turn up among
        // the headers.
        QVERIFY(!get.HasHeader("REMOTE_ADDR"));
        QCOMPARE(get.Tenant, QString("acme"));
        QCOMPARE(get.UserName, QString("ana"));
        QCOMPARE(get.Status, 200);
        QCOMPARE(get.QueryItems().size(), 2);
        QCOMPARE(get.QueryItems().at(0).first, QByteArray("condition"));
        QCOMPARE(get.WireParam("condition"), condition);
        QCOMPARE(get.WireParam("options"), Options(true, false));
        // A parameter that was not sent reads as an empty object and not as an error.
        QCOMPARE(get.WireParam("sort"), QJsonObject());
        const TReceivedRequest& post = requests.at(1);
        QCOMPARE(post.Body, body);
        QCOMPARE(post.JsonBody().value("Name").toString(), QString("x"));
        QCOMPARE(post.Status, 201);
        QCOMPARE(FServer->Requests("POST", "/dtos/obj/.*").size(), 1);
        FServer->ClearRequests();
        QVERIFY(FServer->Requests().isEmpty());
    }

    void profileAndPassword()
    {
        const QJsonObject profile = Get("/users/me/profile").Object();
        QCOMPARE(profile.value("Username").toString(), QString("ana"));
        QCOMPARE(profile.value("Email").toString(), QString("ana@acme.example"));
        QCOMPARE(profile.value("FirstName").toString(), QString("Ana"));
        QCOMPARE(profile.value("SkinName").toString(), QString("White"));
        QVERIFY(profile.value("UserId").toInt() > 0);
        // These members are there as text even when init gave them no value, so a client needs no
        // check for null.
        for (const char* key : {"LastName", "NickName", "Avatar"})
            QVERIFY2(profile.value(QLatin1String(key)).isString(), key);

        // The account's own members stay; the rest changes.
        const QByteArray change =
            TTestServerWire::Compact({{"UserId", 77},
                                      {"Username", "mallory"},
                                      {"Email", "m@x"},
                                      {"FirstName", "Ana Maria"},
                                      {"NickName", "Aninha"},
                                      {"SkinName", "Dark"},
                                      {"Avatar", QString::fromLatin1(QByteArray("\x89PNG").toBase64())}});
        QCOMPARE(Send("PUT", "/users/me/profile", change).Status, 200L);
        const QJsonObject changed = Get("/users/me/profile").Object();
        QCOMPARE(changed.value("Username").toString(), QString("ana"));
        QCOMPARE(changed.value("Email").toString(), QString("ana@acme.example"));
        QCOMPARE(changed.value("UserId"), profile.value("UserId"));
        QCOMPARE(changed.value("FirstName").toString(), QString("Ana Maria"));
        QCOMPARE(changed.value("LastName").toString(), QString("Silva"));
        QCOMPARE(changed.value("SkinName").toString(), QString("Dark"));
        // Compared after decoding, as what matters is that the bytes of the picture come back.
        QCOMPARE(QByteArray::fromBase64(changed.value("Avatar").toString().toLatin1()), QByteArray("\x89PNG"));

        const auto password = [](const QString& ACurrent, const QString& ANew) {
            return TTestServerWire::Compact({{"CurPassword", QString::fromLatin1(ACurrent.toUtf8().toBase64())},
                                             {"NewPassword", QString::fromLatin1(ANew.toUtf8().toBase64())}});
        };
        const THttpResult wrong = Send("PUT", "/users/me/password", password("nope", "n3w"));
        // A wrong current password is a broken rule (422) and not a 401: the token is valid, and a
        // 401 would tell the client that its session is over.
        VerifyRestMessage(wrong, 422, "PUT", "/users/me/password");
        QCOMPARE(wrong.Object().value("ErrorClass").toString(), QString("EBusinessException"));
        QCOMPARE(Send("PUT", "/users/me/password", password("s3cret", "")).Status, 422L);
        QCOMPARE(Send("PUT", "/users/me/password", password("s3cret", "nov@ senha")).Status, 200L);
        // The old password has stopped working and the new one, with its space and "@", works.
        // Both are tried, since a change that merely added a password would pass the second check.
        QCOMPARE(HttpRequest("POST", FServer->Url("acme", "/auth/login"), Credentials("acme", "ana", "s3cret")).Status,
                 401L);
        QCOMPARE(
            HttpRequest("POST", FServer->Url("acme", "/auth/login"), Credentials("acme", "ana", "nov@ senha")).Status,
            200L);
    }

    void employeeOfTheUser()
    {
        // Seeded first so that it gets Id 1. The Id 2 expected below then proves that the employee
        // was found by user name and not taken as the first record. "ANA" also shows that case
        // does not matter.
        FServer->Seed("acme", "TEmployeeDto", QJsonObject{{"Username", "other"}, {"FirstName", "Outro"}});
        FServer->Seed("acme", "TEmployeeDto",
                      QJsonObject{{"Username", "ANA"}, {"FirstName", "Ana"}, {"ManagesCosts", true}});
        const THttpResult result = Get("/employees/me");
        QCOMPARE(result.Status, 200L);
        QCOMPARE(result.Object().value("Id").toInt(), 2);
        QCOMPARE(result.Object().value("ManagesCosts").toBool(), true);
    }

    void releasesAndUpgrader()
    {
        const QJsonArray releases{QJsonObject{{"Version", "1.0.2"},
                                              {"Date", "2024-06-10"},
                                              {"Items", QJsonArray{QJsonObject{{"Id", "VW-1"}, {"Description", "x"}}}}},
                                  QJsonObject{{"Version", "1.0.1"}, {"Date", "2024-05-02"}, {"Items", QJsonArray()}}};
        QCOMPARE(Get("/releases").Array(), QJsonArray());
        FServer->SetReleases(releases);
        QCOMPARE(Get("/releases").Array(), releases);

        // Without a newer version configured every version is current.
        QCOMPARE(Send("POST", "/upgrader?version=1.0.0.1", "").Status, 200L);
        FServer->SetUpgrade("1.2.0", "VorlanWinSetup-1.2.0.exe", QByteArray("MZ installer bytes"));
        // The status is the answer to the question whether the client is current: 409 means that a
        // newer version is waiting, 200 that none is.
        VerifyRestMessage(Send("POST", "/upgrader?version=1.1.9.9", ""), 409, "POST", "/upgrader");
        QCOMPARE(Send("POST", "/upgrader?version=1.2.0.0", "").Status, 200L);
        // Parts are compared as numbers: 10 is above 2, so 1.10 is newer than 1.2.0. Compared as
        // text it would be older.
        QCOMPARE(Send("POST", "/upgrader?version=1.10", "").Status, 200L);
        const THttpResult download = Get("/upgrader", "?appname=VorlanWin");
        QCOMPARE(download.Status, 200L);
        QCOMPARE(download.Body, QByteArray("MZ installer bytes"));
        QCOMPARE(download.Headers.value("content-disposition"),
                 QByteArray("attachment; filename=\"VorlanWinSetup-1.2.0.exe\""));
        QCOMPARE(Send("POST", "/upgrader?version=1.0", "").Status, 409L);
        // The same question without a token is refused before versions are compared.
        QCOMPARE(HttpRequest("POST", FServer->Url("acme", "/upgrader?version=1.0"), "").Status, 401L);
    }

    void demoSeed()
    {
        // A second server beside the one from init, as the demo data brings its own tenant and
        // users. Both run at the same time.
        TTestServer demo;
        QVERIFY(demo.Start());
        demo.SeedDemo();
        // Returns an empty token when the login fails, which the two checks after it catch before
        // the token is used.
        const auto login = [&](const QString& ALogin, const QString& APassword) {
            const THttpResult result =
                HttpRequest("POST", demo.Url("demo", "/auth/login"), Credentials("demo", ALogin, APassword));
            return QString::fromLatin1(result.Headers.value("authorization"));
        };
        const QString manager = login("gerente", "gerente123");
        const QString supervisor = login("supervisor", "supervisor123");
        QVERIFY(!manager.isEmpty());
        QVERIFY(!supervisor.isEmpty());
        const auto get = [&](const QString& AToken, const QString& APath, const QByteArray& AQuery = {}) {
            return HttpRequest("GET", demo.Url("demo", APath) + QString::fromLatin1(AQuery), {}, {Bearer(AToken)});
        };
        // The two accounts differ in this flag, so that both sides of what depends on it can be
        // seen with the demo data.
        QCOMPARE(get(manager, "/employees/me").Object().value("ManagesCosts").toBool(), true);
        QCOMPARE(get(supervisor, "/employees/me").Object().value("ManagesCosts").toBool(), false);
        QCOMPARE(get(manager, "/users/me/profile").Object().value("FirstName").toString(), QString("Mariana"));
        QVERIFY(get(manager, "/releases").Array().size() >= 1);

        // Active partners sorted by name, as a search window asks for them.
        const QByteArray query =
            WireQuery({{"condition", Cond("IsAnd", {Item("Inactive", "False", "ftBoolean", "Equal")})},
                       {"sort", Sort({SortItem("Name", "Asc")})},
                       {"options", Options(true, false)}});
        const QJsonArray partners = get(manager, "/dtos/tpartnerdto", query).Array();
        QVERIFY(partners.size() >= 3);
        QString previous;
        for (const QJsonValue& value : partners) {
            const QJsonObject partner = value.toObject();
            QCOMPARE(partner.value("Inactive").toBool(), false);
            // Compared without case, as the server sorts. The text before the first name is empty,
            // so the first comparison holds for any name.
            QVERIFY(partner.value("Name").toString().compare(previous, Qt::CaseInsensitive) >= 0);
            QVERIFY(!partner.contains("Addresses"));
            previous = partner.value("Name").toString();
        }
        // Without the condition the list must be longer, so the demo data has at least one
        // inactive partner and the filter really removed something.
        QVERIFY(partners.size() < get(manager, "/dtos/tpartnerdto").Array().size());

        // The company names the current hour-cost table; the tables come with their items.
        const QJsonObject company = get(manager, "/dtos/tenterprisedto/first").Object();
        const QJsonArray tables =
            get(manager, "/dtos/thourcosttabledto", WireQuery({{"options", Options(false, true)}})).Array();
        // The checks in the loop apply to the current table alone. If no table were current they
        // would be skipped without a failure, which the check of this flag after the loop
        // prevents.
        bool current = false;
        for (const QJsonValue& value : tables) {
            const QJsonObject table = value.toObject();
            if (!table.value("Current").toBool())
                continue;
            current = true;
            QCOMPARE(table.value("Id"), company.value("DefHourCostTableId"));
            QVERIFY(!table.value("Items").toArray().isEmpty());
            // Each item has to point back to the table it is nested in.
            for (const QJsonValue& item : table.value("Items").toArray())
                QCOMPARE(item.toObject().value("HourCostTableId"), table.value("Id"));
        }
        QVERIFY(current);
        for (const char* cls : {"tjobtypedto", "tjobresourcedto", "tshiftdto", "tjobdowntimedto", "temployeedto"})
            QVERIFY2(!get(manager, QStringLiteral("/dtos/") + QLatin1String(cls)).Array().isEmpty(), cls);
    }

    void standaloneProgram()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QTcpServer probe;
        // Without a port given, the system picks a free one. The probe is closed again so that the
        // program can take that port.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();

        QProcess server;
        // Error output is joined with normal output, so the one read at the end has the log
        // wherever the program writes it.
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(VW_TESTSERVER_EXE, {"--port", QString::number(port), "--data", data.path(), "--seed",
                                         TTestServer::SourcePath("testserver/seed/demo.json")});
        QVERIFY(server.waitForStarted());
        const QString base = QStringLiteral("http://demo.localhost:%1").arg(port);
        // waitForStarted says only that the process runs, not that it listens yet. The health
        // check is repeated with a short timeout of its own until it answers.
        QTRY_VERIFY_WITH_TIMEOUT(HttpRequest("GET", base + "/healthcheck", {}, {}, 500).Status == 200, WaitMs);
        const THttpResult login =
            HttpRequest("POST", base + "/auth/login", Credentials("demo", "gerente", "gerente123"));
        QCOMPARE(login.Status, 200L);
        const QByteArray token = login.Headers.value("authorization");
        // The query "x=1" has no meaning for the route. It is there to see later that the log
        // leaves query strings out.
        QCOMPARE(HttpRequest("GET", base + "/dtos/tpartnerdto?x=1", {}, {Bearer(QString::fromLatin1(token))}).Status,
                 200L);
        QCOMPARE(HttpRequest("POST", base + "/auth/login", Credentials("demo", "gerente", "wrong")).Status, 401L);

        // Asks the program to end instead of killing it, so it can close its store and write out
        // its log before the output is read.
        server.terminate();
        QVERIFY(server.waitForFinished(WaitMs));
        const QByteArray log = server.readAll();
        QVERIFY2(log.contains("POST /auth/login 200"), log.constData());
        QVERIFY2(log.contains("GET /dtos/tpartnerdto 200"), log.constData());
        // The log names method, path and status. Token, password and query string were all part of
        // the requests above and must not be in it.
        QVERIFY(!log.contains(token));
        QVERIFY(!log.contains("gerente123"));
        QVERIFY(!log.contains("x=1"));
        QVERIFY(QFile::exists(data.filePath("vorlan-testserver.sqlite3")));

        // A second start keeps the store and does not seed again.
        server.start(VW_TESTSERVER_EXE, {"--port", QString::number(port), "--data", data.path(), "--seed",
                                         TTestServer::SourcePath("testserver/seed/demo.json")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(HttpRequest("GET", base + "/healthcheck", {}, {}, 500).Status == 200, WaitMs);
        // The account can come only from the kept store, since the check at the end shows that the
        // seed file was not read in again.
        QCOMPARE(HttpRequest("POST", base + "/auth/login", Credentials("demo", "gerente", "gerente123")).Status, 200L);
        server.terminate();
        QVERIFY(server.waitForFinished(WaitMs));
        QVERIFY(server.readAll().contains("seed skipped"));
    }
};

// Runs without a display but still has an event loop, which the sockets, timers and waiting macros
// need.
QTEST_GUILESS_MAIN(TestTestServer)
#include "tst_testserver.moc"

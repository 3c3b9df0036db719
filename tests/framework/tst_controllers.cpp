/*
 * Exercises the controllers end to end: a test server is started once, the process-wide REST
 * client is pointed at it, and each test compares both the objects returned and the raw request
 * the server recorded. Before a test function or data row runs, a new tenant, user and token are
 * made and written to the shared client settings, so a test that changes those settings must put
 * them back only if it relies on them later or moves the port. Answers come either from the
 * server's own store, filled through seeding, or from a scripted answer queued for a method and
 * path. The last tests run the controllers on worker threads and end with a shutdown of those
 * threads.
 */
#include "rest_fixture.h"

#include "Controller.Auth.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Async.Thread.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Http.Exceptions.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Model.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

// How long a wait for a state gives it: far above what a loaded machine (two busy cores, sanitizers)
// takes; a wait ends as soon as its state is there.
constexpr int WaitMs = 60000;

// The record and login controllers against the test server: the requests they send and the objects
// they build from the answers.
class TestControllers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestServer> FServer;
    // Token of the current tenant's user, kept so that tests that clear or replace the client's
    // token can set it again.
    QString FToken;
    QString FTenant; // a fresh tenant per test: an empty store without restarting the server
    // Counts up over the whole run and is not reset, so a tenant name does not come back within
    // one run.
    int FTenantCount = 0;
    // Class handed to the untyped overloads, which return base objects that the tests cast to
    // TPartnerDto. In the request path it shows up in lower case, as in /dtos/tpartnerdto.
    const QMetaObject* FPartner = &TPartnerDto::staticMetaObject;

    // Stores one partner for the current tenant without going through the client, so it leaves the
    // controllers out of the setup. The other values follow from the arguments: "Zeta" with code 1
    // gets credit 1.5 and the phone "Zeta-1". The stored record is returned, and its Id can be
    // used for a later lookup.
    QJsonObject SeedPartner(const QString& AName, int ACode, bool AInactive = false, const QString& ASlug = {})
    {
        QJsonObject record{{"Name", AName},
                           {"Code", ACode},
                           {"Credit", ACode * 1.5},
                           {"Inactive", AInactive},
                           {"Phones", QJsonArray{QJsonObject{{"Phone", AName + "-1"}}}}};
        // Without a slug the field is left out instead of being sent empty; the server then
        // supplies one, which the first reading test checks on Zeta.
        if (!ASlug.isEmpty())
            record.insert("Slug", ASlug);
        return FServer->Seed(FTenant, "TPartnerDto", record);
    }
    // Keeps the order of the list, so comparing the result also checks sorting. The cast is
    // unchecked: the list must hold TPartnerDto objects.
    static QStringList Names(const TObjectListBase& AList)
    {
        QStringList names;
        for (qsizetype i = 0; i < AList.Count(); ++i)
            names << static_cast<TPartnerDto*>(AList.ItemAt(i))->FName;
        return names;
    }
    // Gives the next test its own tenant (acme1, acme2 and so on) and makes the client use it.
    // Recorded requests and scripted answers are dropped too, because tests look at the last
    // request or count requests, and an answer left over from a failed test would otherwise be
    // served to the next one.
    void ResetStore()
    {
        FTenant = QStringLiteral("acme%1").arg(++FTenantCount);
        FServer->AddUser(FTenant, "ana", "secret", "ana@acme.example");
        FToken = FServer->IssueToken(FTenant, "ana");
        TRestClient::GetRestClientConfig()->SetSubDomain(FTenant);
        TRestClient::SetAuthToken(FToken);
        FServer->ClearRequests();
        FServer->ClearScripts();
    }

private slots:
    // Qt Test calls this once before the first test. The server has to be running before the
    // client is configured, because its port is read from it.
    void initTestCase()
    {
        THttpRequest::GlobalInit();
        RegisterFrameworkClasses();
        TModel::RegisterDto<TPartnerDto>();
        TModel::RegisterDto<TPartnerPhoneDto>();
        // The handler given here ignores the exception it receives; tests that care about a
        // failure in a task set their own handler on that task.
        TAsyncBuilder::Build([](const std::exception_ptr&) {});
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        auto config = TRestClientBuilder::NewConfig();
        config->SetServer(TTestServer::HostName())->SetPort(FServer->Port());
        // The two hooks apply to the client as a whole. The error tests below depend on them,
        // since an error status reaches the caller as an exception through the hook.
        TRestClientBuilder::Build(config, &TestBeforeHook, &TestAfterHook);
        TRestClient::SetUserAgent("VorlanWin");
    }
    // Qt Test calls this before every test function, and for data-driven tests before every row,
    // so rows do not share records either.
    void init() { ResetStore(); }
    // Runs once after the last test and takes down the server before the client and async
    // singletons.
    void cleanupTestCase()
    {
        FServer.reset();
        TRestClientContainerSingleton::ReleaseInstance();
        TAsyncContainerSingleton::ReleaseInstance();
    }

    // ---- login ----------------------------------------------------------------------------------

    void login()
    {
        // The client must hold no token here, because the test checks further down that the login
        // request has no Authorization header.
        TRestClient::SetAuthToken({});
        // A recognisable old value shows whether Login really writes its output argument.
        QString token = "stale";
        TAuthController::Login(FTenant, "ana", "secret", token);
        QVERIFY(!token.isEmpty() && token != "stale");

        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Target, QByteArray("/auth/login"));
        // Compared as bytes, so the order of the keys and the absence of spaces count as well. The
        // password does not travel as typed but in an encoded form.
        QCOMPARE(sent.Body,
                 R"({"TenantId":")" + FTenant.toUtf8() + R"(","EmailOrUsername":"ana","RawPassword":"c2VjcmV0"})");
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!sent.HasHeader("Authorization"));
        QCOMPARE(sent.Status, 200);

        // The token is what later requests carry.
        TRestClient::SetAuthToken(token);
        // The server records which user it resolved from the token, so this proves that the token
        // is accepted and belongs to the user who logged in.
        TRestClient::New().Resource("/users/me/profile").Get();
        QCOMPARE(FServer->LastRequest().UserName, QStringLiteral("ana"));
    }

    // Each row gives the scripted answer, the password and the exact exception class expected. An
    // empty answer means that nothing is scripted and the server itself judges the password.
    void loginFailures_data()
    {
        QTest::addColumn<TScriptedAnswer>("answer");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << TScriptedAnswer{} << "wrong"
                                        << "ERestClientRequestException";
        // The status is a success, so the request itself does not fail; the missing token is what
        // raises, and with the general exception class instead of the request one.
        QTest::newRow("no token in the answer") << TScriptedAnswer{.Status = 200, .Body = "{}"} << "secret"
                                                << "ERestClientException";
        // A header holding only spaces counts as no token.
        QTest::newRow("blank token in the answer")
            << TScriptedAnswer{.Status = 200, .Body = "{}", .Headers = {{"Authorization", "  "}}} << "secret"
            << "ERestClientException";
        QTest::newRow("server error") << TScriptedAnswer::Error(500) << "secret"
                                      << "ERestClientRequestException";
    }
    void loginFailures()
    {
        QFETCH(TScriptedAnswer, answer);
        QFETCH(QString, password);
        QFETCH(QString, error);
        TRestClient::SetAuthToken({});
        // Status 0 marks the row without a script; there the request goes to the server's normal
        // login handling.
        if (answer.Status)
            FServer->ScriptNext("POST", "/auth/login", answer);
        QString token = "stale";
        try {
            TAuthController::Login(FTenant, "ana", password, token);
            QFAIL("no exception");
        } catch (const ERestClientException& e) {
            // The handler catches the base class so that both kinds arrive here, and the class
            // name then tells them apart.
            QCOMPARE(e.ClassName(), error);
        }
        // The old value must be gone after a failure too, so a caller cannot carry on with a token
        // from an earlier login.
        QVERIFY(token.isEmpty());
    }

    // HTTP/2 servers send header names in lower case; the token is taken as the server sent it.
    void loginReadsTheHeaderWithoutCase()
    {
        // The body is empty although the status is 200: the token comes from the header alone.
        FServer->ScriptNext("POST", "/auth/login",
                            {.Status = 200, .Body = "", .Headers = {{"authorization", "tok-lower.case"}}});
        QString token;
        // The overload without a tenant still sends TenantId, as an empty string, and an empty
        // password stays empty. The comparison below is between JSON objects, so key order does
        // not matter there.
        TAuthController::Login("ana", "", token);
        QCOMPARE(token, QStringLiteral("tok-lower.case"));
        QCOMPARE(FServer->LastRequest().JsonBody(),
                 (QJsonObject{{"TenantId", ""}, {"EmailOrUsername", "ana"}, {"RawPassword", ""}}));
    }

    void recoverAndLogout()
    {
        TRestClient::SetAuthToken({});
        // The plus sign has to arrive as %2B, since a bare plus in a query string is commonly read
        // as a space, which would change the address.
        TAuthController::Recover(FTenant, "ana+1@acme.example");
        TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Target, "/auth/recover?TenantId=" + FTenant.toUtf8() + "&EmailOrUsername=ana%2B1%40acme.example");
        QVERIFY(sent.Body.isEmpty());
        QVERIFY(!sent.HasHeader("Content-Type"));
        QCOMPARE(sent.Status, 200);

        // An ampersand inside a value must not start a new parameter: the server sees one item
        // whose value is the whole text. It also shows that Recover without a tenant leaves
        // TenantId out, whereas Login sends it empty.
        TAuthController::Recover("a&TenantId=evil");
        sent = FServer->LastRequest();
        QCOMPARE(sent.QueryItems().size(), 1);
        QCOMPARE(sent.QueryValue("EmailOrUsername"), QByteArray("a&TenantId=evil"));

        // Recover ran without a token; logging out is done with the token of the current tenant's
        // user.
        TRestClient::SetAuthToken(FToken);
        TAuthController::Logout();
        sent = FServer->LastRequest();
        QCOMPARE(sent.Target, QByteArray("/auth/logout"));
        QVERIFY(sent.Body.isEmpty());
        QCOMPARE(sent.Status, 200);
    }

    // ---- reading --------------------------------------------------------------------------------

    void selectAllWithNestedConditionAndSort()
    {
        // The records are chosen so that each part of the condition decides at least one of them.
        // Alfa fails both alternatives, Gama has a high enough code but is inactive, Zeta passes
        // by name only, Beta sits exactly on the limit of 12 and Omega lies above it.
        SeedPartner("Alfa", 5);
        SeedPartner("Beta", 12);
        SeedPartner("Gama", 30, true);
        SeedPartner("Zeta", 1);
        SeedPartner("Omega", 20);

        auto query = TQuerying::New();
        // AddOrCondition returns the nested condition, so the two criteria chained after it land
        // inside that one. The whole reads: not inactive, and either code at least 12 or name
        // starting with "Ze".
        query->GetCondition()
            ->AddEqualCriteria("Inactive", false)
            ->AddOrCondition()
            ->AddGreatherThanOrEqualCriteria("Code", 12)
            ->AddStartsWithCriteria("Name", "Ze");
        query->GetSort()->AddItem("Name", TQueryingSortEnum::Desc);
        query->GetOptions()->SetLoadDetails(true);

        // The untyped form returns a base list owned by the caller; descending by name gives Zeta,
        // Omega, Beta.
        const std::unique_ptr<TObjectListBase> list = TMainDtoController::SelectAll(FPartner, query);
        QCOMPARE(Names(*list), (QStringList{"Zeta", "Omega", "Beta"}));
        auto* zeta = static_cast<TPartnerDto*>(list->ItemAt(0));
        QCOMPARE(zeta->FCode, 1);
        QCOMPARE(zeta->FCredit, 1.5);
        QVERIFY(zeta->Id() > 0 && !zeta->Slug().isEmpty());
        QCOMPARE(zeta->Phones()->Count(), 1);
        QCOMPARE(zeta->Phones()->First()->FPhone, QStringLiteral("Zeta-1"));

        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("GET"));
        QCOMPARE(sent.Path, QStringLiteral("/dtos/tpartnerdto"));
        QCOMPARE(sent.QueryItems().size(), 3); // condition, sort, options
        // The nested alternative is sent as a condition within the condition, not flattened into
        // the outer criteria.
        QCOMPARE(sent.WireParam("condition")["Conditions"].toArray().size(), 1);
        QCOMPARE(sent.WireParam("sort")["Items"].toArray().first()["Field"].toString(), QStringLiteral("Name"));
        QCOMPARE(sent.Header("User-Agent"), QByteArray("VorlanWin"));

        // The typed form gives the same records.
        const auto typed = TMainDtoController::SelectAll<TPartnerDto>(query);
        // The same query object is used a second time, so the first call must have left it
        // unchanged.
        QCOMPARE(typed->Count(), 3);
        QCOMPARE(typed->First()->FName, QStringLiteral("Zeta"));
    }

    // With no query there is no filter, so the inactive partner is returned as well, and the
    // target carries no question mark or empty parameters.
    void selectAllWithoutQuery()
    {
        SeedPartner("Alfa", 1);
        SeedPartner("Beta", 2, true);
        const auto list = TMainDtoController::SelectAll<TPartnerDto>();
        QCOMPARE(list->Count(), 2);
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto"));
    }

    void select()
    {
        // Sorting by Id makes the answer definite when several records share a name: of the three
        // called "Same", the first one seeded, with code 1, is expected.
        auto byName = [](const QString& AName) {
            auto query = TQuerying::New();
            query->GetCondition()->AddEqualCriteria("Name", AName);
            query->GetSort()->AddItem("Id", TQueryingSortEnum::Asc);
            return query;
        };
        // No match gives a null pointer in both forms. This differs from the navigation calls,
        // where a missing record raises an exception.
        QVERIFY(!TMainDtoController::Select(FPartner, byName("nobody")));
        QVERIFY(!TMainDtoController::Select<TPartnerDto>(byName("nobody")));

        SeedPartner("Same", 1);
        const QJsonObject second = SeedPartner("Same", 2, false, "slug-two");
        SeedPartner("Same", 3);
        std::unique_ptr<TJsonObject> first = TMainDtoController::Select(FPartner, byName("Same"));
        QVERIFY(first);
        QCOMPARE(first->ClassName(), QStringLiteral("TPartnerDto"));
        QCOMPARE(static_cast<TPartnerDto*>(first.get())->FCode, 1);

        // A string argument is taken as a slug and turned into an ordinary equality condition,
        // which the comparison below spells out field by field.
        const std::unique_ptr<TJsonObject> bySlug = TMainDtoController::Select(FPartner, QStringLiteral("slug-two"));
        QCOMPARE(static_cast<TPartnerDto*>(bySlug.get())->FCode, 2);
        QCOMPARE(
            FServer->LastRequest().WireParam("condition")["Items"].toArray().first().toObject(),
            (QJsonObject{{"Field", "Slug"}, {"Value", "slug-two"}, {"FieldType", "ftString"}, {"Relation", "Equal"}}));

        const int id = second["Id"].toInt();
        // An integer argument selects by number, so the condition is sent with the field type
        // ftInteger and not ftString.
        const std::unique_ptr<TJsonObject> byId = TMainDtoController::Select(FPartner, id);
        QCOMPARE(static_cast<TPartnerDto*>(byId.get())->Slug(), QStringLiteral("slug-two"));
        QCOMPARE(FServer->LastRequest().WireParam("condition")["Items"].toArray().first()["FieldType"].toString(),
                 QStringLiteral("ftInteger"));
    }

    // Checks the four navigation routes on a store of three records. Seen from the middle one, s2,
    // next is C and prior is A.
    void navigation()
    {
        SeedPartner("A", 1, false, "s1");
        SeedPartner("B", 2, false, "s2");
        SeedPartner("C", 3, false, "s3");
        QCOMPARE(TMainDtoController::SelectFirst<TPartnerDto>()->FName, QStringLiteral("A"));
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/first"));
        // The returned pointer is a temporary that lives until the end of the whole comparison, so
        // reading the name through get() is valid here; the raw pointer must not be kept beyond
        // the statement.
        QCOMPARE(static_cast<TPartnerDto*>(TMainDtoController::SelectLast(FPartner).get())->FName, QStringLiteral("C"));
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/last"));
        QCOMPARE(static_cast<TPartnerDto*>(TMainDtoController::SelectFirst(FPartner).get())->FName,
                 QStringLiteral("A"));
        QCOMPARE(static_cast<TPartnerDto*>(TMainDtoController::SelectNext(FPartner, "s2").get())->FName,
                 QStringLiteral("C"));
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/s2/next"));
        QCOMPARE(static_cast<TPartnerDto*>(TMainDtoController::SelectPrior(FPartner, "s2").get())->FName,
                 QStringLiteral("A"));
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/s2/prior"));
    }

    // A missing record is the request exception with HttpStatus 404, which callers catch.
    void missingRecordIsNotFound_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("after the last") << 0;
        QTest::newRow("before the first") << 1;
        QTest::newRow("unknown slug") << 2;
        QTest::newRow("empty class") << 3;
    }
    void missingRecordIsNotFound()
    {
        QFETCH(int, kind);
        // The last row needs a class without records; the other three need exactly one, so that it
        // has neither a successor nor a predecessor.
        if (kind != 3)
            SeedPartner("A", 1, false, "s1");
        try {
            switch (kind) {
            case 0:
                TMainDtoController::SelectNext(FPartner, "s1");
                break;
            case 1:
                TMainDtoController::SelectPrior(FPartner, "s1");
                break;
            case 2:
                TMainDtoController::SelectNext(FPartner, "nope");
                break;
            default:
                TMainDtoController::SelectFirst<TPartnerDto>();
            }
            // Reached only when the call returns normally, which would mean that the missing
            // record went unnoticed.
            QFAIL("no exception");
        } catch (const ERestClientRequestException& e) {
            QVERIFY(e.IsNotFound());
            QCOMPARE(e.RestMessage().HttpStatus(), 404);
            QVERIFY(!e.RestMessage().ErrorDetails().isEmpty());
        }
        // Confirms that the 404 was sent by the server and not made up on the client side.
        QCOMPARE(FServer->LastRequest().Status, 404);
    }

    // ---- writing --------------------------------------------------------------------------------

    void insertByChangeSet()
    {
        TChangeDto change;
        auto partner = std::make_unique<TPartnerDto>();
        partner->SetSlug("0123456789abcdef0123456789abcdef");
        // A negative Id marks the record as not stored yet; the stored object must come back with
        // a positive one.
        partner->SetId(-1);
        partner->FName = "Nova";
        partner->FCode = 7;
        partner->Phones()->Add()->FPhone = "555";
        // Taken before the move, since the local pointer is empty afterwards. The change set keeps
        // the record alive, so this pointer is valid as long as the change set is.
        const TPartnerDto* sentObject = partner.get();
        change.SetChangeObj(std::move(partner));
        change.ChangeLogs()->Add(
            std::make_unique<TChangeLogDto>(sentObject->Slug(), "TPartnerDto", TChangeEnum::Inserted));

        const std::unique_ptr<TJsonObject> stored = TMainDtoController::Insert(FPartner, change);
        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Target, QByteArray("/dtos/tpartnerdto"));
        // The body is the whole change set, serialized again here for comparison, so nothing may
        // alter it between the call and this line.
        QCOMPARE(sent.Body, TJsonUtils::SaveObjectToUtf8(&change));
        QCOMPARE(sent.JsonBody()["ChangeLogs"].toArray().first()["DtoChange"].toString(), QStringLiteral("Inserted"));
        QCOMPARE(sent.Status, 201);

        // A new object from the answer, not the change set's record.
        auto* record = static_cast<TPartnerDto*>(stored.get());
        QVERIFY(record != sentObject);
        QVERIFY(record->Id() > 0);
        QCOMPARE(record->Version(), 1);
        QCOMPARE(record->FName, QStringLiteral("Nova"));
        QCOMPARE(record->Phones()->Count(), 1);
        // The record that was sent keeps its Id of -1: the server's values appear only in the
        // returned object.
        QCOMPARE(sentObject->Id(), -1);
        QCOMPARE(FServer->Records(FTenant, "TPartnerDto").size(), 1);
    }

    // Sends the record itself, without a change set, to the separate /dtos/obj route. No class is
    // passed, so the route name comes from the object.
    void insertWholeRecord()
    {
        TPartnerDto partner;
        partner.SetSlug("fedcba9876543210fedcba9876543210");
        partner.FName = "Inteiro";
        const std::unique_ptr<TJsonObject> stored = TMainDtoController::Insert(partner);
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/obj/tpartnerdto"));
        QCOMPARE(FServer->LastRequest().Body, partner.SaveToString().toUtf8());
        QCOMPARE(stored->ClassName(), QStringLiteral("TPartnerDto"));
        QVERIFY(static_cast<TPartnerDto*>(stored.get())->Id() > 0);
    }

    void updateAndDelete()
    {
        SeedPartner("Velho", 1, false, "s1");
        TChangeDto change;
        auto partner = std::make_unique<TPartnerDto>();
        partner->SetSlug("s1");
        // As read: the server refuses a change of another version than the stored one.
        partner->SetVersion(1);
        partner->FName = "Novo";
        change.SetChangeObj(std::move(partner));
        change.ChangeLogs()->Add(std::make_unique<TChangeLogDto>("s1", "TPartnerDto", TChangeEnum::Updated));
        // Storing raises the version from 1 to 2, which the checks below read straight from the
        // server's store.
        TMainDtoController::Update(FPartner, change, "s1");
        TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Target, QByteArray("/dtos/tpartnerdto/s1"));
        QCOMPARE(sent.Body, TJsonUtils::SaveObjectToUtf8(&change));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(FServer->Records(FTenant, "TPartnerDto").first()["Name"].toString(), QStringLiteral("Novo"));
        QCOMPARE(FServer->Records(FTenant, "TPartnerDto").first()["Version"].toInt(), 2);

        TPartnerDto whole;
        whole.SetSlug("s1");
        // The version must follow the update just made: 2 is now the stored one, and this second
        // update raises it to 3.
        whole.SetVersion(2);
        whole.FName = "Inteiro";
        TMainDtoController::Update(whole, "s1");
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/obj/tpartnerdto/s1"));
        QCOMPARE(FServer->Records(FTenant, "TPartnerDto").first()["Version"].toInt(), 3);

        TMainDtoController::Delete(FPartner, "s1");
        sent = FServer->LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("DELETE"));
        QCOMPARE(sent.Target, QByteArray("/dtos/tpartnerdto/s1"));
        QVERIFY(sent.Body.isEmpty());
        QCOMPARE(sent.Status, 204);
        QVERIFY(FServer->Records(FTenant, "TPartnerDto").isEmpty());

        // The answer of a write is not read, but its status still raises through the hook.
        QVERIFY_THROWS_EXCEPTION(ERestClientRequestException, TMainDtoController::Delete(FPartner, "s1"));
        // A success status with an unreadable body must pass without an exception. The scripted
        // answer also makes it irrelevant that the store has no record s2.
        FServer->ScriptNext("PUT", "/dtos/tpartnerdto/s2", {.Status = 200, .Body = "not json"});
        TMainDtoController::Update(FPartner, change, "s2");
    }

    // A slug is one path segment: whatever it holds cannot reach another route.
    void slugsAreEncoded()
    {
        // The pattern matches every path, so the call gets its answer wherever the request ends
        // up, and the check of the target decides the test.
        FServer->ScriptNext("GET", ".*", {.Status = 200, .Body = R"({"Name":"x"})"});
        TMainDtoController::SelectPrior(FPartner, "a/../../auth/x?y#z");
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/a%2F..%2F..%2Fauth%2Fx%3Fy%23z/prior"));
        FServer->ScriptNext("GET", ".*", {.Status = 200, .Body = R"({"Name":"x"})"});
        // Percent encoding normally leaves dots alone, but a segment of just two dots means the
        // parent path and could be resolved away, so here they are encoded. In the longer slug
        // above the dots stay, because its slashes are encoded and it remains one segment.
        TMainDtoController::SelectNext(FPartner, "..");
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto/%2E%2E/next"));
    }

    // ---- failures -------------------------------------------------------------------------------

    void errorStatusesRaiseThroughTheHook_data()
    {
        QTest::addColumn<TScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::newRow("business error") << TScriptedAnswer::Error(422, "EBusinessException", "Invalid record",
                                                                  {{"Name", "Nome obrigatório"}})
                                        << "ERestClientRequestException" << 422;
        QTest::newRow("bad request") << TScriptedAnswer::Error(400) << "ERestClientRequestException" << 400;
        QTest::newRow("html error page") << TScriptedAnswer{.Status = 500,
                                                            .Body = "<html>oops</html>",
                                                            .Headers = {{"Content-Type", "text/html"}}}
                                         << "ETestHttpStatusException" << 500;
        QTest::newRow("maintenance") << TScriptedAnswer{.Status = 503, .Body = ""} << "ETestHttpStatusException" << 503;
    }
    void errorStatusesRaiseThroughTheHook()
    {
        QFETCH(TScriptedAnswer, answer);
        QFETCH(QString, error);
        QFETCH(int, status);
        FServer->ScriptNext("GET", "/dtos/tpartnerdto", answer);
        // Both handlers compare the class name with the row's, so an exception of the other kind
        // fails the row even though it is caught. An exception of any third type leaves the
        // function and fails the test too.
        try {
            TMainDtoController::SelectAll<TPartnerDto>();
            QFAIL("no exception");
        } catch (const ERestClientRequestException& e) {
            QCOMPARE(e.ClassName(), error);
            QCOMPARE(e.RestMessage().HttpStatus(), status);
            if (status == 422) {
                QCOMPARE(e.RestMessage().ErrorClass(), QStringLiteral("EBusinessException"));
                QString text;
                // Messages are looked up by field name, and the accented text must survive the
                // trip through JSON unchanged.
                QVERIFY(e.RestMessage().Messages().TryGetValue("Name", text));
                QCOMPARE(text, QStringLiteral("Nome obrigatório"));
            }
        } catch (const ETestHttpStatusException& e) {
            QCOMPARE(e.ClassName(), error);
            QCOMPARE(e.FStatus, status);
        }
    }

    // All these answers have status 200, so the failure can only come from reading the body.
    void badAnswersRaiseJsonErrors_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("record that is not JSON")
            << QByteArray("/dtos/tpartnerdto/first") << QByteArray("<html></html>");
        QTest::newRow("record of the wrong type")
            << QByteArray("/dtos/tpartnerdto/first") << QByteArray(R"({"Code":"x"})");
        QTest::newRow("list that is not an array") << QByteArray("/dtos/tpartnerdto") << QByteArray(R"({"Name":"x"})");
        // The first record is complete and the second is cut off; the call raises instead of
        // returning a list with the one good record.
        QTest::newRow("list cut short") << QByteArray("/dtos/tpartnerdto") << QByteArray("[{\"Name\":\"x\"},{\"Na");
        // An empty body is an error when a record is expected; it does not become a null pointer.
        QTest::newRow("empty record") << QByteArray("/dtos/tpartnerdto/first") << QByteArray("");
    }
    void badAnswersRaiseJsonErrors()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        FServer->ScriptNext("GET", QString::fromLatin1(path), {.Status = 200, .Body = body});
        // The path chooses the call: one that ends in "first" reads a single record, the plain one
        // reads a list.
        if (path.endsWith("first"))
            QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization, TMainDtoController::SelectFirst(FPartner));
        else
            QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization, TMainDtoController::SelectAll(FPartner));
    }

    void connectionFailuresPassUnchanged()
    {
        FServer->ScriptNext("GET", "/dtos/tpartnerdto", {.CloseConnection = true});
        QVERIFY_THROWS_EXCEPTION(EHttpConnectionException, TMainDtoController::SelectAll<TPartnerDto>());
        // Here the transport breaks off in the middle of the body, which counts as a connection
        // failure. Broken JSON in a body that arrived in full is a JSON error instead, as the test
        // above shows.
        FServer->ScriptNext("GET", "/dtos/tpartnerdto/first", {.TruncateBody = true});
        SeedPartner("A", 1);
        QVERIFY_THROWS_EXCEPTION(EHttpConnectionException, TMainDtoController::SelectFirst<TPartnerDto>());
    }

    // The way windows call the controllers: the request on a worker, the result handed over on the UI
    // thread, a missing record recognised in the intercept step.
    void insideBackgroundTasks()
    {
        SeedPartner("A", 1, false, "s1");
        // The list is made on the worker and read in a later callback, so both lambdas share one
        // slot that lives as long as either of them.
        auto result = std::make_shared<std::unique_ptr<TObjectList<TPartnerDto>>>();
        // This and the list of names are captured by reference. That works because the task is
        // waited for, so Execute does not return before the callbacks are done with them.
        QThread* worker = nullptr;
        QStringList shown;
        TAsync::New()
            ->SetOnExecute([result, &worker] {
                worker = QThread::currentThread();
                *result = TMainDtoController::SelectAll<TPartnerDto>();
            })
            ->SetOnSuccess([result, &shown] {
                for (const TPartnerDto* partner : **result)
                    shown << partner->FName;
            })
            ->SetWaitFor(true)
            ->Execute();
        QVERIFY(worker && worker != QThread::currentThread());
        QCOMPARE(shown, QStringList{"A"});

        bool notFound = false;
        bool handled = false;
        TAsync::New()
            ->SetOnExecute([this] { TMainDtoController::SelectNext(FPartner, "s1"); })
            ->SetOnInterceptExceptionHandle([&](const std::exception_ptr& AException, bool& AContinue) {
                // The pointer hides the type of the exception; throwing it again is how the
                // handler finds out which one it is.
                try {
                    std::rethrow_exception(AException);
                } catch (const ERestClientRequestException& e) {
                    notFound = e.IsNotFound();
                    // Setting this to false ends the handling here, so the task's own exception
                    // handler is not called, which the last check confirms. For any other
                    // exception the value is left as it was given.
                    AContinue = !notFound;
                } catch (...) {
                }
            })
            ->SetOnExceptionHandle([&](const std::exception_ptr&) { handled = true; })
            ->SetWaitFor(true)
            ->Execute();
        QVERIFY(notFound);
        QVERIFY(!handled);
    }

    // The windows' requests each run on a worker thread of its own: the connections are the program's, not
    // the threads', so a series of requests reuses one connection, and requests made at once use one each.
    void workerTasksReuseConnections()
    {
        // A server of its own, whose idle connections stay open however slowly the machine runs the test.
        TTestServer server;
        server.Server().SetKeepAliveTimeout(300);
        QVERIFY(server.Start());
        server.AddUser("plant", "ana", "secret");
        server.Seed("plant", "TPartnerDto", QJsonObject{{"Name", "A"}});
        // The port and tenant belong to the shared client settings, so the old port is kept here
        // to return to the common server afterwards.
        const int port = TRestClient::GetRestClientConfig()->GetPort();
        TRestClient::GetRestClientConfig()->SetPort(server.Port())->SetSubDomain("plant");
        TRestClient::SetAuthToken(server.IssueToken("plant", "ana"));
        // Runs on every way out, including a failed check that returns early. It is declared after
        // the local server, so the settings point back to the common one before the local one is
        // destroyed.
        const auto restore = qScopeGuard([this, port] {
            TRestClient::GetRestClientConfig()->SetPort(port)->SetSubDomain(FTenant);
            TRestClient::SetAuthToken(FToken);
        });

        QStringList names;
        // Each task is waited for before the next begins, so at most one request is open at a time
        // and a single accepted connection must serve all twenty.
        for (int task = 0; task < 20; ++task) {
            auto result = std::make_shared<std::unique_ptr<TObjectList<TPartnerDto>>>();
            TAsync::New()
                ->SetOnExecute([result] { *result = TMainDtoController::SelectAll<TPartnerDto>(); })
                ->SetOnSuccess([result, &names] { names << (*result)->First()->FName; })
                ->SetWaitFor(true)
                ->Execute();
        }
        QCOMPARE(names.size(), 20);
        QCOMPARE(server.Requests("GET", "/dtos/tpartnerdto").size(), 20);
        QCOMPARE(server.Server().AcceptedConnections(), 1);

        // Four at a time, five times over: never more connections than requests in flight.
        const int atOnce = 4;
        int ended = 0;
        for (int round = 0; round < 5; ++round) {
            // A new counter for each round: a shared one would already stand at four in the second
            // round, and its tasks would no longer wait for each other.
            std::atomic<int> started{0};
            for (int task = 0; task < atOnce; ++task)
                TAsync::New()
                    ->SetOnExecute([&started] {
                        // Every request of the round waits until all of them run, so they are in flight at once.
                        ++started;
                        // This ends only if all four tasks run at the same time, so the async
                        // layer must be able to run at least that many workers at once.
                        while (started.load() < atOnce)
                            QThread::yieldCurrentThread();
                        TMainDtoController::SelectAll<TPartnerDto>();
                    })
                    ->SetOnTerminate([&ended](bool) { ++ended; })
                    ->Execute();
            // The target grows with the rounds, 4, 8 and so on up to 20, and the wait keeps the
            // counter of this round in scope until its tasks have ended.
            QTRY_COMPARE_WITH_TIMEOUT(ended, (round + 1) * atOnce, 30000);
        }
        QCOMPARE(server.Requests("GET", "/dtos/tpartnerdto").size(), 20 + 5 * atOnce);
        // Counts since the server started, so the connection of the first twenty requests is
        // included. Five rounds may reuse it and add at most three more.
        const qint64 connections = server.Server().AcceptedConnections();
        QVERIFY2(connections <= atOnce, qPrintable(QStringLiteral("%1 connections").arg(connections)));
    }

    // At shutdown the running transfers are aborted, so the workers end at once instead of waiting for
    // the server.
    void shutDownAbortsRunningRequests()
    {
        // The server would answer only after a minute: a shutdown that ends well before has aborted the request.
        FServer->ScriptNext("GET", "/dtos/tpartnerdto", {.DelayMs = 60000});
        bool connectionFailure = false;
        // Not waited for, unlike the tasks above: Execute must return while the request is still
        // open, so that the shutdown below finds it running.
        TAsync::New()
            ->SetOnExecute([] { TMainDtoController::SelectAll<TPartnerDto>(); })
            ->SetOnExceptionHandle([&](const std::exception_ptr& AException) {
                try {
                    std::rethrow_exception(AException);
                } catch (const EHttpConnectionException&) {
                    connectionFailure = true;
                } catch (...) {
                }
            })
            ->Execute();
        // The shutdown may start only once the server has the request; earlier there might be no
        // transfer to abort.
        QTRY_COMPARE_WITH_TIMEOUT(FServer->Requests("GET", "/dtos/tpartnerdto").size(), 1, WaitMs);
        QElapsedTimer timer;
        timer.start();
        // Half the delay of the answer, so finishing within this limit cannot be due to the server
        // having replied. Qt Test runs the slots in the order of declaration, so only the final
        // cleanup follows this test.
        QVERIFY(TAsyncThread::ShutDown(30000));
        QVERIFY(timer.elapsed() < 30000);
        THttpRequest::AbortAllTransfers(false);
        // The wait processes events, which lets the task's exception handler still be delivered
        // after the shutdown. An aborted transfer shows up there as a connection failure.
        QTRY_VERIFY_WITH_TIMEOUT(connectionFailure, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(TAsyncThread::RunningCount(), 0, WaitMs);
    }
};

// Supplies a main function with a QCoreApplication and no GUI, enough for the events that the
// waits process. The generated moc file is included below because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestControllers)
#include "tst_controllers.moc"

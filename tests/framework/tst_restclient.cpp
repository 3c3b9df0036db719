/*
 * Checks a REST client against a test server by sending requests and then reading back what the
 * server recorded. The start-up step builds one process-wide container holding the configuration
 * and two hooks, and later requests made through TRestClient draw on it. Tenant, token, user
 * agent, recorded requests and recorded threads are shared by the tests, so they are reset before
 * each test function and data row. The tests of addresses, ports and tenants create their own
 * configurations from the factory and send nothing, so they leave the shared one alone. The
 * container is released before the server at the end.
 */
#include "rest_fixture.h"

#include "Zo.Framework.Registration.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Config.Factory.h"
#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Container.Factory.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Functions.h"
#include "Zo.RestClient.h"
#include "Zo.RestClient.PathSegment.h"

#include <QTest>
#include <QThread>

// The REST client: configuration and its checks, the process-wide container, and the request defaults
// as the server receives them.
class TestRestClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestServer> FServer;
    // Issued once for ana of tenant acme. It goes with the tenant that init() restores, so a test
    // that switches to globex needs another token.
    QString FToken;
    // Each hook call appends the thread it runs on, so one request leaves two entries. There is no
    // lock: a test that sends from another thread must wait for it before reading the list.
    QList<QThread*> FHookThreads;

    // Turns the outcome of a container build into text, so one table can hold refused and accepted
    // rows alike. The new container is dropped, as the checks during its construction are what
    // matters. An exception of another type is not caught here and fails the calling test.
    static QString InvalidConfigMessage(const std::shared_ptr<IRestClientConfig>& AConfig)
    {
        try {
            TRestClientContainerFactory::New(AConfig, {}, {});
        } catch (const ERestClientInvalidConfigException& e) {
            return e.Message();
        }
        return QStringLiteral("accepted");
    }

private slots:
    // The order matters: the two checks for a missing container must come before Build, and the
    // server must be running before the configuration asks for its port.
    void initTestCase()
    {
        THttpRequest::GlobalInit();
        RegisterFrameworkClasses();
        // Nothing works before start-up built the container.
        try {
            TRestClient::New();
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("RestClientContainer container not initialized yet!"));
        }
        // The static setters need the container as much as New() does, because the token they
        // store applies to later requests.
        QVERIFY_THROWS_EXCEPTION(Exception, TRestClient::SetAuthToken("x"));

        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        // The two tenants have different users, so a request that reaches the wrong tenant shows
        // up by its user name as well.
        FServer->AddUser("acme", "ana", "secret");
        FServer->AddUser("globex", "bia", "secret");
        FToken = FServer->IssueToken("acme", "ana");

        auto config = TRestClientBuilder::NewConfig();
        // No tenant is set here, which the build accepts; init() supplies it before the first
        // request.
        config->SetProtocol(THttpProtocolEnum::Http)->SetServer(TTestServer::HostName())->SetPort(FServer->Port());
        TRestClientBuilder::Build(
            config,
            [this](THttpRequest& ARequest) {
                FHookThreads << QThread::currentThread();
                TestBeforeHook(ARequest);
            },
            [this](THttpRequest& ARequest, THttpResponse& AResponse) {
                FHookThreads << QThread::currentThread();
                TestAfterHook(ARequest, AResponse);
            });
        QVERIFY(TRestClientContainerSingleton::Instantiated());
        // A second build keeps the first container.
        QCOMPARE(TRestClientBuilder::Build(TRestClientBuilder::NewConfig(), {}, {}),
                 TRestClientContainerSingleton::GetInstance());
    }
    // Qt Test calls this before each test function and again before each data row. The
    // configuration reached here is the live one, so without the reset the switch to globex in one
    // test would carry over into the next. An empty token or user agent means that the header is
    // not sent at all.
    void init()
    {
        FServer->ClearRequests();
        FHookThreads.clear();
        TRestClient::GetRestClientConfig()->SetSubDomain("acme");
        TRestClient::SetAuthToken({});
        TRestClient::SetUserAgent({});
    }
    void cleanupTestCase()
    {
        // The container goes first, since its configuration points at the server's port and its
        // hooks refer to this object.
        TRestClientContainerSingleton::ReleaseInstance();
        FServer.reset();
    }

    void baseUrl_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("effectivePort");
        QTest::newRow("https, default port") << int(THttpProtocolEnum::Https) << "api.example"
                                             << "acme" << 0 << "https://acme.api.example:443" << 443;
        QTest::newRow("http, default port") << int(THttpProtocolEnum::Http) << "api.example"
                                            << "acme" << 0 << "http://acme.api.example:9010" << 9010;
        QTest::newRow("given port") << int(THttpProtocolEnum::Https) << "10.0.0.5"
                                    << "globex" << 8443 << "https://globex.10.0.0.5:8443" << 8443;
        QTest::newRow("no tenant yet") << int(THttpProtocolEnum::Http) << "api.example"
                                       << "" << 0 << "http://api.example:9010" << 9010;
    }
    void baseUrl()
    {
        QFETCH(int, protocol);
        QFETCH(QString, server);
        QFETCH(QString, tenant);
        QFETCH(int, port);
        QFETCH(QString, expected);
        QFETCH(int, effectivePort);
        auto config = TRestClientConfigFactory::New();
        // A fresh configuration already reports Http with port 9010, while server and tenant start
        // empty.
        QCOMPARE(config->GetProtocol(), THttpProtocolEnum::Http);
        QCOMPARE(config->GetPort(), 9010);
        QVERIFY(config->GetServer().isEmpty() && config->GetSubDomain().isEmpty());
        config->SetProtocol(THttpProtocolEnum(protocol))->SetServer(server)->SetSubDomain(tenant)->SetPort(port);
        QCOMPARE(config->GetBaseUrl(), expected);
        // The getter returns the port in effect and not the value that was set: after SetPort(0)
        // with Https it gives 443.
        QCOMPARE(config->GetPort(), effectivePort);
        QCOMPARE(
            TRestClientFunctions::FormatBaseUrl(THttpProtocolEnum(protocol), server, effectivePort),
            QStringLiteral("%1://%2:%3").arg(QLatin1String(protocol ? "https" : "http"), server).arg(effectivePort));
    }

    // Each refused row has a single bad value, so the message shows which check fired. Port 0 is
    // valid and selects the default, whereas -1 counts as no port; 1 and 65535 are the accepted
    // bounds. A colon in the server is refused as a port, as in "api.example:99", yet accepted
    // inside the brackets of an IPv6 address.
    void invalidConfiguration_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server") << "" << 0 << "Rest client error: no server address specified.";
        QTest::newRow("blank server") << "   " << 0 << "Rest client error: no server address specified.";
        QTest::newRow("negative port") << "api.example" << -1 << "Rest client error: no port specified.";
        QTest::newRow("port above 65535")
            << "api.example" << 65536 << "Rest client error: invalid port 65536 (1 to 65535).";
        QTest::newRow("scheme in server")
            << "https://api.example" << 0
            << "Rest client error: invalid server address \"https://api.example\" (a host name or an IP address only).";
        QTest::newRow("path in server")
            << "evil.example/x" << 0
            << "Rest client error: invalid server address \"evil.example/x\" (a host name or an IP address only).";
        QTest::newRow("user in server")
            << "me@evil.example" << 0
            << "Rest client error: invalid server address \"me@evil.example\" (a host name or an IP address only).";
        QTest::newRow("port in server")
            << "api.example:99" << 0
            << "Rest client error: invalid server address \"api.example:99\" (a host name or an IP address only).";
        QTest::newRow("host name") << "api.vorlan-01.example" << 0 << "accepted";
        QTest::newRow("address") << "192.168.0.10" << 65535 << "accepted";
        QTest::newRow("IPv6 address") << "[::1]" << 1 << "accepted";
    }
    void invalidConfiguration()
    {
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, message);
        // Refused by the setter or, for what only a whole configuration can tell, by the container.
        QString refused;
        // A setter that throws ends the chain before the container is built, and the outer catch
        // takes its message. Otherwise the helper returns either the container's message or
        // "accepted".
        try {
            auto config = TRestClientConfigFactory::New();
            config->SetProtocol(THttpProtocolEnum::Https)->SetServer(server)->SetPort(port);
            refused = InvalidConfigMessage(config);
        } catch (const ERestClientInvalidConfigException& e) {
            refused = e.Message();
        }
        QCOMPARE(refused, message);
    }

    // A live configuration (the container's, changed after start-up) checks every change as the start-up
    // does: the refused value leaves the configuration and its base address as they were.
    void settersOfALiveConfiguration_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        // Each row changes one value and repeats the current one for the other. This matters for
        // the port rows: SetServer runs before SetPort throws, so a different valid server would
        // already be stored and the comparisons with the old state would fail.
        QTest::newRow("query and path in the server") << "evil.example/x?a=" << 8080;
        QTest::newRow("user and host in the server") << "me@evil.example" << 8080;
        QTest::newRow("scheme in the server") << "http://evil.example" << 8080;
        QTest::newRow("negative port") << "api.example" << -5;
        QTest::newRow("port above 65535") << "api.example" << 65536;
    }
    void settersOfALiveConfiguration()
    {
        QFETCH(QString, server);
        QFETCH(int, port);
        auto config = TRestClientConfigFactory::New();
        config->SetProtocol(THttpProtocolEnum::Https)->SetServer("api.example")->SetSubDomain("acme")->SetPort(8080);
        // Building a container from the configuration puts it through the start-up check. The test
        // keeps its own pointer to it, so the later setter calls act on a configuration that was
        // already accepted.
        TRestClientContainerFactory::New(config, {}, {});
        const QString before = config->GetBaseUrl();
        QCOMPARE(before, QStringLiteral("https://acme.api.example:8080"));
        QVERIFY_THROWS_EXCEPTION(ERestClientInvalidConfigException, config->SetServer(server)->SetPort(port));
        QCOMPARE(config->GetBaseUrl(), before);
        QCOMPARE(config->GetServer(), QStringLiteral("api.example"));
        QCOMPARE(config->GetPort(), 8080);
    }

    // The tenant becomes the first label of the host: anything but one DNS label is refused before any
    // request, so typed text cannot send the login elsewhere.
    void tenantIsOneLabel_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "acme" << true;
        QTest::newRow("digits and hyphen") << "acme-01" << true;
        // A DNS label holds at most 63 characters, so this row and the next sit on both sides of
        // the limit.
        QTest::newRow("63 characters") << QString(63, 'a') << true;
        QTest::newRow("64 characters") << QString(64, 'a') << false;
        QTest::newRow("another host") << "evil.example/" << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("user part") << "x@evil" << false;
        QTest::newRow("leading hyphen") << "-acme" << false;
        QTest::newRow("trailing hyphen") << "acme-" << false;
        QTest::newRow("accent") << "açme" << false;
    }
    void tenantIsOneLabel()
    {
        QFETCH(QString, tenant);
        QFETCH(bool, valid);
        auto config = TRestClientConfigFactory::New();
        // Starting from "acme" gives the refused rows a known earlier value, which shows that a
        // failed call leaves the tenant untouched.
        config->SetServer("api.example")->SetSubDomain("acme");
        if (valid) {
            config->SetSubDomain(tenant);
            QCOMPARE(config->GetSubDomain(), tenant);
        } else {
            QVERIFY_THROWS_EXCEPTION(ERestClientInvalidConfigException, config->SetSubDomain(tenant));
            QCOMPARE(config->GetSubDomain(), QStringLiteral("acme"));
        }
    }

    // A key that becomes one path segment: kept as given, or refused when it would address another
    // resource; the message names what the key is.
    void checkedPathSegment_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("slug") << "0123456789abcdef0123456789abcdef" << true;
        // Characters such as "?" and "#" are no reason to refuse a key, and the outer blanks are
        // returned as well: the function checks the key but does not rewrite it.
        QTest::newRow("blanks and reserved characters kept") << " a b?c#d " << true;
        QTest::newRow("dots inside") << "v1.2..3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " \t" << false;
        QTest::newRow("slash") << "order12/revoke" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot") << "." << false;
        // Blanks around the dots do not hide them: " .. " is refused like "..", although blanks
        // around an ordinary key are kept.
        QTest::newRow("dot dot with blanks") << " .. " << false;
    }
    void checkedPathSegment()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        if (valid) {
            // The second argument has no effect on the result for a valid key. It serves the error
            // text, so the key "." gives: Invalid order slug: ".".
            QCOMPARE(CheckedPathSegment(key, "order slug"), key);
            return;
        }
        try {
            CheckedPathSegment(key, "order slug");
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid order slug: \"%1\"").arg(key));
        }
    }

    // The preset request as the server receives it.
    void requestDefaultsOnTheWire()
    {
        TRestClient::New().Resource("/healthcheck").Get();
        TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Header("Accept"), QByteArray("application/json, text/plain; q=0.9, text/html; q=0.8,"));
        QCOMPARE(sent.Header("Accept-Charset"), QByteArray("utf-8, *;q=0.8"));
        // The tenant travels in the host name, in front of the server's own name, and the server
        // reads it back from the request as checked next.
        QCOMPARE(sent.Header("Host"), QStringLiteral("acme.localhost:%1").arg(FServer->Port()).toUtf8());
        QCOMPARE(sent.Tenant, QStringLiteral("acme"));
        // The full list of names is compared, so an extra header fails the test too. With token
        // and user agent empty, neither "authorization" nor "user-agent" may appear.
        QCOMPARE(SentHeaderNames(sent), (QList<QByteArray>{"accept", "accept-charset", "accept-encoding", "host"}));

        // Token and user agent apply to every later request, never Accept-Language.
        TRestClient::SetAuthToken(FToken);
        TRestClient::SetUserAgent("VorlanWin");
        TRestClient::New().Resource("/users/me/profile").Get();
        sent = FServer->LastRequest();
        QCOMPARE(sent.Status, 200);
        QCOMPARE(sent.UserName, QStringLiteral("ana"));
        QCOMPARE(sent.Header("Authorization"), "Bearer " + FToken.toUtf8());
        QCOMPARE(sent.Header("User-Agent"), QByteArray("VorlanWin"));
        QCOMPARE(SentHeaderNames(sent), (QList<QByteArray>{"accept", "accept-charset", "accept-encoding",
                                                           "authorization", "host", "user-agent"}));

        // The tenant set at a later login applies to the requests built after it.
        TRestClient::GetRestClientConfig()->SetSubDomain("globex");
        // FToken belongs to ana of acme, so the new tenant needs a token of its own before the
        // profile request can return bia.
        TRestClient::SetAuthToken(FServer->IssueToken("globex", "bia"));
        TRestClient::New().Resource("/users/me/profile").Get();
        sent = FServer->LastRequest();
        QCOMPARE(sent.Tenant, QStringLiteral("globex"));
        QCOMPARE(sent.UserName, QStringLiteral("bia"));
    }

    void timeoutIsPreset()
    {
        // Request and constant are both compared with the literal, so changing the constant fails
        // here even if the request follows it.
        QCOMPARE(TRestClient::New().GetTimeout(), 30000);
        QCOMPARE(TRestClientConsts::DefaultTimeout, 30000);
    }

    // The four parameters in the order condition, pagination, sort, options, each encoded twice.
    void queryParametersOnTheWire()
    {
        auto query = TQuerying::New();
        // AddOrCondition returns the nested group, so the calls after it fill that group and not
        // the root. The result is Inactive = False and (Name contains the text or Code is at least
        // 10), which the checks on the received JSON follow level by level.
        query->GetCondition()
            ->AddEqualCriteria("Inactive", false)
            ->AddOrCondition()
            ->AddContainsCriteria("Name", "Açúcar & Cia")
            ->AddGreatherThanOrEqualCriteria("Code", 10);
        query->GetSort()->AddItem("Name", TQueryingSortEnum::Desc);
        query->GetPagination()->SetLimit(20);
        query->GetOptions()->SetLoadDetails(true);
        TRestClient::SetAuthToken(FToken);
        TRestClient::New(query).Resource("/dtos/tpartnerdto").Get();

        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Path, QStringLiteral("/dtos/tpartnerdto"));
        QStringList keys;
        for (const auto& item : sent.QueryItems())
            keys << QString::fromLatin1(item.first);
        QCOMPARE(keys, (QStringList{"condition", "pagination", "sort", "options"}));
        // What the layer sent is the query's own value, percent-encoded once more.
        QCOMPARE(sent.QueryValue("condition"), query->BuildConditionParamValue().toLatin1());
        // A line break becomes %0D%0A in the first encoding; the second turns each percent sign
        // into %25, which gives %250D%250A. The check below for the single form proves that no
        // break was encoded just once.
        QVERIFY(sent.RawQuery.contains("%250D%250A")); // the Base64 line breaks, encoded twice
        // These are "=", "+" and "/" of the Base64 alphabet after two encodings. Which of them
        // occur depends on the content, so one is enough.
        QVERIFY(sent.RawQuery.contains("%253D") || sent.RawQuery.contains("%252B") || sent.RawQuery.contains("%252F"));
        QVERIFY(!sent.RawQuery.contains("%0D%0A"));

        const QJsonObject condition = sent.WireParam("condition");
        QCOMPARE(condition["Logic"].toString(), QStringLiteral("IsAnd"));
        // Values travel as text, so the boolean false arrives as the string "False".
        QCOMPARE(condition["Items"].toArray().first()["Value"].toString(), QStringLiteral("False"));
        const QJsonObject group = condition["Conditions"].toArray().first().toObject();
        QCOMPARE(group["Logic"].toString(), QStringLiteral("IsOr"));
        QCOMPARE(group["Items"].toArray().at(0)["Value"].toString(), QStringLiteral("Açúcar & Cia"));
        QCOMPARE(group["Items"].toArray().at(1)["Relation"].toString(), QStringLiteral("GreatherThanOrEqual"));
        // Only the limit was set; the offset is still sent, with its default of 0.
        QCOMPARE(sent.WireParam("pagination"), (QJsonObject{{"Limit", 20}, {"Offset", 0}}));
        QCOMPARE(sent.WireParam("sort")["Items"].toArray().first()["Order"].toString(), QStringLiteral("Desc"));
        // LoadBlobs was never touched by this test and is on by default, so it arrives next to the
        // LoadDetails that was set.
        QCOMPARE(sent.WireParam("options"), (QJsonObject{{"LoadBlobs", true}, {"LoadDetails", true}}));
        QCOMPARE(sent.Status, 200);
    }

    void emptyQuerySendsNoParameters()
    {
        auto query = TQuerying::New();
        // Loading blobs is on by default and would be sent as an option. Switching it off leaves
        // the query with nothing to say.
        query->GetOptions()->SetLoadBlobs(false);
        TRestClient::SetAuthToken(FToken);
        TRestClient::New(query).Resource("/dtos/tpartnerdto").Get();
        // Target holds the path together with any query string, so even a lone "?" at the end
        // would fail the comparison. A null query must give the same target.
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto"));
        TRestClient::New(nullptr).Resource("/dtos/tpartnerdto").Get();
        QCOMPARE(FServer->LastRequest().Target, QByteArray("/dtos/tpartnerdto"));
        // A fresh query still asks for blobs.
        TRestClient::New(TQuerying::New()).Resource("/dtos/tpartnerdto").Get();
        QCOMPARE(FServer->LastRequest().QueryItems().size(), 1);
        QCOMPARE(FServer->LastRequest().WireParam("options"),
                 (QJsonObject{{"LoadBlobs", true}, {"LoadDetails", false}}));
    }

    // The container's hooks run around each request on the thread that executes it.
    void hooksRunOnTheWorker()
    {
        // The request is built and sent inside the new thread, so a hook that ran on the test's
        // own thread would show up as a different pointer in the list.
        QThread* worker = QThread::create([] { TRestClient::New().Resource("/healthcheck").Get(); });
        worker->start();
        // Waiting for the thread to finish makes it safe to read FHookThreads afterwards, since
        // both hooks have returned by then.
        QVERIFY(worker->wait(60000));
        QCOMPARE(FHookThreads, (QList<QThread*>{worker, worker}));
        // A QThread must not be destroyed while it runs, so this comes after the successful wait.
        delete worker;
    }

    // A missing record is recognised by the response's status even when the body does not state it; the
    // exception keeps a copy of the message, the caller keeps its own.
    void requestExceptionCopiesTheMessage()
    {
        TRestClient::SetAuthToken(FToken);
        // The scripted body carries an error class and details but no status. The 404 found in the
        // exception's message can therefore come only from the response itself.
        FServer->ScriptNext("GET", "/dtos/tpartnerdto/first",
                            {.Status = 404, .Body = R"({"ErrorClass":"ENotFound","ErrorDetails":"No record"})"});
        try {
            TRestClient::New().Resource("/dtos/tpartnerdto/first").Get();
            QFAIL("no exception");
        } catch (const ERestClientRequestException& e) {
            QCOMPARE(e.Message(), QStringLiteral("No record"));
            QCOMPARE(e.RestMessage().HttpStatus(), 404);
            QVERIFY(e.IsNotFound());
        }

        // A body that says 404 on a 500 keeps what it says; only a missing status is filled.
        TRestMessage message;
        message.SetHttpStatus(409);
        message.SetErrorDetails("Conflict");
        message.Messages().AddOrSetValue("Slug", "Já existe");
        // The message already states 409, so the 500 passed here does not replace it, and
        // IsNotFound() stays false.
        const ERestClientRequestException copy(message, 500);
        message.SetErrorDetails("changed");
        // The list of messages is changed as well as the plain text, because a copy that shared
        // the list with its source would pass the check on ErrorDetails and still show "changed"
        // here.
        message.Messages().AddOrSetValue("Slug", "changed");
        QCOMPARE(copy.RestMessage().HttpStatus(), 409);
        QCOMPARE(copy.RestMessage().ErrorDetails(), QStringLiteral("Conflict"));
        QString text;
        QVERIFY(copy.RestMessage().Messages().TryGetValue("Slug", text));
        QCOMPARE(text, QStringLiteral("Já existe"));
        QVERIFY(!copy.IsNotFound());
        // Copies of the exception share the one message safely.
        const ERestClientRequestException second = copy;
        QCOMPARE(second.RestMessage().ErrorDetails(), QStringLiteral("Conflict"));
    }
};

// Runs the tests with a core application and no GUI. The class is declared in this source file, so
// its generated moc code has to be included at the end.
QTEST_GUILESS_MAIN(TestRestClient)
#include "tst_restclient.moc"

#include "rest_fixture.h"

#include "Controller.Auth.h"
#include "Zo.Framework.Registration.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Session.h"
#include "Zo.RestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// A session that lapses on the server: the request that met the 401 is repeated once with the token of a
// new session, on the thread that made it; requests that fail together share one renewal.
class TestRestSession : public QObject
{
    Q_OBJECT

    static constexpr int DeadlineMs = 30000;

    std::unique_ptr<TTestServer> FServer;
    std::atomic<int> FRenewals{0};
    QList<QThread*> FRenewerThreads;
    // What the renewer does, on the UI thread, before it answers.
    std::function<QString()> FRenew;

    static QByteArray NewPartnerBody(const QString& AName)
    {
        return QStringLiteral(R"({"ChangeObj":{"Id":0,"Slug":"","Version":0,"Name":"%1"},"ChangeLogs":[]})")
            .arg(AName)
            .toUtf8();
    }

    // A new session of the user, as the renewal's login gives it.
    QString NewSession()
    {
        const QString token = FServer->IssueToken("acme", "ana");
        TRestClient::SetAuthToken(token);
        return token;
    }

    // Inserts a partner on a worker of its own, as the windows' tasks do: the status it ended with (that of
    // the exception raised, or 201), once the worker has ended.
    struct TWorkerRequest
    {
        std::atomic<bool> Done{false};
        std::atomic<int> Status{0};
        QThread* Thread = nullptr;
        ~TWorkerRequest() { delete Thread; }
    };
    static void Insert(const QString& AName, int& AStatus)
    {
        try {
            const THttpResponse response = TRestClient::New()
                                               .Resource("/dtos/tpartnerdto")
                                               .AddBody(NewPartnerBody(AName), "application/json")
                                               .Post();
            AStatus = response.StatusCode();
        } catch (const ERestClientRequestException& e) {
            AStatus = e.RestMessage().HttpStatus();
        } catch (const std::exception&) {
            AStatus = -1;
        }
    }
    static std::unique_ptr<TWorkerRequest> StartInsert(const QString& AName)
    {
        auto request = std::make_unique<TWorkerRequest>();
        TWorkerRequest* state = request.get();
        state->Thread = QThread::create([state, AName] {
            int status = 0;
            Insert(AName, status);
            state->Status = status;
            state->Done = true;
        });
        state->Thread->start();
        return request;
    }

    // The Authorization headers the server received on the inserts, in order.
    QStringList SentTokens() const
    {
        QStringList tokens;
        for (const TReceivedRequest& request : FServer->Requests("POST", "/dtos/tpartnerdto"))
            tokens << QString::fromUtf8(request.Header("Authorization")).mid(7);
        return tokens;
    }

private slots:
    void initTestCase()
    {
        THttpRequest::GlobalInit();
        RegisterFrameworkClasses();
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->AddUser("acme", "ana", "secret");
        auto config = TRestClientBuilder::NewConfig();
        config->SetProtocol(THttpProtocolEnum::Http)->SetServer(TTestServer::HostName())->SetPort(FServer->Port());
        TRestClientBuilder::Build(config, &TestBeforeHook, &TestAfterHook);
        TRestClient::GetRestClientConfig()->SetSubDomain("acme");
        TRestSession::SetRenewer(this, [this](const QString&) {
            ++FRenewals;
            FRenewerThreads << QThread::currentThread();
            return FRenew ? FRenew() : QString();
        });
    }
    void init()
    {
        FRenewals = 0;
        FRenewerThreads.clear();
        FRenew = {};
        TRestClient::SetAuthToken(FServer->IssueToken("acme", "ana"));
        // The server restarted: the session of the client is no longer known.
        FServer->ForgetSessions();
        FServer->ClearRequests();
    }
    void cleanupTestCase()
    {
        TRestSession::ClearRenewer(this);
        QVERIFY(!TRestSession::HasRenewer());
        TRestClientContainerSingleton::ReleaseInstance();
        FServer.reset();
    }

    // One request meets the 401: the renewer runs once, on the UI thread, and the request is repeated once
    // with what it answered; the repeat's answer is the request's answer.
    void lapsedSessionRenewedOnce_data()
    {
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<bool>("onWorker");
        QTest::addColumn<QList<int>>("statuses"); // of the inserts the server received
        QTest::addColumn<int>("ended");           // the request's own end
        QTest::addColumn<int>("stored");
        QTest::newRow("renewed, worker") << "new" << true << QList<int>{401, 201} << 201 << 1;
        QTest::newRow("renewed, UI thread") << "new" << false << QList<int>{401, 201} << 201 << 1;
        QTest::newRow("cancelled") << "none" << true << QList<int>{401} << 401 << 0;
        QTest::newRow("new session refused too") << "refused" << true << QList<int>{401, 401} << 401 << 0;
    }
    void lapsedSessionRenewedOnce()
    {
        QFETCH(QString, renewal);
        QFETCH(bool, onWorker);
        QFETCH(QList<int>, statuses);
        QFETCH(int, ended);
        QFETCH(int, stored);
        const QString expired = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
        const qsizetype before = FServer->Records("acme", "TPartnerDto").size();
        QString renewed;
        FRenew = [&]() -> QString {
            if (renewal == QLatin1String("new"))
                renewed = NewSession();
            else if (renewal == QLatin1String("refused")) {
                renewed = NewSession();
                FServer->ForgetSessions();
            }
            return renewed;
        };
        int status = 0;
        if (onWorker) {
            const auto request = StartInsert("Fornecedor A");
            QTRY_VERIFY_WITH_TIMEOUT(request->Done, DeadlineMs);
            QVERIFY(request->Thread->wait(DeadlineMs));
            status = request->Status;
        } else {
            Insert("Fornecedor A", status);
        }
        QCOMPARE(status, ended);
        QCOMPARE(FRenewals.load(), 1);
        QCOMPARE(FRenewerThreads, QList<QThread*>{QCoreApplication::instance()->thread()});
        QList<int> received;
        for (const TReceivedRequest& request : FServer->Requests("POST", "/dtos/tpartnerdto"))
            received << request.Status;
        QCOMPARE(received, statuses);
        QStringList tokens{expired};
        if (statuses.size() > 1)
            tokens << renewed;
        QCOMPARE(SentTokens(), tokens);
        // The repeat is the same request: its body came again.
        const QList<TReceivedRequest> sent = FServer->Requests("POST", "/dtos/tpartnerdto");
        QCOMPARE(sent.last().Body, NewPartnerBody("Fornecedor A"));
        QCOMPARE(FServer->Records("acme", "TPartnerDto").size(), before + stored);
    }

    // Requests that fail while a renewal runs wait for it: one renewal, and each of them is repeated with its
    // token. A request that failed after the renewal ended takes the new token without asking.
    void requestsFailingTogetherAskOnce()
    {
        constexpr int count = 4;
        QString renewed;
        FRenew = [&] {
            // Every request has met its 401 and waits before the user answers.
            const bool allFailed = QTest::qWaitFor([] { return TRestSession::Waiting() == count; }, DeadlineMs);
            renewed = allFailed ? NewSession() : QString();
            return renewed;
        };
        const QString expired = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
        const qsizetype before = FServer->Records("acme", "TPartnerDto").size();
        std::vector<std::unique_ptr<TWorkerRequest>> requests;
        for (int i = 0; i < count; ++i)
            requests.push_back(StartInsert(QStringLiteral("Fornecedor %1").arg(i)));
        for (const auto& request : requests) {
            QTRY_VERIFY_WITH_TIMEOUT(request->Done, DeadlineMs);
            QVERIFY(request->Thread->wait(DeadlineMs));
            QCOMPARE(request->Status.load(), 201);
        }
        QCOMPARE(FRenewals.load(), 1);
        QVERIFY(!renewed.isEmpty());
        QStringList tokens = SentTokens();
        QCOMPARE(tokens.size(), 2 * count);
        QCOMPARE(tokens.mid(0, count), QStringList(count, expired));
        QCOMPARE(tokens.mid(count), QStringList(count, renewed));
        QCOMPARE(FServer->Records("acme", "TPartnerDto").size(), before + count);

        // A request still carrying the old token is repeated with the new one at once.
        FServer->ClearRequests();
        THttpRequest late = TRestClient::New().Resource("/dtos/tpartnerdto");
        late.TokenBearer(expired);
        QCOMPARE(late.Get().StatusCode(), 200);
        QCOMPARE(FRenewals.load(), 1);
    }

    // The login and the recovery answer 401 for wrong credentials: that is their answer, never a lapsed
    // session; nor is the 401 of a request that carried no token.
    void neverRenewed_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("login, wrong password") << "login";
        QTest::newRow("no token") << "anonymous";
    }
    void neverRenewed()
    {
        QFETCH(QString, request);
        FRenew = [this] { return NewSession(); };
        int status = 0;
        try {
            if (request == QLatin1String("login")) {
                QString token;
                TAuthController::Login("acme", "ana", "wrong", token);
            } else {
                TRestClient::SetAuthToken({});
                TRestClient::New().Resource("/dtos/tpartnerdto").Get();
            }
        } catch (const ERestClientRequestException& e) {
            status = e.RestMessage().HttpStatus();
        }
        QCOMPARE(status, 401);
        QCOMPARE(FRenewals.load(), 0);
        QCOMPARE(FServer->Requests().size(), 1);
    }

    // A request waiting for the UI thread's renewal ends when the program aborts its transfers (shutting
    // down), also when the UI thread never gets to the renewal.
    void waitingEndsWhenTransfersAbort()
    {
        FRenew = [this] { return NewSession(); };
        const auto request = StartInsert("Fornecedor A");
        // The UI thread serves no event meanwhile, so the renewal cannot run: the request has met its 401 and
        // waits for it.
        QDeadlineTimer deadline(DeadlineMs);
        while (!deadline.hasExpired() && TRestSession::Waiting() == 0)
            QThread::msleep(5);
        QCOMPARE(TRestSession::Waiting(), 1);
        THttpRequest::AbortAllTransfers(true);
        const bool ended = request->Thread->wait(DeadlineMs);
        THttpRequest::AbortAllTransfers(false);
        QVERIFY(ended);
        QCOMPARE(request->Status.load(), 401);
        // The renewal that was asked for still runs later; the request had ended without it.
        QCoreApplication::processEvents();
        QCOMPARE(FServer->Requests("POST", ".*").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRestSession)
#include "tst_restsession.moc"

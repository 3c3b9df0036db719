#pragma once

#include "TestServer.Harness.h"
#include "TestServer.Routes.h"
#include "TestServer.Store.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The loopback stand-in of the server. Answers the routes on one host and port, keeps its data in a
// SQLite store (a file, or ":memory:"), records every request, and answers scripted faults when told.
// Thread-safe: the HTTP threads and the test thread may call it at the same time.
//
// Routing: the server's own routes are a table (method, path pattern, whether a token is needed, handler
// member) in TestServer.Http.cpp; a path that matches a pattern under another method answers 405. Other
// groups of routes are route modules (TestServer.Routes.h): a class in a file of its own with a static
// Route function, added with one line to the module list in Route() and consulted in order after the
// table. Paths are routed as sent: split on "/" first, then each segment percent-decoded. The scripted
// answers and the request log live in the harness (TestServer.Harness.h).
class TVorlanTestServer
{
public:
    // The allocator of a long-running server (glibc): a plant-size store keeps a few hundred megabytes of
    // records, and the answers of its large lists are built in big temporary blocks by many request threads;
    // those blocks go back to the system when they are freed instead of staying in each thread's arena.
    // Called first thing in main().
    static void TuneAllocator();

    explicit TVorlanTestServer(const QString& AStoreFile = QStringLiteral(":memory:"));
    ~TVorlanTestServer();
    TVorlanTestServer(const TVorlanTestServer&) = delete;
    TVorlanTestServer& operator=(const TVorlanTestServer&) = delete;

    // Listens on AHost (a loopback address) and APort (0: an ephemeral port) on a thread of its own.
    // False when the port cannot be bound.
    bool Start(const QString& AHost = QStringLiteral("127.0.0.1"), int APort = 0);
    // Stops listening, cuts scripted delays short and waits for the HTTP threads.
    void Stop();
    bool IsRunning() const;
    int Port() const;
    // One line per request ("GET /healthcheck 200"); never a query, token or password. Off by default.
    void SetLogSink(std::function<void(const QString&)> ASink);
    // Whether Requests() keeps what arrives (on by default; the long-running program turns it off).
    void SetRecordRequests(bool ARecord);
    // How long a client may take to send one request (headers and body), from its first byte: 10 s by
    // default. A connection past it is closed, so slow clients cannot hold the worker threads.
    void SetRequestReadTimeout(int AMilliseconds);
    // How long a kept-alive connection may wait idle for its next request: 2 s by default. Takes effect at
    // the next Start.
    void SetKeepAliveTimeout(int ASeconds) { FKeepAliveSeconds = std::max(1, ASeconds); }

    // Data. Logins and tenants are compared without case. Each throws std::runtime_error on bad input.
    qint64 AddUser(const QString& ATenant, const QString& AUsername, const QString& APassword,
                   const QString& AEmail = {}, const QJsonObject& AProfile = {});
    // A bearer token for a user, as a login would give it. Throws when there is no such user.
    QString IssueToken(const QString& ATenant, const QString& ALogin);
    // Forgets every session, as a restart does: every token issued so far answers 401 from now on.
    void ForgetSessions();
    // Stores a record of ADtoClass (any case, e.g. "TPartnerDto") as the server would: a missing or
    // non-positive Id gets the next one, a missing Slug a new one, Version defaults to 1 and Inactive to
    // false; nested records get ids of their own. Returns the stored record.
    QJsonObject Seed(const QString& ATenant, const QString& ADtoClass, const QJsonObject& ARecord);
    // A fixture document: {"Releases": [...], "Tenants": {"<tenant>": {"Users": [{"Username", "Email",
    // "Password", "FirstName", "LastName", "NickName", "SkinName", "Avatar"}], "Records": {"<class>":
    // [records]}}}}. Throws std::runtime_error naming what is wrong.
    void LoadSeed(const QJsonObject& ASeed);
    void LoadSeedFile(const QString& AFileName);
    bool IsStoreEmpty();
    QList<QJsonObject> Records(const QString& ATenant, const QString& ADtoClass);
    // The server's wall clock for the production and timesheet routes ("yyyy-MM-ddThh:mm:ss.zzzZ", a
    // naive value); an empty text goes back to the local clock.
    void SetNow(const QString& AIsoDateTime);
    // The release list answered by GET /releases.
    void SetReleases(const QJsonArray& AReleases);
    // The newest version known to POST /upgrader and the installer served by GET /upgrader.
    void SetUpgrade(const QString& ANewestVersion, const QString& AFileName, const QByteArray& AContent);

    // The next request whose method equals AMethod (any case; empty: any method) and whose whole path
    // matches the regular expression APathPattern gets AAnswer. Scripts are used once, first in first out.
    void ScriptNext(const QString& AMethod, const QString& APathPattern, const TScriptedAnswer& AAnswer);
    void ClearScripts();

    QList<TReceivedRequest> Requests() const;
    void ClearRequests();
    // The connections accepted since the start (a kept-alive connection carries many requests).
    qint64 AcceptedConnections() const { return FConnections.load(); }

private:
    struct TAnswer;
    struct TCall;
    struct TRoute;
    using THandler = TAnswer (TVorlanTestServer::*)(const TCall&);
    struct TToken
    {
        QString Tenant;
        qint64 UserId = 0;
    };
    static const QList<TRoute>& Routes();
    void Serve(const httplib::Request& ARequest, httplib::Response& AResponse);
    TAnswer Route(const TReceivedRequest& ARequest);
    TAnswer Dispatch(const TCall& ACall, const TRoute* ARoute, qint64 ABestFit);
    qint64 Authenticate(const TReceivedRequest& ARequest);
    QJsonObject StoreNew(const QString& ATenant, const QString& AClass, QJsonObject ARecord,
                         const QMap<QString, QString>& AChangedClasses, const QSet<QString>& AInserted, bool ASeeding);
    void PrepareNested(const QString& ATenant, const QString& AClass, QJsonObject& ARecord, qint64 AId,
                       const QMap<QString, QString>& AChangedClasses, const QSet<QString>& AInserted, bool ASeeding);
    QString NewToken(const QString& ATenant, qint64 AUserId);
    bool WaitUnlessStopping(int AMilliseconds);

    // The handlers of the table, one per route.
    TAnswer HealthCheck(const TCall& ACall);
    TAnswer Login(const TCall& ACall);
    TAnswer Recover(const TCall& ACall);
    TAnswer Logout(const TCall& ACall);
    TAnswer GetProfile(const TCall& ACall);
    TAnswer PutProfile(const TCall& ACall);
    TAnswer PutPassword(const TCall& ACall);
    TAnswer GetEmployeeMe(const TCall& ACall);
    TAnswer CheckUpgrade(const TCall& ACall);
    TAnswer DownloadUpgrade(const TCall& ACall);
    TAnswer ListDtos(const TCall& ACall);
    TAnswer InsertDto(const TCall& ACall);
    TAnswer FirstOrLastDto(const TCall& ACall);
    TAnswer PriorOrNextDto(const TCall& ACall);
    TAnswer UpdateDto(const TCall& ACall);
    TAnswer DeleteDto(const TCall& ACall);
    TAnswer InsertDtoObject(const TCall& ACall);
    TAnswer UpdateDtoObject(const TCall& ACall);

    std::unique_ptr<httplib::Server> FHttp;
    std::thread FThread;
    int FPort = 0;

    // The store and the tokens: shared by the reading requests, held alone by every other.
    mutable std::shared_mutex FDataLock;
    TTestServerStore FStore;
    QMap<QByteArray, TToken> FTokens; // SHA-256 of the token -> owner

    TTestServerHarness FHarness; // scripts, request log, log sink
    int FRequestReadTimeoutMs = 10000;
    std::atomic<qint64> FConnections{0};
    int FKeepAliveSeconds = 2;

    std::mutex FStopLock;
    std::condition_variable FStopCondition;
    bool FStopping = false;
    qint64 FStartedMSecs = 0;
};

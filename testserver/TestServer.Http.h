#pragma once

#include "TestServer.Store.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

using TTestHeaders = QList<QPair<QByteArray, QByteArray>>;

// The answer that a test puts in place of a route's next answer.
struct TScriptedAnswer
{
    int Status = 0;               // 0: the route answers as usual (after DelayMs, possibly truncated)
    QByteArray Body = {};         // with a Status: sent as is; "application/json" unless Headers name a Content-Type
    int DelayMs = 0;              // wait before answering (cut short when the server stops)
    bool TruncateBody = false;    // announce the whole length, send half the body, close the connection
    bool CloseConnection = false; // close the connection without sending anything
    TTestHeaders Headers = {};    // extra response headers

    // A status with an error body of the server (TRestMessage); its HttpMethod and HttpResource are
    // filled in from the request it answers. An empty error class gives the server's own class for that
    // status, empty details a text naming the status.
    static TScriptedAnswer Error(int AStatus, const QString& AErrorClass = {}, const QString& ADetails = {},
                                 const QMap<QString, QString>& AMessages = {});
};

// One request as the server received it.
struct TReceivedRequest
{
    QString Method;       // "GET", "POST", ...
    QString Path;         // percent-decoded path, without the query
    QByteArray Target;    // the raw request target: path and query exactly as sent
    QByteArray RawQuery;  // the raw query (after "?"), exactly as sent
    TTestHeaders Headers; // as sent, ordered by name
    QByteArray Body;
    QString Tenant;    // first label of the Host header, lower case; empty without one
    int Status = 0;    // status answered; 0 while running or when the connection was closed by a script
    QString UserName;  // the authenticated user, when a valid token came with it
    qint64 Number = 0; // arrival number, from 1

    // First value of a header, the name compared without case; empty when absent.
    QByteArray Header(const QByteArray& AName) const;
    bool HasHeader(const QByteArray& AName) const;
    // Query parameters in the order sent, each decoded once (as the HTTP layer encoded it).
    TTestHeaders QueryItems() const;
    QByteArray QueryValue(const QByteArray& AName) const; // last value of that name; empty when absent
    bool HasQueryValue(const QByteArray& AName) const;
    // A query parameter of the wire format ("condition", "pagination", "sort", "options") decoded to its
    // wire object; an empty object when absent. Throws ETestServerError for a value that does not decode.
    QJsonObject WireParam(const QByteArray& AName) const;
    // The body as a JSON object (empty when it is none).
    QJsonObject JsonBody() const;
};

Q_DECLARE_METATYPE(TScriptedAnswer)
Q_DECLARE_METATYPE(TReceivedRequest)

// The loopback stand-in of the server. Answers the routes on one host and port, keeps its data in a
// SQLite store (a file, or ":memory:"), records every request, and answers scripted faults when told.
// Thread-safe: the HTTP threads and the test thread may call it at the same time.
class TVorlanTestServer
{
public:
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

    // Data. Logins and tenants are compared without case. Each throws std::runtime_error on bad input.
    qint64 AddUser(const QString& ATenant, const QString& AUsername, const QString& APassword,
                   const QString& AEmail = {}, const QJsonObject& AProfile = {});
    // A bearer token for a user, as a login would give it. Throws when there is no such user.
    QString IssueToken(const QString& ATenant, const QString& ALogin);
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

private:
    struct TAnswer;
    struct TScript
    {
        QString Method;
        QRegularExpression Path;
        TScriptedAnswer Answer;
    };
    struct TToken
    {
        QString Tenant;
        qint64 UserId = 0;
    };
    void Serve(const httplib::Request& ARequest, httplib::Response& AResponse);
    TAnswer Route(const TReceivedRequest& ARequest);
    TReceivedRequest* RecordedRequest(qint64 ANumber); // under FLogLock
    TAnswer RouteDtos(const TReceivedRequest& ARequest, const QStringList& ASegments, const QString& ATenant);
    qint64 Authenticate(const TReceivedRequest& ARequest);
    QJsonObject StoreNew(const QString& ATenant, const QString& AClass, QJsonObject ARecord,
                         const QMap<QString, QString>& AChangedClasses, const QSet<QString>& AInserted, bool ASeeding);
    void PrepareNested(const QString& ATenant, const QString& AClass, QJsonObject& ARecord, qint64 AId,
                       const QMap<QString, QString>& AChangedClasses, const QSet<QString>& AInserted, bool ASeeding);
    QString NewToken(const QString& ATenant, qint64 AUserId);
    bool WaitUnlessStopping(int AMilliseconds);

    std::unique_ptr<httplib::Server> FHttp;
    std::thread FThread;
    int FPort = 0;

    mutable std::mutex FDataLock; // the store and the tokens
    TTestServerStore FStore;
    QMap<QByteArray, TToken> FTokens; // SHA-256 of the token -> owner

    mutable std::mutex FLogLock; // requests, scripts, log sink
    QList<TReceivedRequest> FRequests;
    QList<TScript> FScripts;
    std::function<void(const QString&)> FLogSink;
    bool FRecordRequests = true;
    qint64 FRequestCount = 0;

    std::mutex FStopLock;
    std::condition_variable FStopCondition;
    bool FStopping = false;
    qint64 FStartedMSecs = 0;
};

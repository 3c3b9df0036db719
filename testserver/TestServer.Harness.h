#pragma once

#include "TestServer.Wire.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// The answer that a test puts in place of a route's next answer.
struct TScriptedAnswer
{
    int Status = 0;               // 0: the route answers as usual (after DelayMs, possibly truncated)
    QByteArray Body = {};         // with a Status: sent as is; "application/json" unless Headers name a Content-Type
    int DelayMs = 0;              // wait before answering (cut short when the server stops)
    bool TruncateBody = false;    // announce the whole length, send half the body, close the connection
    bool CloseConnection = false; // close the connection without sending anything
    bool EndlessBody = false;     // with a Status: a chunked body of Body repeated (zeros if empty) without end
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

    // The raw query split on "&" and each name and value percent-decoded ('+' is a blank); false in AOk for
    // a '%' without two hexadecimal digits.
    static TTestHeaders ParseQuery(const QByteArray& ARawQuery, bool* AOk);
};

Q_DECLARE_METATYPE(TScriptedAnswer)
Q_DECLARE_METATYPE(TReceivedRequest)

// What a test sees of the server and steers in it: the scripted answers, the request log and the log sink.
// Thread-safe (one lock of its own); the HTTP threads record and take scripts while the test thread reads.
class TTestServerHarness
{
public:
    // Scripted answers: the next request whose method equals AMethod (any case; empty: any method) and
    // whose whole decoded path matches APathPattern gets AAnswer; used once, first in first out. Throws
    // std::runtime_error for an invalid pattern.
    void ScriptNext(const QString& AMethod, const QString& APathPattern, const TScriptedAnswer& AAnswer);
    void ClearScripts();
    // Takes the first script that fits a request, if any.
    std::optional<TScriptedAnswer> TakeScript(const QString& AMethod, const QString& APath);

    // The request log. Record numbers the request (from 1) and keeps it unless recording is off.
    void SetRecordRequests(bool ARecord);
    qint64 Record(TReceivedRequest& ARequest);
    void SetStatus(qint64 ANumber, int AStatus);
    void SetUserName(qint64 ANumber, const QString& AUserName);
    QList<TReceivedRequest> Requests() const;
    void ClearRequests();

    // One line per request to the sink (when one is set). Control characters of the line (a decoded line
    // feed in a path, an escape sequence) are written as \xHH, so that no request can forge a line.
    void SetLogSink(std::function<void(const QString&)> ASink);
    void Log(const QString& ALine) const;
    static QString EscapeControls(const QString& AText);

private:
    struct TScript
    {
        QString Method;
        QRegularExpression Path;
        TScriptedAnswer Answer;
    };
    TReceivedRequest* Recorded(qint64 ANumber); // under FLock

    mutable std::mutex FLock;
    QList<TReceivedRequest> FRequests;
    QList<TScript> FScripts;
    std::function<void(const QString&)> FLogSink;
    bool FRecordRequests = true;
    qint64 FRequestCount = 0;
};

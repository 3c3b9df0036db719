/*
 * Keeps the scripted answers and the log of received requests that a test shares with the threads
 * serving HTTP. A request is first recorded, which gives it a number; its status and user name are
 * added later under that number, and a script that fits is taken out of the list once. One mutex
 * guards the scripts, the log and the sink. The query helpers of a recorded request work from its
 * raw query text each time they are called.
 */
#include "TestServer.Harness.h"

#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

TScriptedAnswer TScriptedAnswer::Error(int AStatus, const QString& AErrorClass, const QString& ADetails,
                                       const QMap<QString, QString>& AMessages)
{
    TScriptedAnswer answer;
    answer.Status = AStatus;
    // The HTTP method and resource are left empty on purpose: the server fills them in from the
    // request when it sends this body.
    answer.Body =
        TTestServerWire::RestMessage(AStatus, AErrorClass.isEmpty() ? TestErrorClassOf(AStatus) : AErrorClass,
                                     ADetails.isEmpty() ? QStringLiteral("Scripted answer %1").arg(AStatus) : ADetails,
                                     {}, {}, TTestServerWire::NewSlug(), AMessages);
    return answer;
}

QByteArray TReceivedRequest::Header(const QByteArray& AName) const
{
    for (const auto& [name, value] : Headers)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool TReceivedRequest::HasHeader(const QByteArray& AName) const
{
    return std::any_of(Headers.begin(), Headers.end(),
                       [&](const auto& AItem) { return AItem.first.compare(AName, Qt::CaseInsensitive) == 0; });
}

// Splits before decoding, so an encoded "&" or "=" stays inside its name or value. Empty pieces,
// as in "a=1&&b=2", are skipped, and one malformed piece discards the whole list.
TTestHeaders TReceivedRequest::ParseQuery(const QByteArray& ARawQuery, bool* AOk)
{
    TTestHeaders items;
    *AOk = true;
    if (ARawQuery.isEmpty())
        return items;
    for (const QByteArray& piece : ARawQuery.split('&')) {
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c", while "a"
        // alone gives an empty value.
        const qsizetype equal = piece.indexOf('=');
        bool nameOk = false;
        bool valueOk = true;
        const QByteArray name = TTestServerWire::PercentDecode(equal < 0 ? piece : piece.left(equal), true, &nameOk);
        const QByteArray value =
            equal < 0 ? QByteArray() : TTestServerWire::PercentDecode(piece.mid(equal + 1), true, &valueOk);
        if (!nameOk || !valueOk) {
            *AOk = false;
            return {};
        }
        items.append({name, value});
    }
    return items;
}

TTestHeaders TReceivedRequest::QueryItems() const
{
    bool ok = false;
    return ParseQuery(RawQuery, &ok);
}

QByteArray TReceivedRequest::QueryValue(const QByteArray& AName) const
{
    QByteArray result;
    // No early return, so for "x=1&x=2" the later value, 2, is the result.
    for (const auto& [name, value] : QueryItems())
        if (name == AName)
            result = value;
    return result;
}

bool TReceivedRequest::HasQueryValue(const QByteArray& AName) const
{
    const TTestHeaders items = QueryItems();
    return std::any_of(items.begin(), items.end(), [&](const auto& AItem) { return AItem.first == AName; });
}

QJsonObject TReceivedRequest::WireParam(const QByteArray& AName) const
{
    return TTestServerWire::DecodeParam(QueryValue(AName));
}

QJsonObject TReceivedRequest::JsonBody() const { return QJsonDocument::fromJson(Body).object(); }

void TTestServerHarness::ScriptNext(const QString& AMethod, const QString& APathPattern, const TScriptedAnswer& AAnswer)
{
    // Anchoring makes the pattern cover the whole path: "/dtos/x" does not fit "/dtos/x/first".
    QRegularExpression pattern(QRegularExpression::anchoredPattern(APathPattern));
    if (!pattern.isValid())
        throw std::runtime_error("invalid path pattern: " + APathPattern.toStdString());
    std::lock_guard lock(FLock);
    FScripts.append({AMethod.toUpper(), pattern, AAnswer});
}

void TTestServerHarness::ClearScripts()
{
    std::lock_guard lock(FLock);
    FScripts.clear();
}

// Scans from the oldest script and removes the one it returns, both under one lock, so two
// simultaneous requests cannot take the same script.
std::optional<TScriptedAnswer> TTestServerHarness::TakeScript(const QString& AMethod, const QString& APath)
{
    std::lock_guard lock(FLock);
    for (qsizetype i = 0; i < FScripts.size(); ++i) {
        const TScript& candidate = FScripts.at(i);
        if ((candidate.Method.isEmpty() || candidate.Method == AMethod) && candidate.Path.match(APath).hasMatch()) {
            TScriptedAnswer answer = candidate.Answer;
            FScripts.removeAt(i);
            return answer;
        }
    }
    return std::nullopt;
}

void TTestServerHarness::SetRecordRequests(bool ARecord)
{
    std::lock_guard lock(FLock);
    FRecordRequests = ARecord;
}

qint64 TTestServerHarness::Record(TReceivedRequest& ARequest)
{
    std::lock_guard lock(FLock);
    // Counts even while recording is off, so numbers stay unique and ClearRequests does not
    // restart them.
    ARequest.Number = ++FRequestCount;
    if (FRecordRequests)
        FRequests.append(ARequest);
    return ARequest.Number;
}

// Searches from the end because the request being updated is usually recent. The pointer is valid
// only while the caller holds FLock, and is null when the request was not kept or was cleared.
TReceivedRequest* TTestServerHarness::Recorded(qint64 ANumber)
{
    for (qsizetype i = FRequests.size() - 1; i >= 0; --i)
        if (FRequests.at(i).Number == ANumber)
            return &FRequests[i];
    return nullptr;
}

void TTestServerHarness::SetStatus(qint64 ANumber, int AStatus)
{
    std::lock_guard lock(FLock);
    if (TReceivedRequest* recorded = Recorded(ANumber))
        recorded->Status = AStatus;
}

void TTestServerHarness::SetUserName(qint64 ANumber, const QString& AUserName)
{
    std::lock_guard lock(FLock);
    if (TReceivedRequest* recorded = Recorded(ANumber))
        recorded->UserName = AUserName;
}

QList<TReceivedRequest> TTestServerHarness::Requests() const
{
    std::lock_guard lock(FLock);
    return FRequests;
}

void TTestServerHarness::ClearRequests()
{
    std::lock_guard lock(FLock);
    FRequests.clear();
}

void TTestServerHarness::SetLogSink(std::function<void(const QString&)> ASink)
{
    std::lock_guard lock(FLock);
    FLogSink = std::move(ASink);
}

void TTestServerHarness::Log(const QString& ALine) const
{
    // The sink is copied out and called without the lock, so it may itself call the harness
    // without a deadlock.
    std::function<void(const QString&)> sink;
    {
        std::lock_guard lock(FLock);
        sink = FLogSink;
    }
    if (sink)
        sink(EscapeControls(ALine));
}

QString TTestServerHarness::EscapeControls(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText) {
        // A line feed becomes the four characters \x0a, and U+2028 becomes \x2028. The backslash
        // is doubled below so that a literal "\x0a" in a path stays distinguishable from an
        // escaped line feed.
        const char16_t code = c.unicode();
        // C0, DEL and C1 controls, and the line and paragraph separators.
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029)
            result += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
        else if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else
            result += c;
    }
    return result;
}

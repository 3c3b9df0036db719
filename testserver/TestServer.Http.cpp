/*
 * Runs an HTTP server over one store, with a listener thread and a pool of workers. Serve records
 * each request and plays a fitting script or calls Route, which picks a handler from a table,
 * authorizes the user and calls Dispatch; what the table does not take goes to the route modules.
 * Errors travel as exceptions and become JSON bodies in Serve. FDataLock guards store and tokens:
 * code reached through Dispatch runs with it held and must not lock it again, while public
 * handlers and the test-side methods lock it themselves.
 */
#include "TestServer.Http.h"

#include "TestServer.Attachments.h"
#include "TestServer.DataImports.h"
#include "TestServer.Domain.h"
#include "TestServer.Employees.h"
#include "TestServer.JsonText.h"
#include "TestServer.JobResources.h"
#include "TestServer.LiveTracking.h"
#include "TestServer.Management.h"
#include "TestServer.OperationMasks.h"
#include "TestServer.Query.h"
#include "TestServer.Records.h"
#include "TestServer.Releases.h"
#include "TestServer.Reports.h"
#include "TestServer.Wire.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <shared_mutex>
#include <utility>

using namespace TTestCollections;

namespace {

const QString ProductName = QStringLiteral("Vorlan");
// Set by Serve on the HTTP thread; the library's logger then knows the request was logged already.
thread_local bool GServed = false;
constexpr qsizetype MaxPathLength = 2048;

[[noreturn]] void ThrowUnauthorized(const QString& ADetails) { ThrowStatus(401, ADetails); }

// FTokens is keyed by this digest instead of the token text, so inserting, finding and removing a
// token must all pass through this function.
QByteArray TokenDigest(const QString& AToken)
{
    return QCryptographicHash::hash(AToken.toUtf8(), QCryptographicHash::Sha256);
}

// The tenant: the first label of the host name in the Host header, lower case; none for a bare name such
// as "localhost" or an address literal.
QString TenantOfHost(const QByteArray& AHost)
{
    QString host = QString::fromUtf8(AHost).trimmed().toLower();
    // An IPv6 literal such as "[::1]:8080" has to leave before the port is cut off, because its
    // own colons would be taken for the port separator.
    if (host.startsWith(QLatin1Char('[')))
        return {};
    // Cuts the port: "acme.localhost:8080" becomes "acme.localhost", whose first label "acme" is
    // then the tenant.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        host.truncate(colon);
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2 || labels.first().isEmpty())
        return {};
    static const QRegularExpression ipv4(QStringLiteral("^\\d+(\\.\\d+){3}$"));
    if (ipv4.match(host).hasMatch())
        return {};
    return labels.first();
}

// Separates three kinds of bad body (blank, malformed, not an object) so that each gets its own
// message. Callers can rely on a real object afterwards, though it may be empty.
QJsonObject ParseBodyObject(const QByteArray& ABody)
{
    if (ABody.trimmed().isEmpty())
        ThrowBadRequest(QStringLiteral("The request has no JSON body"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
    if (error.error != QJsonParseError::NoError)
        ThrowBadRequest(
            QStringLiteral("Malformed JSON body: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        ThrowBadRequest(QStringLiteral("The JSON body is not an object"));
    return document.object();
}

// A member that must have one JSON type when present; AMissing when absent or null.
QJsonValue Typed(const QJsonObject& AObject, const QString& AKey, QJsonValue::Type AType,
                 const QJsonValue& AMissing = QJsonValue())
{
    const QJsonValue value = AObject.value(AKey);
    // An absent member and an explicit null are treated alike, so a caller gets its default for
    // both. Only a present value of another type is refused.
    if (value.isUndefined() || value.isNull())
        return AMissing;
    if (value.type() != AType)
        ThrowBadRequest(QStringLiteral("Member \"%1\" has the wrong type").arg(AKey));
    return value;
}

// Absent gives empty text, so a caller that requires a value has to test for emptiness itself.
QString TextMember(const QJsonObject& AObject, const QString& AKey)
{
    return Typed(AObject, AKey, QJsonValue::String, QString()).toString();
}

// A text member holding Base64 (passwords, pictures), decoded to UTF-8 text.
QString EncodedMember(const QJsonObject& AObject, const QString& AKey)
{
    QByteArray bytes;
    if (!TTestServerWire::DecodeBase64(TextMember(AObject, AKey).toLatin1(), bytes))
        ThrowBadRequest(QStringLiteral("Member \"%1\" is not Base64 text").arg(AKey));
    return QString::fromUtf8(bytes);
}

qint64 IntegerMember(const QJsonObject& AObject, const QString& AKey)
{
    const double value = Typed(AObject, AKey, QJsonValue::Double, 0.0).toDouble();
    // 1.5 fails the floor comparison and 2147483648 the range; both ends of the 32-bit range are
    // accepted. The test is made on the double, before the conversion below, because converting an
    // out-of-range double to an integer is undefined in C++.
    if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0)
        ThrowBadRequest(QStringLiteral("Member \"%1\" is not a 32-bit integer").arg(AKey));
    return qint64(value);
}

// The members every stored record carries: Id, Slug, Version (integers and text), Inactive (boolean).
void CheckRecordMembers(const QJsonObject& ARecord)
{
    // The returned values are dropped: these calls matter for what they throw. Absent members
    // pass, and the storing methods fill them in later.
    IntegerMember(ARecord, QStringLiteral("Id"));
    TextMember(ARecord, QStringLiteral("Slug"));
    IntegerMember(ARecord, QStringLiteral("Version"));
    Typed(ARecord, QStringLiteral("Inactive"), QJsonValue::Bool);
}

// The record class of a route, lower case ("TPartnerDto" -> "tpartnerdto").
QString RecordClass(const QString& AName)
{
    // One leading letter or underscore plus up to 127 more characters, 128 in all. Lower-casing
    // the result makes "TPartnerDto" and "tpartnerdto" the same class in the store.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    if (!valid.match(AName).hasMatch())
        ThrowBadRequest(QStringLiteral("Invalid record class \"%1\"").arg(AName.left(200)));
    return AName.toLower();
}

QString CheckSlug(const QString& ASlug)
{
    // The trimmed copy serves only the blank test; the slug is returned as it was sent,
    // surrounding blanks included.
    if (ASlug.trimmed().isEmpty() || ASlug.size() > 128)
        ThrowBadRequest(QStringLiteral("Invalid slug"));
    for (const QChar c : ASlug)
        if (c.unicode() < 32 || c.unicode() == 127)
            ThrowBadRequest(QStringLiteral("Invalid slug"));
    return ASlug;
}

// A slug that a new record may get: one that every route can address as one path segment. The client
// refuses "/", "\\", "." and ".." in the keys it puts into paths, so such a record could never be reached.
void CheckAddressableSlug(const QString& ASlug)
{
    // Adds to the general check what matters for new records: "a/b" or ".." is refused here, while
    // looking up an existing slug uses CheckSlug alone.
    CheckSlug(ASlug);
    if (ASlug.contains(QLatin1Char('/')) || ASlug.contains(QLatin1Char('\\')) || ASlug == QLatin1String(".")
        || ASlug == QLatin1String(".."))
        ThrowBadRequest(QStringLiteral("Invalid slug \"%1\": it cannot be addressed in a path").arg(ASlug.left(100)));
}

// The member of a nested record that points at its master: "tpartnerdto" -> "PartnerId".
QString LinkKey(const QString& AClass)
{
    // Traced: "tpartnerdto" loses "t" and "dto" to become "partner", then "partnerid". The result
    // is lower case, so PrepareNested compares it without case to meet "PartnerId". An empty
    // class, or "tdto" with nothing in between, gives an empty key, which means that no link is
    // set.
    QString base = AClass;
    if (base.startsWith(QLatin1Char('t')))
        base.remove(0, 1);
    if (base.endsWith(QLatin1String("dto")))
        base.chop(3);
    return base.isEmpty() ? QString() : base + QStringLiteral("id");
}

// Versions "1.2.10" compared part by part as numbers; false in AOk for a text that is not one.
QList<int> VersionParts(const QString& AVersion, bool* AOk)
{
    QList<int> parts;
    *AOk = !AVersion.trimmed().isEmpty();
    // "1.2.10" gives 1, 2, 10. An empty part ("1..2"), a letter or a negative number fails the
    // whole text and returns an empty list.
    for (const QString& part : AVersion.trimmed().split(QLatin1Char('.'))) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0) {
            *AOk = false;
            return {};
        }
        parts.append(value);
    }
    return parts;
}

bool IsNewer(const QList<int>& ANewest, const QList<int>& AGiven)
{
    for (qsizetype i = 0; i < std::max(ANewest.size(), AGiven.size()); ++i) {
        const int newest = i < ANewest.size() ? ANewest.at(i) : 0;
        const int given = i < AGiven.size() ? AGiven.at(i) : 0;
        if (newest != given)
            return newest > given;
    }
    return false;
}

// Shuts down the accepted socket that carries this request, so that the client gets no answer at all.
// The socket is found by its local and peer ports among the process's descriptors.
void CloseConnectionOf(const httplib::Request& ARequest)
{
    // Linux lists the process's open descriptors in this directory. Where it cannot be opened, the
    // function returns without closing anything.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        const int fd = atoi(entry->d_name);
        // Passes over the standard streams and the descriptor of this listing itself. The entries
        // "." and ".." also end here, since atoi turns them into 0.
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof(local);
        socklen_t peerLength = sizeof(peer);
        // Files fail these calls because they are not sockets, and the listening socket fails
        // getpeername because it has no peer, so only connected sockets go on to the comparison.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // Ports are stored in network byte order; ntohs converts them so that they compare with
        // the plain integers in the request.
        const auto portOf = [](const sockaddr_storage& AAddress) {
            if (AAddress.ss_family == AF_INET)
                return int(ntohs(reinterpret_cast<const sockaddr_in&>(AAddress).sin_port));
            if (AAddress.ss_family == AF_INET6)
                return int(ntohs(reinterpret_cast<const sockaddr_in6&>(AAddress).sin6_port));
            return -1;
        };
        if (portOf(local) == ARequest.local_port && portOf(peer) == ARequest.remote_port) {
            // Shut down but not closed: the descriptor still belongs to the worker serving it,
            // which closes it at the end of process_and_close_socket. Closing it here would free
            // the number for a new connection, which that later close would then hit.
            shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

// The workers of the server: a thread per connection while it lasts, started when a connection finds no
// idle one, up to AMaxThreads (then connections wait in line). Enough of them that slow clients cannot
// starve the others, and none started that are not needed.
class TGrowingPool : public httplib::TaskQueue
{
public:
    explicit TGrowingPool(size_t AMaxThreads) : FMaxThreads(AMaxThreads) {}
    ~TGrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> AJob) override
    {
        std::lock_guard lock(FLock);
        // The new job is counted before the comparison. With one idle thread and one job already
        // waiting for it, this job makes the queue 2 against 1 idle, so another thread is started.
        FJobs.push_back(std::move(AJob));
        // An idle thread that was woken for an earlier job has not taken it yet: a thread is started for
        // every job that no idle thread will take (else a connection would wait for another to end).
        if (FJobs.size() > FIdle && FThreads.size() < FMaxThreads)
            FThreads.emplace_back([this] { Work(); });
        FCondition.notify_one();
    }

    // The lock is released before joining because each worker needs it to leave its wait. Jobs
    // already queued are still run, as a worker returns only once the queue is empty. A second
    // call, such as the one from the destructor, finds no joinable thread and does nothing.
    void shutdown() override
    {
        {
            std::lock_guard lock(FLock);
            FStopping = true;
        }
        FCondition.notify_all();
        for (std::thread& thread : FThreads)
            if (thread.joinable())
                thread.join();
    }

private:
    void Work()
    {
        std::unique_lock lock(FLock);
        while (true) {
            // Changed only under the lock. A woken thread stays counted as idle until it has the
            // lock again and is about to take its job; the comparison in enqueue relies on this.
            ++FIdle;
            FCondition.wait(lock, [this] { return FStopping || !FJobs.empty(); });
            --FIdle;
            if (FJobs.empty())
                return; // stopping, nothing left
            std::function<void()> job = std::move(FJobs.front());
            FJobs.pop_front();
            // The job is a whole connection and may last long, so it runs unlocked; holding the
            // lock would block enqueue and the other workers meanwhile.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t FMaxThreads;
    std::mutex FLock;
    std::condition_variable FCondition;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    size_t FIdle = 0;
    bool FStopping = false;
};

// A connection of the HTTP library's server whose reads of one request share one deadline, so that a client
// that sends its headers (or body) a byte at a time cannot hold a worker thread: every read waits at most
// until the deadline of the request it belongs to. Writes wait at most the write time-out. Reads are
// buffered; a stop of the server cuts every wait short.
class TDeadlineStream : public httplib::Stream
{
public:
    // The listener is kept as a reference to the server's atomic, so the stream must not outlive
    // the server. The socket is borrowed: this class does not close it.
    TDeadlineStream(int ASocket, int AWriteTimeoutMs, const std::atomic<int>& AListener)
        : FSocket(ASocket), FWriteTimeoutMs(AWriteTimeoutMs), FListener(AListener)
    {}

    // Sets one absolute point in time which reads do not move. With 10000 ms, a client whose first
    // bytes arrive after 9 seconds has one second left for the rest of its headers and body.
    void StartRequest(int AReadTimeoutMs)
    {
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AReadTimeoutMs);
    }

    // Waits for the first byte of the next request: up to AMilliseconds, false when none came or the server
    // stops.
    bool WaitForRequest(int AMilliseconds) const
    {
        // An earlier recv may already have fetched the start of the next request. Polling the
        // socket would not show those bytes, so the buffer is asked first.
        if (FBufferPos < FBufferSize)
            return true;
        return Wait(POLLIN, std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds));
    }

    bool is_readable() const override { return FBufferPos < FBufferSize || Wait(POLLIN, FDeadline); }
    bool is_writable() const override
    {
        // Unlike reads, each write gets a new deadline, so a large body may take longer in total
        // as long as every piece gets going in time.
        return Wait(POLLOUT, std::chrono::steady_clock::now() + std::chrono::milliseconds(FWriteTimeoutMs));
    }

    // Copies from the buffer and refills it with at most one recv per call, and only when it is
    // empty. The result may therefore be smaller than ASize, and the caller has to ask again for
    // the rest.
    ssize_t read(char* AData, size_t ASize) override
    {
        if (FBufferPos >= FBufferSize) {
            if (!Wait(POLLIN, FDeadline))
                return -1;
            // A signal can interrupt recv before any data has come; that is not a failure of the
            // connection, so the call is repeated.
            ssize_t received = 0;
            do
                received = ::recv(FSocket, FBuffer, sizeof(FBuffer), 0);
            while (received < 0 && errno == EINTR);
            // 0 means that the peer closed its side and a negative value is an error. Both are
            // passed on, and the buffer positions stay equal or past the end, so the buffer still
            // counts as empty.
            if (received <= 0)
                return received;
            FBufferPos = 0;
            FBufferSize = size_t(received);
        }
        // With 100 bytes buffered and 30 asked for, 30 are copied and 70 remain for the next call.
        const size_t count = std::min(ASize, FBufferSize - FBufferPos);
        std::memcpy(AData, FBuffer + FBufferPos, count);
        FBufferPos += count;
        return ssize_t(count);
    }

    ssize_t write(const char* AData, size_t ASize) override
    {
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL turns a write to a connection the client has closed into an error result;
        // without it SIGPIPE would by default end the whole process. The result may also be a
        // partial count, which is returned as it is.
        ssize_t sent = 0;
        do
            sent = ::send(FSocket, AData, ASize, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& AIp, int& APort) const override { AddressOf(true, AIp, APort); }
    void get_local_ip_and_port(std::string& AIp, int& APort) const override { AddressOf(false, AIp, APort); }
    socket_t socket() const override { return FSocket; }

private:
    using TClock = std::chrono::steady_clock;

    // Polls in slices of 10 ms up to ADeadline (as the library checks its listener while idle); false at the
    // deadline, on an error or when the server stops.
    bool Wait(short AEvents, TClock::time_point ADeadline) const
    {
        while (true) {
            // The listener's descriptor doubles as the stop signal: stopping the HTTP server sets
            // it to INVALID_SOCKET, and a waiting worker notices that at its next slice.
            if (FListener.load() == INVALID_SOCKET)
                return false;
            // Recomputed on each pass because the wait is sliced: with 25 ms left, poll is given
            // about 10, 10 and then 5. The cast drops fractions, so less than one millisecond
            // counts as expired.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - TClock::now()).count();
            if (left <= 0)
                return false;
            pollfd descriptor{FSocket, AEvents, 0};
            const int ready = ::poll(&descriptor, 1, int(std::min<long long>(left, 10)));
            // A hang-up or socket error counts as ready, so that the following recv or send runs
            // and reports the actual condition.
            if (ready > 0)
                return (descriptor.revents & (AEvents | POLLHUP | POLLERR)) != 0;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    // The numeric flags keep getnameinfo from asking a name server. On any failure the caller's
    // variables stay unchanged.
    void AddressOf(bool APeer, std::string& AIp, int& APort) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        const int result = APeer ? ::getpeername(FSocket, reinterpret_cast<sockaddr*>(&address), &length)
                                 : ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        if (result != 0)
            return;
        char host[NI_MAXHOST] = {0};
        char service[NI_MAXSERV] = {0};
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service, sizeof(service),
                          NI_NUMERICHOST | NI_NUMERICSERV)
            == 0)
        {
            AIp = host;
            APort = std::atoi(service);
        }
    }

    int FSocket;
    int FWriteTimeoutMs;
    const std::atomic<int>& FListener;
    // Starts out as already expired, so StartRequest has to run before the first read that needs
    // the socket.
    TClock::time_point FDeadline = TClock::now();
    char FBuffer[4096];
    // The unread bytes lie from FBufferPos up to FBufferSize; when the two are equal the buffer is
    // empty.
    size_t FBufferPos = 0;
    size_t FBufferSize = 0;
};

// The HTTP library's server with a read deadline per request (TDeadlineStream): its keep-alive loop, on
// our stream.
class TDeadlineServer : public httplib::Server
{
public:
    // Atomic because SetRequestReadTimeout may change it while workers run. A worker loads it once
    // per request, so a change takes effect from the next request on a connection.
    std::atomic<int> RequestReadTimeoutMs{10000};
    // A borrowed counter, set before listening starts and raised once per accepted connection, not
    // per request.
    std::atomic<qint64>* Connections = nullptr;

private:
    // Serves one connection from start to end on a worker thread and closes its socket on every
    // normal way out of the loop.
    bool process_and_close_socket(socket_t ASocket) override
    {
        if (Connections)
            ++*Connections;
        // The library keeps the write time-out as seconds and microseconds; the stream takes
        // milliseconds, so 5 s and 500000 us become 5500.
        TDeadlineStream stream(ASocket, int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000), svr_sock_);
        bool result = true;
        for (size_t count = keep_alive_max_count_; count > 0; --count) {
            // Waiting for a new request is limited by the keep-alive time; only when its first
            // byte is there does the read deadline start. An idle kept-alive connection thus uses
            // up none of the next request's time.
            if (!stream.WaitForRequest(int(keep_alive_timeout_sec_ * 1000)))
                break;
            stream.StartRequest(RequestReadTimeoutMs.load());
            bool closed = false;
            // When count has come down to 1 the library is told that this is the last request, so
            // it can announce the close to the client.
            result = process_request(stream, count == 1, closed, nullptr);
            if (!result || closed)
                break;
        }
        ::shutdown(ASocket, SHUT_RDWR);
        ::close(ASocket);
        return result;
    }
};

} // namespace

// An answer of the server: status, body, its type and extra headers.
struct TVorlanTestServer::TAnswer
{
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "application/json";
    TTestHeaders Headers;

    static TAnswer Json(const QJsonObject& AObject, int AStatus = 200)
    {
        TAnswer answer;
        answer.Status = AStatus;
        answer.Body = TTestServerWire::Compact(AObject);
        return answer;
    }
    static TAnswer Json(const QJsonArray& AArray)
    {
        TAnswer answer;
        answer.Body = QJsonDocument(AArray).toJson(QJsonDocument::Compact);
        return answer;
    }
    // Clearing the content type together with the empty body makes Serve set no content at all.
    static TAnswer Empty(int AStatus = 200)
    {
        TAnswer answer;
        answer.Status = AStatus;
        answer.ContentType.clear();
        return answer;
    }
};

TVorlanTestServer::TVorlanTestServer(const QString& AStoreFile) : FStore(AStoreFile, TTestCollections::Joined()) {}

// The listener thread and the handlers use this object, so they have to end before its members are
// destroyed.
TVorlanTestServer::~TVorlanTestServer() { Stop(); }

// Returns false when the server was already started or the address cannot be bound. Everything is
// configured before the listener thread starts, so the workers see a finished set-up.
bool TVorlanTestServer::Start(const QString& AHost, int APort)
{
    if (FHttp)
        return false;
    {
        // Stop leaves the flag set; without this reset, scripted delays would be cut short at once
        // after a restart.
        std::lock_guard lock(FStopLock);
        FStopping = false;
    }
    auto server = std::make_unique<TDeadlineServer>();
    server->RequestReadTimeoutMs = FRequestReadTimeoutMs;
    server->Connections = &FConnections;
    FHttp = std::move(server);
    // The library calls this factory when it begins to listen and owns the pool it gets. At most
    // 64 connections are served at once; further ones wait in the pool's queue.
    FHttp->new_task_queue = [] { return new TGrowingPool(64); };
    // Room for the largest attachment the client sends (52428800 bytes, Base64 in JSON: about 70 MB).
    FHttp->set_payload_max_length(96 * 1024 * 1024);
    FHttp->set_keep_alive_timeout(FKeepAliveSeconds);
    // A kept-alive connection carries a client's series of requests, as a production server's does.
    FHttp->set_keep_alive_max_count(1000);
    FHttp->set_tcp_nodelay(true); // no Nagle delay on kept-alive connections
    FHttp->set_read_timeout(10);
    FHttp->set_pre_routing_handler([](const httplib::Request& ARequest, httplib::Response& AResponse) {
        // Worker threads serve many requests in turn, so the thread's flag is reset before each
        // one; a leftover true would swallow the line of a request that the library answers by
        // itself.
        GServed = false;
        // Paths are matched by the HTTP library's regular expressions; refuse absurd lengths first.
        if (qsizetype(ARequest.path.size()) <= MaxPathLength)
            return httplib::Server::HandlerResponse::Unhandled;
        // Handled ends the processing here: Serve does not run, so the request is not recorded and
        // uses up no script. The logger below writes its line.
        AResponse.status = 414;
        AResponse.set_content(TTestServerWire::RestMessage(
                                  414, QStringLiteral("EUriTooLongException"), QStringLiteral("The path is too long"),
                                  QString::fromStdString(ARequest.method), {}, TTestServerWire::NewSlug())
                                  .toStdString(),
                              "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    // One handler takes every path of the verbs registered below; which route applies is decided
    // in Route, not by the library.
    const auto handler = [this](const httplib::Request& ARequest, httplib::Response& AResponse) {
        GServed = true;
        Serve(ARequest, AResponse);
    };
    // Answers that the library gives by itself (a malformed request, a path too long) get their line too.
    FHttp->set_logger([this](const httplib::Request& ARequest, const httplib::Response& AResponse) {
        // Reads and clears the flag in one step: true means that Serve has written the line
        // already.
        if (std::exchange(GServed, false))
            return;
        FHarness.Log(
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromStdString(ARequest.method).left(20),
                     QString::fromUtf8(ARequest.path.data(), qsizetype(std::min<size_t>(ARequest.path.size(), 300))))
                .arg(AResponse.status));
    });
    const std::string all = "/[\\s\\S]*"; // any path, line breaks of a decoded "%0A" included
    FHttp->Get(all, handler);
    FHttp->Post(all, handler);
    FHttp->Put(all, handler);
    FHttp->Delete(all, handler);
    FHttp->Patch(all, handler);
    FHttp->Options(all, handler);

    const std::string host = AHost.toStdString();
    // Binding happens on the calling thread, so a port in use shows in the return value, and
    // Port() is right as soon as Start returns. Port 0 lets the system choose a free one.
    if (APort == 0) {
        FPort = FHttp->bind_to_any_port(host);
        if (FPort <= 0) {
            // Drops the unused server so that a later Start is not refused by the check at the
            // top.
            FHttp.reset();
            return false;
        }
    } else if (FHttp->bind_to_port(host, APort)) {
        FPort = APort;
    } else {
        FHttp.reset();
        return false;
    }
    FStartedMSecs = QDateTime::currentMSecsSinceEpoch();
    FThread = std::thread([this] { FHttp->listen_after_bind(); });
    // Gives the new thread up to 500 times 2 ms, about one second, to begin listening, so that a
    // caller can normally connect at once.
    for (int i = 0; i < 500 && !FHttp->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

// The order matters: first wake the handlers that wait in scripted delays, then stop the library,
// then join. Without the first step the join would last until the longest scripted delay had run
// out. Calling Stop on a stopped server does nothing.
void TVorlanTestServer::Stop()
{
    if (!FHttp)
        return;
    {
        std::lock_guard lock(FStopLock);
        FStopping = true;
    }
    FStopCondition.notify_all();
    FHttp->stop();
    if (FThread.joinable())
        FThread.join();
    // Only after the join, because the listener thread works on this object.
    FHttp.reset();
    FPort = 0;
}

bool TVorlanTestServer::IsRunning() const { return FHttp && FHttp->is_running(); }

int TVorlanTestServer::Port() const { return FPort; }

void TVorlanTestServer::SetLogSink(std::function<void(const QString&)> ASink) { FHarness.SetLogSink(std::move(ASink)); }

void TVorlanTestServer::SetRecordRequests(bool ARecord) { FHarness.SetRecordRequests(ARecord); }

void TVorlanTestServer::SetRequestReadTimeout(int AMilliseconds)
{
    // Kept in the member for the next Start and handed to a running server as well; 0 and negative
    // values become 1 ms.
    FRequestReadTimeoutMs = std::max(1, AMilliseconds);
    // Without a server the pointer is null, and the cast then yields null too, so nothing is set.
    if (auto* server = dynamic_cast<TDeadlineServer*>(FHttp.get()))
        server->RequestReadTimeoutMs = FRequestReadTimeoutMs;
}

// Returns true when the full time passed. wait_for gives the predicate's value, which is true for
// a stop, hence the negation. A stop that came before the call is seen at once.
bool TVorlanTestServer::WaitUnlessStopping(int AMilliseconds)
{
    std::unique_lock lock(FStopLock);
    return !FStopCondition.wait_for(lock, std::chrono::milliseconds(AMilliseconds), [this] { return FStopping; });
}

void TVorlanTestServer::ScriptNext(const QString& AMethod, const QString& APathPattern, const TScriptedAnswer& AAnswer)
{
    FHarness.ScriptNext(AMethod, APathPattern, AAnswer);
}

void TVorlanTestServer::ClearScripts() { FHarness.ClearScripts(); }

QList<TReceivedRequest> TVorlanTestServer::Requests() const { return FHarness.Requests(); }

void TVorlanTestServer::ClearRequests() { FHarness.ClearRequests(); }

namespace {
// From this size on a JSON answer goes to the HTTP library without a copy, and is compressed here when the
// client takes gzip: at zlib's fastest level instead of the library's default one, the same bytes once
// decoded, in a fraction of the time (the management lists run to tens of megabytes).
constexpr qsizetype LargeAnswerBytes = 1024 * 1024;

void SetContent(const httplib::Request& ARequest, const QByteArray& ABody, const QByteArray& AType,
                httplib::Response& AResponse)
{
    if (ABody.size() < LargeAnswerBytes || AType != "application/json") {
        AResponse.set_content(ABody.toStdString(), AType.toStdString());
        return;
    }
    // QByteArray shares its data between copies, so neither this line nor the capture below
    // duplicates a body of many megabytes.
    QByteArray sent = ABody;
    if (ARequest.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
        sent = TTestServerWire::Gzip(ABody);
        AResponse.set_header("Content-Encoding", "gzip");
    }
    // The length is that of the bytes sent, after compression. The lambda holds its own reference
    // to them because the library calls it after this function and Serve have returned.
    AResponse.set_content_provider(size_t(sent.size()), AType.toStdString(),
                                   [sent](size_t AOffset, size_t ALength, httplib::DataSink& ASink) {
                                       // The library may ask for the body in several pieces; each
                                       // one is cut to what remains behind the offset.
                                       const size_t length = std::min(ALength, size_t(sent.size()) - AOffset);
                                       return ASink.write(sent.constData() + AOffset, length);
                                   });
}
} // namespace

// Affects the whole process and has an effect only with glibc; elsewhere the body is empty.
void TVorlanTestServer::TuneAllocator()
{
#if defined(__GLIBC__)
    // By default glibc allows many arenas per processor core, and each can hold on to freed
    // memory; with dozens of worker threads that adds up, so at most 4 are allowed.
    mallopt(M_ARENA_MAX, 4);
    // Blocks from 1 MiB up get a mapping of their own, which goes back to the system when freed.
    // Setting the value also switches off glibc's habit of raising this threshold as large blocks
    // are freed.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

// Turns a library request into a TReceivedRequest, obtains an answer from a script or from Route,
// and writes it to the response. The normal ways out go through finish, so the recorded status and
// the log line agree.
void TVorlanTestServer::Serve(const httplib::Request& ARequest, httplib::Response& AResponse)
{
    TReceivedRequest request;
    request.Method = QString::fromStdString(ARequest.method);
    request.Path = QString::fromUtf8(ARequest.path.data(), qsizetype(ARequest.path.size()));
    request.Target = QByteArray::fromStdString(ARequest.target);
    const qsizetype question = request.Target.indexOf('?');
    // Taken from the raw target and not from the library's decoded parameters, so that ParseQuery
    // decodes it exactly once: "/dtos/x?sort=a%20b" gives "sort=a%20b".
    request.RawQuery = question < 0 ? QByteArray() : request.Target.mid(question + 1);
    // The HTTP library files the peer's and its own address among the headers; they were not sent.
    static const std::set<std::string> added = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
    for (const auto& [name, value] : ARequest.headers)
        if (!added.count(name))
            request.Headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    request.Body = QByteArray::fromStdString(ARequest.body);
    // Needs the headers copied above, as the Host header is looked up among them.
    request.Tenant = TenantOfHost(request.Header("Host"));

    // Comes before any answer is made because it sets request.Number, under which finish and Route
    // later add the status and the user name.
    FHarness.Record(request);
    const std::optional<TScriptedAnswer> script = FHarness.TakeScript(request.Method, request.Path);
    const auto finish = [&](int AStatus, const QString& ANote) {
        FHarness.SetStatus(request.Number, AStatus);
        FHarness.Log(QStringLiteral("%1 %2 %3%4").arg(request.Method, request.Path.left(300)).arg(AStatus).arg(ANote));
    };

    // The delay comes first and combines with whatever else the script asks for. A script with
    // nothing but a delay falls through to the ordinary route below.
    if (script && script->DelayMs > 0 && !WaitUnlessStopping(script->DelayMs)) {
        AResponse.status = 503;
        finish(503, QStringLiteral(" (stopping)"));
        return;
    }
    if (script && script->CloseConnection) {
        CloseConnectionOf(ARequest);
        AResponse.status = 500;
        // Recorded as 0 because the client receives no answer; the 500 above is only a value for
        // the library's response object.
        finish(0, QStringLiteral(" (connection closed)"));
        return;
    }

    TAnswer answer;
    // Status 0 in a script leaves the answer to the route; its headers and its truncation still
    // apply further down.
    if (script && script->Status != 0) {
        answer.Status = script->Status;
        answer.Body = script->Body;
        if (answer.Body.isEmpty())
            answer.ContentType.clear();
        // An error body made by TScriptedAnswer::Error names the request it answers, as the server's do.
        QJsonObject error = QJsonDocument::fromJson(answer.Body).object();
        // All three conditions together recognise an error body whose method and resource are
        // still empty. A body in which a test has named them itself, or one that lacks these
        // members, is sent unchanged.
        if (error.value(QStringLiteral("HttpStatus")).isDouble()
            && error.value(QStringLiteral("HttpMethod")) == QString()
            && error.value(QStringLiteral("HttpResource")) == QString())
        {
            error.insert(QStringLiteral("HttpMethod"), request.Method);
            error.insert(QStringLiteral("HttpResource"), request.Path);
            answer.Body = TTestServerWire::Compact(error);
        }
    } else {
        // One id per request, made before routing so that either catch block can put it into the
        // error body.
        const QString requestId = TTestServerWire::NewSlug();
        try {
            answer = Route(request);
        } catch (const ETestServerError& error) {
            answer = TAnswer();
            answer.Status = error.Status;
            answer.Body = TTestServerWire::RestMessage(error.Status, error.ErrorClass, error.Details, request.Method,
                                                       request.Path, requestId, error.Messages);
        } catch (const std::exception& error) {
            // Errors that are not ETestServerError, such as a failure of the store, become a 500
            // with their own text, so the client still gets a JSON error body.
            answer = TAnswer();
            answer.Status = 500;
            answer.Body = TTestServerWire::RestMessage(500, TestErrorClassOf(500), QString::fromUtf8(error.what()),
                                                       request.Method, request.Path, requestId);
        }
    }
    // Applies to scripted and to routed answers. Content-Type replaces the answer's own type
    // instead of being appended, since otherwise the response would carry two.
    if (script) {
        for (const auto& [name, value] : script->Headers) {
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                answer.ContentType = value;
            else
                answer.Headers.append({name, value});
        }
    }

    AResponse.status = answer.Status;
    for (const auto& [name, value] : answer.Headers)
        AResponse.set_header(name.toStdString(), value.toStdString());
    if (script && script->EndlessBody) {
        // Sends until the client goes away (or the server stops).
        const std::string piece = answer.Body.isEmpty() ? std::string(64 * 1024, '\0') : answer.Body.toStdString();
        const std::string type =
            answer.ContentType.isEmpty() ? std::string("application/octet-stream") : answer.ContentType.toStdString();
        // The library calls this again and again until it returns false. Each call checks for a
        // stop first; the lock is released before writing, so a slow client does not hold it. A
        // write to a client that has gone returns false and ends the body too.
        AResponse.set_chunked_content_provider(type, [this, piece](size_t, httplib::DataSink& ASink) {
            {
                std::lock_guard lock(FStopLock);
                if (FStopping)
                    return false;
            }
            return ASink.write(piece.data(), piece.size());
        });
        // Written before the body goes out: the provider starts to run only after Serve has
        // returned.
        finish(answer.Status, QStringLiteral(" (endless body)"));
        return;
    }
    if (script && script->TruncateBody && !answer.Body.isEmpty()) {
        const std::string body = answer.Body.toStdString();
        const std::string type =
            answer.ContentType.isEmpty() ? std::string("application/octet-stream") : answer.ContentType.toStdString();
        // The full length is announced but half is written: a body of 101 bytes promises 101 and
        // delivers 50.
        AResponse.set_content_provider(body.size(), type, [body](size_t, size_t, httplib::DataSink& ASink) {
            ASink.write(body.data(), body.size() / 2);
            return false; // ends the connection with the body cut short
        });
        finish(answer.Status, QStringLiteral(" (body truncated)"));
        return;
    }
    // Skipped only when both are empty, so that answers from TAnswer::Empty go out without a
    // content type.
    if (!answer.Body.isEmpty() || !answer.ContentType.isEmpty())
        SetContent(ARequest, answer.Body, answer.ContentType, AResponse);
    finish(answer.Status, {});
}

// Returns the user id behind the request's token or throws a 401. It reads FTokens, so the caller
// must hold FDataLock, shared or exclusive.
qint64 TVorlanTestServer::Authenticate(const TReceivedRequest& ARequest)
{
    const QByteArray header = ARequest.Header("Authorization").trimmed();
    if (header.isEmpty())
        ThrowUnauthorized(QStringLiteral("Missing bearer token"));
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        ThrowUnauthorized(QStringLiteral("The Authorization header is not a bearer token"));
    // 7 is the length of "Bearer " including its blank.
    const QString token = QString::fromUtf8(header.mid(7).trimmed());
    const auto found = FTokens.constFind(TokenDigest(token));
    if (found == FTokens.constEnd())
        ThrowUnauthorized(QStringLiteral("Invalid or expired token"));
    // A token counts only on the host of the tenant it was issued for. A request whose host names
    // no tenant, such as plain "localhost", is refused even with a known token.
    if (ARequest.Tenant.isEmpty() || found->Tenant.compare(ARequest.Tenant, Qt::CaseInsensitive) != 0)
        ThrowUnauthorized(QStringLiteral("The token was not issued for this tenant"));
    return found->UserId;
}

// Afterwards each token issued so far is unknown, so the next request that needs one gets a 401
// until a new login.
void TVorlanTestServer::ForgetSessions()
{
    std::lock_guard lock(FDataLock);
    FTokens.clear();
}

// The caller must hold FDataLock exclusively because this inserts into FTokens. Only the digest is
// kept, so the returned text cannot be obtained again later.
QString TVorlanTestServer::NewToken(const QString& ATenant, qint64 AUserId)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    // Eight 32-bit words are 32 random bytes, written as 64 hexadecimal digits.
    const QString token = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
    FTokens.insert(TokenDigest(token), {ATenant.toLower(), AUserId});
    return token;
}

// ---- Routing ---------------------------------------------------------------------------------------------

// One request on its way through the table: what the handlers read.
struct TVorlanTestServer::TCall
{
    // A reference, so a call must not outlive the request it was built from.
    const TReceivedRequest& Request;
    QStringList Segments; // the path split on "/", without the leading empty piece
    QStringList Args;     // the pieces that the placeholders of the route's pattern matched, in order
    TTestHeaders Query;   // decoded once
    QString Tenant;       // the user's tenant (routes with a token)
    std::optional<TTestStoredUser> User;

    const QString& Method() const { return Request.Method; }
    const QString& Path() const { return Request.Path; }
    // Follows the same rule as TReceivedRequest::QueryValue (the last of several values wins), but
    // reads the list decoded once in Route.
    QByteArray QueryValue(const QByteArray& AName) const
    {
        QByteArray result;
        for (const auto& [name, value] : Query)
            if (name == AName)
                result = value;
        return result;
    }
};

// A route of the table: a method, a path pattern ("*" matches one non-empty segment) and its handler.
struct TVorlanTestServer::TRoute
{
    QString Method;
    QStringList Pattern;
    bool Public; // answered without a bearer token
    THandler Handler;
};

// Built at the first call and shared by all threads from then on; C++ guarantees that a local
// static is initialised once. Route keeps pointers into this list, so it must stay unchanged.
const QList<TVorlanTestServer::TRoute>& TVorlanTestServer::Routes()
{
    static const QList<TRoute> routes = [] {
        const auto route = [](const char* AMethod, const char* APattern, THandler AHandler, bool APublic = false) {
            QStringList pattern = QString::fromLatin1(APattern).split(QLatin1Char('/'));
            pattern.removeFirst();
            return TRoute{QString::fromLatin1(AMethod), pattern, APublic, AHandler};
        };
        using S = TVorlanTestServer;
        return QList<TRoute>{
            route("GET", "/healthcheck", &S::HealthCheck, true),
            route("POST", "/auth/login", &S::Login, true),
            route("POST", "/auth/recover", &S::Recover, true),
            route("POST", "/auth/logout", &S::Logout, true),
            route("GET", "/users/me/profile", &S::GetProfile),
            route("PUT", "/users/me/profile", &S::PutProfile),
            route("PUT", "/users/me/password", &S::PutPassword),
            route("GET", "/employees/me", &S::GetEmployeeMe),
            route("POST", "/upgrader", &S::CheckUpgrade),
            route("GET", "/upgrader", &S::DownloadUpgrade),
            route("POST", "/dtos/obj/*", &S::InsertDtoObject),
            route("PUT", "/dtos/obj/*/*", &S::UpdateDtoObject),
            route("GET", "/dtos/*", &S::ListDtos),
            route("POST", "/dtos/*", &S::InsertDto),
            route("GET", "/dtos/*/first", &S::FirstOrLastDto),
            route("GET", "/dtos/*/last", &S::FirstOrLastDto),
            route("GET", "/dtos/*/*/prior", &S::PriorOrNextDto),
            route("GET", "/dtos/*/*/next", &S::PriorOrNextDto),
            route("PUT", "/dtos/*/*", &S::UpdateDto),
            route("DELETE", "/dtos/*/*", &S::DeleteDto),
        };
    }();
    return routes;
}

namespace {

// How well a pattern fits the segments: -1 when it does not; otherwise a number in which a literal segment
// counts more the further left it stands, so that "/dtos/obj/*" wins over "/dtos/*/first".
qint64 PatternFit(const QStringList& APattern, const QStringList& ASegments, QStringList* AArgs)
{
    // Each segment takes one bit of the result, so a limit on the length keeps the number well
    // inside 64 bits.
    if (APattern.size() != ASegments.size() || APattern.size() > 20)
        return -1;
    qint64 fit = 0;
    QStringList args;
    for (qsizetype i = 0; i < APattern.size(); ++i) {
        fit <<= 1;
        if (APattern.at(i) == QLatin1String("*")) {
            if (ASegments.at(i).isEmpty())
                return -1;
            args.append(ASegments.at(i));
        } else if (APattern.at(i) == ASegments.at(i)) {
            fit |= 1;
        } else {
            return -1;
        }
    }
    // Written only on success, so a pattern that does not fit leaves the caller's list alone.
    if (AArgs)
        *AArgs = args;
    return fit;
}

} // namespace

// Decodes query and path, picks the best pattern, and then answers in one of three ways: a public
// handler directly, a 405 on a public path, or Dispatch with lock, user and transaction. Failures
// leave as exceptions for Serve.
TVorlanTestServer::TAnswer TVorlanTestServer::Route(const TReceivedRequest& ARequest)
{
    TCall call{ARequest, {}, {}, {}, {}, {}};
    bool queryOk = false;
    call.Query = TReceivedRequest::ParseQuery(ARequest.RawQuery, &queryOk);
    if (!queryOk)
        ThrowBadRequest(QStringLiteral("Malformed percent-encoding in the query"));
    // Routed on the path as sent: split first, then each segment decoded, so that an encoded "/" stays
    // inside its segment (the client encodes every segment on its own).
    const QByteArray rawPath =
        ARequest.Target.left(ARequest.Target.indexOf('?') < 0 ? ARequest.Target.size() : ARequest.Target.indexOf('?'));
    const QList<QByteArray> pieces = rawPath.split('/');
    // A target that does not begin with "/" has a non-empty first piece and matches no route.
    if (pieces.size() < 2 || !pieces.first().isEmpty())
        ThrowNotFound(QStringLiteral("Route not found: %1").arg(ARequest.Path.left(200)));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        bool ok = false;
        // "/dtos/tpartnerdto/a%2Fb" gives three segments, the last one being "a/b"; decoding
        // before the split would have given four.
        const QByteArray segment = TTestServerWire::PercentDecode(pieces.at(i), false, &ok);
        if (!ok)
            ThrowBadRequest(QStringLiteral("Malformed percent-encoding in the path"));
        call.Segments.append(QString::fromUtf8(segment));
    }

    // The best-fitting pattern decides; a pattern without the request's method answers 405.
    qint64 bestFit = -1;
    const TRoute* route = nullptr;
    bool publicPath = false;
    for (const TRoute& candidate : Routes()) {
        QStringList args;
        const qint64 fit = PatternFit(candidate.Pattern, call.Segments, &args);
        if (fit < 0 || fit < bestFit)
            continue;
        if (fit > bestFit) {
            // A better pattern discards what the weaker one had found, including its method match
            // and its public mark.
            bestFit = fit;
            route = nullptr;
            publicPath = false;
        }
        publicPath = publicPath || candidate.Public;
        if (!route && candidate.Method == ARequest.Method) {
            route = &candidate;
            call.Args = args;
        }
    }
    // Declared to return a TAnswer, although it always throws, so that it can stand in a return
    // statement.
    const auto methodNotAllowed = [&]() -> TAnswer {
        ThrowStatus(405,
                    QStringLiteral("Method %1 is not allowed on %2").arg(ARequest.Method, ARequest.Path.left(200)));
    };
    // Runs before any token is looked at and without FDataLock; public handlers that touch the
    // store or the tokens take the lock themselves.
    if (route && route->Public)
        return (this->*route->Handler)(call);
    if (!route && publicPath)
        return methodNotAllowed();

    // Every other route needs the bearer token of a user of the tenant. Reading requests (GET) share the
    // store with each other; every other request has it alone, and its writes are one transaction, so that
    // a failure leaves the store as it was. A reading request that turns out to write (a tenant's first look
    // at its report templates stores them) runs again as a writer.
    const auto authorize = [&] {
        // Runs with the lock held in either mode. The user is read from the store on each request,
        // so the token of a user who no longer exists stops working. The tenant comes from the
        // stored user, and Authenticate has already compared the token's tenant with the host.
        const qint64 userId = Authenticate(ARequest);
        call.User = FStore.UserById(userId);
        if (!call.User)
            ThrowUnauthorized(QStringLiteral("The user of the token no longer exists"));
        FHarness.SetUserName(ARequest.Number, call.User->Username);
        call.Tenant = call.User->Tenant.toLower();
    };
    if (ARequest.Method == QLatin1String("GET")) {
        try {
            // If a write turns out to be needed, the exception leaves this block and releases the
            // shared lock before the exclusive one is requested below. A shared_mutex cannot be
            // upgraded, and asking for the second lock while holding the first would block.
            std::shared_lock lock(FDataLock);
            const TTestServerStore::TReadOnly readOnly;
            authorize();
            return Dispatch(call, route, bestFit);
        } catch (const ETestStoreWriteNeeded&) {
        }
    }
    // Writers start here, and so does a GET whose first attempt had to write. It begins afresh
    // with the authorization, because another writer may have changed users or tokens between the
    // two locks.
    std::unique_lock lock(FDataLock);
    authorize();
    TAnswer answer;
    // The handler's exceptions pass through InTransaction on their way to Serve; the answer is
    // returned only when the transaction has ended normally.
    FStore.InTransaction([&] { answer = Dispatch(call, route, bestFit); });
    return answer;
}

// Tries the table's handler, then the modules in list order, and last decides between 404 and 405.
// The caller holds FDataLock and has set the user, so the handlers may dereference ACall.User.
TVorlanTestServer::TAnswer TVorlanTestServer::Dispatch(const TCall& ACall, const TRoute* ARoute, qint64 ABestFit)
{
    const TReceivedRequest& ARequest = ACall.Request;
    const auto methodNotAllowed = [&]() -> TAnswer {
        ThrowStatus(405,
                    QStringLiteral("Method %1 is not allowed on %2").arg(ARequest.Method, ARequest.Path.left(200)));
    };
    // Route modules, consulted in order after the table; one line each (see TestServer.Routes.h).
    // clang-format off
    static const QList<TTestRouteModule> modules = {
        &TTestServerDomain::Route,
        &TTestServerAttachments::Route,
        &TTestServerDataImports::Route,
        &TTestServerEmployees::Route,
        &TTestServerJobResources::Route,
        &TTestServerReports::Route,
        &TTestServerReleases::Route,
        &TTestServerOperationMasks::Route,
        &TTestServerLiveTracking::Route,
        &TTestServerManagement::Route,
    };
    // clang-format on

    if (ARoute)
        return (this->*ARoute->Handler)(ACall);
    const TTestRouteRequest request{FStore,        ACall.Tenant,   ACall.User->Username, ARequest.Method,
                                    ARequest.Path, ACall.Segments, ACall.Query,          ARequest.Body};
    for (const TTestRouteModule& module : modules) {
        // A new answer for each module, so that one which declines leaves nothing behind for the
        // next.
        TTestRouteAnswer routed;
        if (module(request, routed)) {
            // Starts without a content type and takes the module's only along with a body, so a
            // 204 goes out without one.
            TAnswer answer = TAnswer::Empty(routed.Status);
            if (!routed.Body.isEmpty()) {
                answer.Body = routed.Body;
                answer.ContentType = routed.ContentType;
            }
            return answer;
        }
    }
    // A path under /dtos/ that no route takes: 404 for the four verbs on a record path of two or three
    // segments (a record that is not there) or one with an empty segment, 405 for anything else.
    if (ACall.Segments.size() >= 2 && ACall.Segments.first() == QLatin1String("dtos")) {
        // The segments behind "dtos". GET /dtos/tpartnerdto/x is a verb on two segments and gives
        // 404; PATCH on the same path gives 405, and so does DELETE /dtos/obj/x, because "obj" is
        // not a record class here.
        const QStringList rest = ACall.Segments.mid(1);
        const QString& method = ARequest.Method;
        const bool verb = method == QLatin1String("GET") || method == QLatin1String("POST")
                          || method == QLatin1String("PUT") || method == QLatin1String("DELETE");
        if (rest.contains(QString())
            || (verb && rest.size() >= 2 && rest.size() <= 3 && rest.first() != QLatin1String("obj")))
            ThrowNotFound(QStringLiteral("Route not found: %1").arg(ARequest.Path.left(200)));
        methodNotAllowed();
    }
    // Some pattern fitted the path but not with this method, as for POST /employees/me when no
    // module takes it. The modules are asked first because they may serve other methods of such a
    // path.
    if (ABestFit >= 0)
        methodNotAllowed();
    ThrowNotFound(QStringLiteral("Route not found: %1").arg(ARequest.Path.left(200)));
}

// ---- Routes without a token ------------------------------------------------------------------------------

TVorlanTestServer::TAnswer TVorlanTestServer::HealthCheck(const TCall&)
{
    const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - FStartedMSecs) / 1000;
    QJsonObject health;
    health.insert(QStringLiteral("LegalCopyright"), QStringLiteral("Loopback test server"));
    health.insert(QStringLiteral("ProductName"), ProductName);
    health.insert(QStringLiteral("Homepage"), QString());
    health.insert(QStringLiteral("Version"), QStringLiteral("1.0.0"));
    health.insert(QStringLiteral("Comments"), QStringLiteral("Stand-in of the server for tests and demos"));
    // 3725 seconds give "01:02:05". The hours are not reduced to days, so after a long run they
    // may take more than two digits.
    health.insert(QStringLiteral("OnlineTimespan"), QStringLiteral("%1:%2:%3")
                                                        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                                        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                        .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    return TAnswer::Json(health);
}

// Settles the tenant, checks user and password under a shared lock, and issues a token under an
// exclusive one. The token goes back in the Authorization response header, without a "Bearer "
// prefix, and the body is empty.
TVorlanTestServer::TAnswer TVorlanTestServer::Login(const TCall& ACall)
{
    const QJsonObject credentials = ParseBodyObject(ACall.Request.Body);
    const QString bodyTenant = TextMember(credentials, QStringLiteral("TenantId")).trimmed();
    const QString login = TextMember(credentials, QStringLiteral("EmailOrUsername")).trimmed();
    const QString password = EncodedMember(credentials, QStringLiteral("RawPassword"));
    // The host decides the tenant; the one in the body is used only when the host names none. If
    // both are given they must agree, apart from case.
    QString tenant = ACall.Request.Tenant;
    if (tenant.isEmpty())
        tenant = bodyTenant.toLower();
    // The user reads the same message for a wrong tenant, an unknown login and a wrong password;
    // only the technical details tell the tenant case apart.
    const QMap<QString, QString> invalid = {
        {QStringLiteral("AUTH-001"), QStringLiteral("Usuário ou senha inválidos.")}};
    if (tenant.isEmpty() || (!bodyTenant.isEmpty() && bodyTenant.compare(tenant, Qt::CaseInsensitive) != 0))
        throw ETestServerError(401, QStringLiteral("EBusinessException"),
                               QStringLiteral("The tenant of the credentials does not match the host"), invalid);
    std::optional<TTestStoredUser> user;
    {
        // This lock ends with its block, before the exclusive lock is taken. Keeping it would make
        // the thread wait for itself.
        std::shared_lock lock(FDataLock);
        user = FStore.FindUser(tenant, login);
        if (!user || !FStore.CheckPassword(user->Id, password))
            throw ETestServerError(401, QStringLiteral("EBusinessException"), QStringLiteral("Invalid credentials"),
                                   invalid);
    }
    std::lock_guard lock(FDataLock);
    TAnswer answer = TAnswer::Empty();
    answer.Headers.append({"Authorization", NewToken(tenant, user->Id).toUtf8()});
    return answer;
}

TVorlanTestServer::TAnswer TVorlanTestServer::Recover(const TCall& ACall)
{
    if (ACall.QueryValue("EmailOrUsername").trimmed().isEmpty())
        ThrowBadRequest(QStringLiteral("Missing query parameter \"EmailOrUsername\""));
    // Nothing is mailed; the answer does not tell whether the login exists.
    return TAnswer::Empty();
}

// Answers 200 in every case: a request without a token or with an unknown one has nothing to
// remove and is no error.
TVorlanTestServer::TAnswer TVorlanTestServer::Logout(const TCall& ACall)
{
    const QByteArray header = ACall.Request.Header("Authorization").trimmed();
    if (header.startsWith("Bearer ")) {
        std::lock_guard lock(FDataLock);
        FTokens.remove(TokenDigest(QString::fromUtf8(header.mid(7).trimmed())));
    }
    return TAnswer::Empty();
}

// ---- The user's own routes -------------------------------------------------------------------------------

namespace {

// Builds the wire form in which each of the listed members is present: a missing name or avatar
// becomes empty text and a missing skin becomes "White".
QJsonObject ProfileOf(const TTestStoredUser& AUser)
{
    QJsonObject profile;
    profile.insert(QStringLiteral("UserId"), AUser.Id);
    profile.insert(QStringLiteral("Username"), AUser.Username);
    profile.insert(QStringLiteral("Email"), AUser.Email);
    for (const QString& key : {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("NickName"),
                               QStringLiteral("Avatar")})
        profile.insert(key, AUser.Profile.value(key).toString());
    profile.insert(QStringLiteral("SkinName"),
                   AUser.Profile.value(QStringLiteral("SkinName")).toString(QStringLiteral("White")));
    return profile;
}

} // namespace

TVorlanTestServer::TAnswer TVorlanTestServer::GetProfile(const TCall& ACall)
{
    return TAnswer::Json(ProfileOf(*ACall.User));
}

TVorlanTestServer::TAnswer TVorlanTestServer::PutProfile(const TCall& ACall)
{
    const TTestStoredUser& user = *ACall.User;
    const QJsonObject body = ParseBodyObject(ACall.Request.Body);
    // These three are checked for their type only. Their values are ignored, so a client may send
    // back the whole profile it received.
    IntegerMember(body, QStringLiteral("UserId"));
    TextMember(body, QStringLiteral("Username"));
    TextMember(body, QStringLiteral("Email"));
    // Starts from the stored profile, so members absent from the body keep their values; a member
    // sent as null becomes empty text.
    QJsonObject profile = user.Profile;
    // The user id, login name and e-mail address are the account's; the rest is the user's to change.
    for (const QString& key : {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("NickName"),
                               QStringLiteral("SkinName")})
        if (body.contains(key))
            profile.insert(key, TextMember(body, key));
    if (body.contains(QStringLiteral("Avatar"))) {
        // Stored as the Base64 text that was sent; decoding serves only to refuse text that is not
        // Base64.
        const QString avatar = TextMember(body, QStringLiteral("Avatar"));
        QByteArray bytes;
        if (!TTestServerWire::DecodeBase64(avatar.toLatin1(), bytes))
            ThrowBadRequest(QStringLiteral("Member \"Avatar\" is not Base64 text"));
        profile.insert(QStringLiteral("Avatar"), avatar);
    }
    FStore.SetProfile(user.Id, profile);
    // The answer is built from a copy with the new profile, because ACall.User still holds the
    // state read before the change.
    TTestStoredUser changed = user;
    changed.Profile = profile;
    return TAnswer::Json(ProfileOf(changed));
}

// Both members are decoded first, so bad Base64 gives a 400 before any password is compared. The
// current password is then checked before the new one: a request with both faults reports the
// wrong current password.
TVorlanTestServer::TAnswer TVorlanTestServer::PutPassword(const TCall& ACall)
{
    const QJsonObject body = ParseBodyObject(ACall.Request.Body);
    const QString current = EncodedMember(body, QStringLiteral("CurPassword"));
    const QString next = EncodedMember(body, QStringLiteral("NewPassword"));
    if (!FStore.CheckPassword(ACall.User->Id, current))
        throw ETestServerError(422, QStringLiteral("EBusinessException"), QStringLiteral("Wrong current password"),
                               {{QStringLiteral("USR-001"), QStringLiteral("A senha atual não confere.")}});
    if (next.isEmpty())
        throw ETestServerError(422, QStringLiteral("EBusinessException"), QStringLiteral("Empty new password"),
                               {{QStringLiteral("USR-002"), QStringLiteral("A nova senha não pode ficar em branco.")}});
    FStore.SetPassword(ACall.User->Id, next);
    return TAnswer::Empty();
}

TVorlanTestServer::TAnswer TVorlanTestServer::GetEmployeeMe(const TCall& ACall)
{
    const TTestStoredUser& user = *ACall.User;
    // The employee record of the user: the one whose login name (or else e-mail address) is the user's.
    const QList<QJsonObject> employees = FStore.Records(ACall.Tenant, QStringLiteral("temployeedto"));
    // The whole list is searched by login name before the e-mail address is tried, so a match by
    // e-mail early in the list cannot win over a match by login further down. The key serves both
    // as the member name in the employee record and as the choice of the user's field.
    for (const QString& key : {QStringLiteral("Username"), QStringLiteral("Email")}) {
        const QString mine = key == QLatin1String("Username") ? user.Username : user.Email;
        // An empty value would match the first employee record that lacks this member.
        if (mine.isEmpty())
            continue;
        for (const QJsonObject& employee : employees)
            if (employee.value(key).toString().compare(mine, Qt::CaseInsensitive) == 0)
                return TAnswer::Json(employee);
    }
    ThrowNotFound(QStringLiteral("No employee record for user %1").arg(user.Username));
}

// 409 means that there is something newer and 200 that there is not. With "1.10" stored, "1.9"
// gets 409, while "1.10" and "1.11" get 200.
TVorlanTestServer::TAnswer TVorlanTestServer::CheckUpgrade(const TCall& ACall)
{
    bool ok = false;
    const QList<int> given = VersionParts(QString::fromUtf8(ACall.QueryValue("version")), &ok);
    if (!ok)
        ThrowBadRequest(QStringLiteral("Missing or invalid query parameter \"version\""));
    bool newestOk = false;
    const QList<int> newest =
        VersionParts(QString::fromUtf8(FStore.Setting(QStringLiteral("upgrader.version"))), &newestOk);
    // Without a stored version, or with one that does not parse, newestOk is false and the client
    // counts as up to date.
    if (newestOk && IsNewer(newest, given))
        ThrowStatus(409, QStringLiteral("A newer version is available"));
    return TAnswer::Empty();
}

TVorlanTestServer::TAnswer TVorlanTestServer::DownloadUpgrade(const TCall& ACall)
{
    if (ACall.QueryValue("appname").trimmed().isEmpty())
        ThrowBadRequest(QStringLiteral("Missing query parameter \"appname\""));
    // The file name decides whether an installer is on offer, not the content.
    const QString fileName = QString::fromUtf8(FStore.Setting(QStringLiteral("upgrader.filename")));
    if (fileName.isEmpty())
        ThrowNotFound(QStringLiteral("No installer available"));
    TAnswer answer;
    answer.Body = FStore.Setting(QStringLiteral("upgrader.file"));
    answer.ContentType = "application/octet-stream";
    // The name can stand between quotes as it is, because SetUpgrade refuses names that contain a
    // quote or a slash.
    answer.Headers.append({"Content-Disposition", "attachment; filename=\"" + fileName.toUtf8() + "\""});
    return answer;
}

// ---- Generic records: /dtos/ ---------------------------------------------------------------------------------

namespace {

[[noreturn]] void ThrowRecordNotFound(const QString& AClass, const QString& ASlug)
{
    ThrowNotFound(QStringLiteral("Record not found: %1 \"%2\"").arg(AClass, ASlug.left(200)));
}

// A change or a deletion of a record that is no longer stored: another user deleted it. A business error,
// so that the user reads what happened.
[[noreturn]] void ThrowRecordGone(const QString& AClass, const QString& ASlug)
{
    throw ETestServerError(
        404, QStringLiteral("EBusinessException"),
        QStringLiteral("Record not found: %1 \"%2\"").arg(AClass, ASlug.left(200)),
        {{QStringLiteral("REG-002"), QString::fromUtf8("O registro foi excluído por outro usuário.")}});
}

// A change whose Version is not the stored one was made on a record that another user saved since it was
// read: refused, so that the other user's save is not overwritten.
void CheckVersion(const QJsonObject& ASent, const QJsonObject& AStored, const QString& AClass, const QString& ASlug)
{
    const qint64 sent = IntegerMember(ASent, QStringLiteral("Version"));
    const qint64 stored = AStored.value(QStringLiteral("Version")).toInteger();
    // An absent Version reads as 0, so the type is tested as well; otherwise it would pass for a
    // stored version 0. If two users open version 3, the first save stores 4, and the second still
    // sends 3 and is refused with 409.
    if (ASent.value(QStringLiteral("Version")).isDouble() && sent == stored)
        return;
    throw ETestServerError(
        409, QStringLiteral("EBusinessException"),
        QStringLiteral("Stale version %1 of %2 \"%3\"; the stored version is %4")
            .arg(sent)
            .arg(AClass, ASlug.left(200))
            .arg(stored),
        {{QStringLiteral("REG-001"),
          QString::fromUtf8("O registro foi alterado por outro usuário depois de aberto. Atualize-o (F5) e faça as "
                            "alterações de novo.")}});
}

// The record of a change set ({"ChangeObj", "ChangeLogs"}), with the classes of the changed rows by slug
// and the slugs of the inserted ones.
QJsonObject ChangeSetRecord(const QByteArray& ABody, QMap<QString, QString>& AClasses, QSet<QString>& AInserted)
{
    // Fills the two output collections from the log and returns the record itself. A missing
    // ChangeLogs counts as empty; a malformed entry refuses the whole set, so nothing is stored
    // from it.
    const QJsonObject body = ParseBodyObject(ABody);
    const QJsonValue changeObj = body.value(QStringLiteral("ChangeObj"));
    if (!changeObj.isObject())
        ThrowBadRequest(QStringLiteral("The change set has no \"ChangeObj\" object"));
    for (const QJsonValue& entry : Typed(body, QStringLiteral("ChangeLogs"), QJsonValue::Array, QJsonArray()).toArray())
    {
        if (!entry.isObject())
            ThrowBadRequest(QStringLiteral("A change-log entry is not an object"));
        const QJsonObject log = entry.toObject();
        const QString slug = TextMember(log, QStringLiteral("DtoSlug"));
        const QString dtoClass = TextMember(log, QStringLiteral("DtoClass"));
        const QString change = TextMember(log, QStringLiteral("DtoChange"));
        static const QStringList changes = {QStringLiteral("Unmodified"), QStringLiteral("Updated"),
                                            QStringLiteral("Inserted"), QStringLiteral("Deleted")};
        if (!change.isEmpty() && !changes.contains(change))
            ThrowBadRequest(QStringLiteral("Unknown change \"%1\"").arg(change.left(100)));
        // An entry without a slug is still checked but cannot be tied to a row, so it is not
        // remembered. This also keeps empty text out of AInserted, which PrepareNested relies on
        // for rows sent without a slug.
        if (!slug.isEmpty()) {
            AClasses.insert(slug, dtoClass.toLower());
            if (change == QLatin1String("Inserted"))
                AInserted.insert(slug);
        }
    }
    QJsonObject record = changeObj.toObject();
    CheckRecordMembers(record);
    return record;
}

} // namespace

TVorlanTestServer::TAnswer TVorlanTestServer::ListDtos(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    QMap<QByteArray, QByteArray> values;
    // Inserting into the map lets the last of several equal names win, as QueryValue does.
    for (const auto& [name, value] : ACall.Query)
        values.insert(name, value);
    const TTestQuery parsed = TTestQuery::FromParams(values.value("condition"), values.value("pagination"),
                                                     values.value("sort"), values.value("options"));
    // Sorting needs all records at once, so this case loads the class and lets the query object
    // filter, sort and cut the page.
    if (!parsed.Sort.empty()) {
        QJsonArray answer;
        for (const QJsonObject& record : parsed.Apply(FStore.Records(ACall.Tenant, cls)))
            answer.append(record);
        return TAnswer::Json(answer);
    }
    // Without a sort the records go out as they are read, one at a time, in their stored order (the JSON
    // of an array being its items' JSON between commas).
    TAnswer answer;
    answer.Body = "[";
    qsizetype skipped = 0;
    qsizetype sent = 0;
    // Whether a record that the condition takes or not goes out (after a "," when it is not the first);
    // nullopt once the page is full.
    const auto goesOut = [&](bool AMatches) -> std::optional<bool> {
        if (!AMatches)
            return false;
        // Only records that the condition takes count towards offset and limit. With offset 2 and
        // limit 3, the first two matches are skipped, the next three are sent, and the sixth ends
        // the visit. A limit of 0 means no limit.
        if (skipped < parsed.Offset) {
            ++skipped;
            return false;
        }
        if (parsed.Limit > 0 && sent >= parsed.Limit)
            return std::nullopt;
        if (sent++ > 0)
            answer.Body += ',';
        return true;
    };
    const auto visitParsed = [&](const QJsonObject& ARecord) {
        const std::optional<bool> out = goesOut(parsed.Condition.Matches(ARecord));
        if (out && *out)
            answer.Body += TTestServerWire::Compact(parsed.Shape(ARecord));
        // The visitors return true to go on and false to stop. A record that is merely left out
        // holds a value (false) and so continues; only nullopt, the full page, stops.
        return out.has_value();
    };
    // A class held as text is read member by member from its text, unless pictures are to be left out
    // (nested records then change too): the text is written again without the nested lists.
    TTestJsonMembers members;
    const auto visitText = [&](const QByteArray& AJson) {
        // Text that the member reader cannot take is parsed as JSON and handled by the other
        // visitor, so both kinds of record share the same counters and commas.
        if (!members.Read(AJson))
            return visitParsed(QJsonDocument::fromJson(AJson).object());
        // The condition asks for fields by name and gets them from the text just read; members is
        // reused and refers to the current record only.
        const std::optional<bool> out =
            goesOut(parsed.Condition.Matches([&members](const QString& AField) { return members.Value(AField); }));
        // The second argument is true when the details are not wanted, which leaves the nested
        // lists out.
        if (out && *out)
            members.Append(answer.Body, !parsed.LoadDetails);
        return out.has_value();
    };
    // The second visit runs when pictures are to be left out, or when the store reports that it
    // did not visit the class as text; otherwise the records have already been written.
    if (!parsed.LoadBlobs || !FStore.VisitRecordTexts(ACall.Tenant, cls, visitText))
        FStore.VisitRecords(ACall.Tenant, cls, visitParsed);
    answer.Body += ']';
    return answer;
}

TVorlanTestServer::TAnswer TVorlanTestServer::InsertDto(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    QMap<QString, QString> classes;
    QSet<QString> inserted;
    const QJsonObject record = ChangeSetRecord(ACall.Request.Body, classes, inserted);
    // The last argument says that this is not seeding, so an Id or Version sent by the client is
    // replaced.
    return TAnswer::Json(StoreNew(ACall.Tenant, cls, record, classes, inserted, false), 201);
}

TVorlanTestServer::TAnswer TVorlanTestServer::FirstOrLastDto(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    // An empty class has to be caught here, because the position below would be -1 for "last".
    // Count and read see the same state, as the lock is held throughout.
    const qsizetype count = FStore.RecordCount(ACall.Tenant, cls);
    if (count == 0)
        ThrowNotFound(QStringLiteral("No record of %1").arg(cls));
    return TAnswer::Json(
        *FStore.RecordAt(ACall.Tenant, cls, ACall.Segments.last() == QLatin1String("first") ? 0 : count - 1));
}

TVorlanTestServer::TAnswer TVorlanTestServer::PriorOrNextDto(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    const QString slug = CheckSlug(ACall.Args.at(1));
    // Neighbours follow from the position in the store's order, so prior and next agree with first
    // and last and with an unsorted list.
    const qsizetype at = FStore.PositionOf(ACall.Tenant, cls, slug);
    if (at < 0)
        ThrowRecordNotFound(cls, slug);
    if (ACall.Segments.last() == QLatin1String("prior")) {
        if (at == 0)
            ThrowNotFound(QStringLiteral("No record before \"%1\"").arg(slug));
        return TAnswer::Json(*FStore.RecordAt(ACall.Tenant, cls, at - 1));
    }
    if (at + 1 == FStore.RecordCount(ACall.Tenant, cls))
        ThrowNotFound(QStringLiteral("No record after \"%1\"").arg(slug));
    return TAnswer::Json(*FStore.RecordAt(ACall.Tenant, cls, at + 1));
}

// Replaces the stored record by the one sent: there is no merging, so a member missing from
// ChangeObj is gone afterwards, apart from those set below.
TVorlanTestServer::TAnswer TVorlanTestServer::UpdateDto(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    const QString slug = CheckSlug(ACall.Args.at(1));
    QMap<QString, QString> classes;
    QSet<QString> inserted;
    QJsonObject record = ChangeSetRecord(ACall.Request.Body, classes, inserted);
    const auto existing = FStore.RecordBySlug(ACall.Tenant, cls, slug);
    if (!existing)
        ThrowRecordGone(cls, slug);
    // Comes before the members are overwritten, because it needs the Version that the client sent.
    CheckVersion(record, *existing, cls, slug);
    const qint64 id = existing->value(QStringLiteral("Id")).toInteger();
    // Id and slug come from the stored record and the path, so a body with other values cannot
    // turn the change into one of another record. A stored Version 4 becomes 5.
    record.insert(QStringLiteral("Id"), id);
    record.insert(QStringLiteral("Slug"), slug);
    record.insert(QStringLiteral("Version"), existing->value(QStringLiteral("Version")).toInteger() + 1);
    if (!record.contains(QStringLiteral("Inactive")))
        record.insert(QStringLiteral("Inactive"), false);
    // Has to run before PutRecord, since it gives new nested rows their Ids; the answer then shows
    // the client the record exactly as stored.
    PrepareNested(ACall.Tenant, cls, record, id, classes, inserted, false);
    FStore.PutRecord(ACall.Tenant, cls, record);
    return TAnswer::Json(record);
}

TVorlanTestServer::TAnswer TVorlanTestServer::DeleteDto(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    const QString slug = CheckSlug(ACall.Args.at(1));
    // Deletion compares no version: a record that another user changed meanwhile is deleted all
    // the same.
    if (!FStore.DeleteRecord(ACall.Tenant, cls, slug))
        ThrowRecordGone(cls, slug);
    return TAnswer::Empty(204);
}

// Takes the bare record without a change log. Nested rows are therefore judged by their Id alone,
// and rows nested deeper get no link to their master, as their master's class is not known.
TVorlanTestServer::TAnswer TVorlanTestServer::InsertDtoObject(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    QJsonObject record = ParseBodyObject(ACall.Request.Body);
    CheckRecordMembers(record);
    return TAnswer::Json(StoreNew(ACall.Tenant, cls, record, {}, {}, false), 201);
}

// Works like UpdateDto, including the version check and the full replacement, but on a bare
// record.
TVorlanTestServer::TAnswer TVorlanTestServer::UpdateDtoObject(const TCall& ACall)
{
    const QString cls = RecordClass(ACall.Args.at(0));
    QJsonObject record = ParseBodyObject(ACall.Request.Body);
    CheckRecordMembers(record);
    const QString slug = CheckSlug(ACall.Args.at(1));
    const auto existing = FStore.RecordBySlug(ACall.Tenant, cls, slug);
    if (!existing)
        ThrowRecordGone(cls, slug);
    CheckVersion(record, *existing, cls, slug);
    const qint64 id = existing->value(QStringLiteral("Id")).toInteger();
    record.insert(QStringLiteral("Id"), id);
    record.insert(QStringLiteral("Slug"), slug);
    record.insert(QStringLiteral("Version"), existing->value(QStringLiteral("Version")).toInteger() + 1);
    if (!record.contains(QStringLiteral("Inactive")))
        record.insert(QStringLiteral("Inactive"), false);
    // With no list of inserted rows, a nested row with a positive Id keeps it and one with 0 or
    // less gets a new one.
    PrepareNested(ACall.Tenant, cls, record, id, {}, {}, false);
    FStore.PutRecord(ACall.Tenant, cls, record);
    return TAnswer::Json(record);
}

// Completes a new record and stores it, for both insert routes and for seeding. The caller must
// hold FDataLock exclusively and run it in a transaction, since it may advance sequences before a
// later check throws.
QJsonObject TVorlanTestServer::StoreNew(const QString& ATenant, const QString& AClass, QJsonObject ARecord,
                                        const QMap<QString, QString>& AChangedClasses, const QSet<QString>& AInserted,
                                        bool ASeeding)
{
    QString slug = ARecord.value(QStringLiteral("Slug")).toString().trimmed();
    if (slug.isEmpty())
        slug = TTestServerWire::NewSlug();
    CheckAddressableSlug(slug);
    // Slugs are the address of a record, so a second record of the class with the same slug is
    // refused instead of replacing the first.
    if (FStore.RecordBySlug(ATenant, AClass, slug))
        throw ETestServerError(409, QStringLiteral("EConflictException"),
                               QStringLiteral("A record of %1 with slug \"%2\" exists already").arg(AClass, slug));
    qint64 id = ARecord.value(QStringLiteral("Id")).toInteger();
    // Seed data may fix its Ids so that records can refer to each other; a given Id must be free,
    // and the sequence is told of it so that later Ids do not collide. Outside seeding the Id in
    // the record is ignored.
    if (ASeeding && id > 0) {
        if (FStore.HasRecordId(ATenant, AClass, id))
            throw ETestServerError(409, QStringLiteral("EConflictException"),
                                   QStringLiteral("A record of %1 with Id %2 exists already").arg(AClass).arg(id));
        FStore.BumpSequence(ATenant, AClass, id);
    } else
        id = FStore.NextId(ATenant, AClass);
    ARecord.insert(QStringLiteral("Id"), id);
    ARecord.insert(QStringLiteral("Slug"), slug);
    // A new record starts at Version 1; only seeding may bring its own, and only as a number.
    if (!ASeeding || !ARecord.value(QStringLiteral("Version")).isDouble())
        ARecord.insert(QStringLiteral("Version"), 1);
    if (!ARecord.value(QStringLiteral("Inactive")).isBool())
        ARecord.insert(QStringLiteral("Inactive"), false);
    // Needs the final Id, which is written into the nested rows as the link to their master.
    PrepareNested(ATenant, AClass, ARecord, id, AChangedClasses, AInserted, ASeeding);
    FStore.PutRecord(ATenant, AClass, ARecord);
    return ARecord;
}

// Walks the nested lists of a record, completes each row and calls itself for the lists inside
// that row. AId is the final Id of ARecord, so a master is always numbered before its rows.
void TVorlanTestServer::PrepareNested(const QString& ATenant, const QString& AClass, QJsonObject& ARecord, qint64 AId,
                                      const QMap<QString, QString>& AChangedClasses, const QSet<QString>& AInserted,
                                      bool ASeeding)
{
    const QString link = LinkKey(AClass);
    // The loop replaces values but adds no members to ARecord, so the iterator stays valid.
    for (auto it = ARecord.begin(); it != ARecord.end(); ++it) {
        if (!it.value().isArray() || !TTestQuery::IsDetailMember(it.value()))
            continue;
        QJsonArray items = it.value().toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonObject item = items.at(i).toObject();
            // Nested records carry an Id or a Slug; other objects in lists stay as they are.
            if (!item.contains(QStringLiteral("Id")) && !item.contains(QStringLiteral("Slug")))
                continue;
            CheckRecordMembers(item);
            QString slug = item.value(QStringLiteral("Slug")).toString().trimmed();
            qint64 itemId = item.value(QStringLiteral("Id")).toInteger();
            // Three cases: a seeded row with Id 12 keeps it and moves the sequence; a row with Id
            // 0 or -1, or one logged as inserted, gets a new Id and Version 1; any other row with
            // Id 12 keeps both. The nested rows of a tenant share one sequence, whatever their
            // class.
            if (ASeeding && itemId > 0) {
                FStore.BumpSequence(ATenant, NestedSequence, itemId);
            } else if (itemId <= 0 || AInserted.contains(slug)) {
                itemId = FStore.NextId(ATenant, NestedSequence);
                item.insert(QStringLiteral("Id"), itemId);
                item.insert(QStringLiteral("Version"), 1);
            }
            if (slug.isEmpty()) {
                slug = TTestServerWire::NewSlug();
                item.insert(QStringLiteral("Slug"), slug);
            } else {
                CheckAddressableSlug(slug);
            }
            if (!item.value(QStringLiteral("Version")).isDouble())
                item.insert(QStringLiteral("Version"), 1);
            if (!item.value(QStringLiteral("Inactive")).isBool())
                item.insert(QStringLiteral("Inactive"), false);
            // Only a link member that the row already has is set: for the master "tpartnerdto", an
            // existing "PartnerId" gets AId. A new master had no Id when the client built the row,
            // so the value sent cannot be relied on. keys() is a separate list, which makes
            // inserting during the loop harmless.
            if (!link.isEmpty())
                for (const QString& key : item.keys())
                    if (key.compare(link, Qt::CaseInsensitive) == 0)
                        item.insert(key, AId);
            // The row's class is known only from the change log. A slug that is not listed gives
            // an empty class, so the next level is still numbered but gets no link.
            PrepareNested(ATenant, AChangedClasses.value(slug), item, itemId, AChangedClasses, AInserted, ASeeding);
            // item and items are copies; without writing both back, the completed rows would be
            // lost.
            items.replace(i, item);
        }
        it.value() = items;
    }
}

// Throws std::runtime_error because its caller is test code, not a request. The tenant is stored
// in lower case, the form in which the host's tenant is looked up; the login name keeps its case.
qint64 TVorlanTestServer::AddUser(const QString& ATenant, const QString& AUsername, const QString& APassword,
                                  const QString& AEmail, const QJsonObject& AProfile)
{
    if (ATenant.trimmed().isEmpty() || AUsername.trimmed().isEmpty())
        throw std::runtime_error("a user needs a tenant and a login name");
    std::lock_guard lock(FDataLock);
    return FStore.AddUser(ATenant.trimmed().toLower(), AUsername.trimmed(), AEmail.trimmed(), APassword, AProfile);
}

// Gives a test a token without a password check. The lock is exclusive because NewToken inserts
// into FTokens.
QString TVorlanTestServer::IssueToken(const QString& ATenant, const QString& ALogin)
{
    std::lock_guard lock(FDataLock);
    const auto user = FStore.FindUser(ATenant.trimmed().toLower(), ALogin);
    if (!user)
        throw std::runtime_error("no user " + ALogin.toStdString() + " in tenant " + ATenant.toStdString());
    return NewToken(user->Tenant, user->Id);
}

// Runs the same checks and the same storing code as the insert routes, but in seeding mode. Their
// server errors are turned into std::runtime_error with the class named, so that a broken seed is
// easy to find.
QJsonObject TVorlanTestServer::Seed(const QString& ATenant, const QString& ADtoClass, const QJsonObject& ARecord)
{
    std::lock_guard lock(FDataLock);
    try {
        const QString cls = RecordClass(ADtoClass);
        CheckRecordMembers(ARecord);
        QJsonObject stored;
        FStore.InTransaction([&] { stored = StoreNew(ATenant.trimmed().toLower(), cls, ARecord, {}, {}, true); });
        return stored;
    } catch (const ETestServerError& error) {
        throw std::runtime_error("seed " + ADtoClass.toStdString() + ": " + error.Details.toStdString());
    }
}

// The text is stored without being checked; TTestServerDomain::Now reads this setting.
void TVorlanTestServer::SetNow(const QString& AIsoDateTime)
{
    std::lock_guard lock(FDataLock);
    FStore.SetSetting(QStringLiteral("clock.now"), AIsoDateTime.trimmed().toUtf8());
}

// Stores step by step: releases first, then each tenant's users and records. Each call locks
// FDataLock for itself, so this method must not hold it. If something fails midway, the parts
// stored before it remain.
void TVorlanTestServer::LoadSeed(const QJsonObject& ASeed)
{
    // Always throws, so the code after each check can rely on the checked type.
    const auto fail = [](const QString& AWhat) { throw std::runtime_error("seed: " + AWhat.toStdString()); };
    const QJsonValue releases = ASeed.value(QStringLiteral("Releases"));
    if (!releases.isUndefined()) {
        if (!releases.isArray())
            fail(QStringLiteral("\"Releases\" is not an array"));
        SetReleases(releases.toArray());
    }
    const QJsonValue tenants = ASeed.value(QStringLiteral("Tenants"));
    if (!tenants.isObject())
        fail(QStringLiteral("\"Tenants\" is not an object"));
    const QJsonObject byTenant = tenants.toObject();
    for (auto tenant = byTenant.begin(); tenant != byTenant.end(); ++tenant) {
        if (!tenant.value().isObject())
            fail(QStringLiteral("tenant \"%1\" is not an object").arg(tenant.key()));
        const QJsonObject content = tenant.value().toObject();
        // A tenant without "Users" gives an empty array and is accepted. An entry that is not an
        // object becomes an empty one and is then refused by AddUser for its missing login name.
        for (const QJsonValue& value : content.value(QStringLiteral("Users")).toArray()) {
            const QJsonObject user = value.toObject();
            QJsonObject profile;
            // Only members that are text are taken over; ProfileOf supplies the defaults for the
            // others.
            for (const QString& key :
                 {QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("NickName"),
                  QStringLiteral("SkinName"), QStringLiteral("Avatar")})
                if (user.value(key).isString())
                    profile.insert(key, user.value(key));
            AddUser(tenant.key(), user.value(QStringLiteral("Username")).toString(),
                    user.value(QStringLiteral("Password")).toString(), user.value(QStringLiteral("Email")).toString(),
                    profile);
        }
        const QJsonObject records = content.value(QStringLiteral("Records")).toObject();
        for (auto cls = records.begin(); cls != records.end(); ++cls) {
            if (!cls.value().isArray())
                fail(QStringLiteral("records of \"%1\" are not an array").arg(cls.key()));
            for (const QJsonValue& record : cls.value().toArray()) {
                if (!record.isObject())
                    fail(QStringLiteral("a record of \"%1\" is not an object").arg(cls.key()));
                Seed(tenant.key(), cls.key(), record.toObject());
            }
        }
    }
}

void TVorlanTestServer::LoadSeedFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("seed: cannot read " + AFileName.toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("seed: " + AFileName.toStdString() + " is not a JSON object: "
                                 + error.errorString().toStdString() + " at offset " + std::to_string(error.offset));
    LoadSeed(document.object());
}

bool TVorlanTestServer::IsStoreEmpty()
{
    std::shared_lock lock(FDataLock);
    return FStore.IsEmpty();
}

// Tenant and class are brought to the lower-case form under which the routes store records, so a
// test may write "TPartnerDto".
QList<QJsonObject> TVorlanTestServer::Records(const QString& ATenant, const QString& ADtoClass)
{
    std::shared_lock lock(FDataLock);
    return FStore.Records(ATenant.trimmed().toLower(), ADtoClass.toLower());
}

// Replaces the whole list of releases; the key comes from the releases module, so both sides use
// the same setting.
void TVorlanTestServer::SetReleases(const QJsonArray& AReleases)
{
    std::lock_guard lock(FDataLock);
    FStore.SetSetting(TTestServerReleases::SettingKey(), QJsonDocument(AReleases).toJson(QJsonDocument::Compact));
}

void TVorlanTestServer::SetUpgrade(const QString& ANewestVersion, const QString& AFileName, const QByteArray& AContent)
{
    bool ok = false;
    // The parts are not needed, only whether the text parses: CheckUpgrade would silently ignore a
    // bad version later. An empty file name is accepted and makes the download answer 404.
    VersionParts(ANewestVersion, &ok);
    if (!ok || AFileName.contains(QLatin1Char('"')) || AFileName.contains(QLatin1Char('/')))
        throw std::runtime_error("upgrade: invalid version or file name");
    // One lock covers the three settings, so a request cannot see the new version together with
    // the old file.
    std::lock_guard lock(FDataLock);
    FStore.SetSetting(QStringLiteral("upgrader.version"), ANewestVersion.toUtf8());
    FStore.SetSetting(QStringLiteral("upgrader.filename"), AFileName.toUtf8());
    FStore.SetSetting(QStringLiteral("upgrader.file"), AContent);
}

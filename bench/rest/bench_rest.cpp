// Prints the time of 1,000 GETs of a small record through TMainDtoController (request defaults, hooks,
// JSON into a record) against the same GETs through a bare libcurl easy handle with the same options
// (no parsing), and their ratio (target <= 1.2x). Then 200 GETs made as the windows make them, each in a
// background task (its work on a worker thread), one at a time and four at a time: the connections the
// server accepted for them (at most the requests in flight at once) and their time against a bare libcurl
// loop on one handle (target <= 1.1x), both the requests' own time inside the workers and the whole time
// with the tasks. Wall time and the client's CPU time (the threads that make the requests: the loop's, or
// the workers' and the UI thread's), which a busy machine disturbs less; the server's CPU is left out of
// both sides. Both run against one small loopback server in this process that answers the
// record's route with TCP_NODELAY set, so that the figures show the client's cost rather than the server's
// (an answer written in two segments without it waits for the delayed acknowledgement, some 40 ms, and
// hides everything else); it keeps a connection for a client's series of requests, as a production server
// does.
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Exception.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Model.h"
#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <limits>
#include <cstdio>
#include <thread>

#include <time.h>

class TBenchPartnerDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TBenchPartnerDto)
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(QString Document MEMBER FDocument)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(double Credit MEMBER FCredit)

public:
    QString FName;
    QString FDocument;
    int FCode = 0;
    double FCredit = 0.0;
};

namespace {
int Requests = 1000; // the command line may ask for fewer: bench_rest [requests] [runs] [task requests]
int Runs = 5;
int TaskRequests = 200;

// The client ports the server saw: one per connection it accepted.
std::mutex GPortsLock;
std::set<int> GPorts;
void ClearPorts()
{
    std::lock_guard lock(GPortsLock);
    GPorts.clear();
}
int Connections()
{
    std::lock_guard lock(GPortsLock);
    return int(GPorts.size());
}

// The CPU time of the calling thread, user and system, in nanoseconds.
qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A run's wall time and the client's CPU time, both in nanoseconds; the best of several runs keeps each.
struct TTiming
{
    qint64 Wall = std::numeric_limits<qint64>::max();
    qint64 Cpu = std::numeric_limits<qint64>::max();
    void KeepBest(const TTiming& ARun)
    {
        Wall = std::min(Wall, ARun.Wall);
        Cpu = std::min(Cpu, ARun.Cpu);
    }
};

// Measures AWork on the calling thread.
template <typename F>
TTiming Measure(F&& AWork)
{
    QElapsedTimer timer;
    const qint64 cpu = ThreadCpuNs();
    timer.start();
    AWork();
    return {timer.nsecsElapsed(), ThreadCpuNs() - cpu};
}

size_t Collect(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    static_cast<QByteArray*>(AUser)->append(AData, static_cast<qsizetype>(ASize * ACount));
    return ASize * ACount;
}
size_t Skip(char*, size_t ASize, size_t ACount, void*) { return ASize * ACount; }

// One GET through the bare handle, with the same URL, headers and options as the request layer.
void BareGet(CURL* AHandle, curl_slist* AHeaders, const QByteArray& AUrl, QByteArray& ABody)
{
    ABody.clear();
    curl_easy_reset(AHandle);
    curl_easy_setopt(AHandle, CURLOPT_URL, AUrl.constData());
    curl_easy_setopt(AHandle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(AHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(AHandle, CURLOPT_HTTPHEADER, AHeaders);
    curl_easy_setopt(AHandle, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(AHandle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(AHandle, CURLOPT_WRITEDATA, &ABody);
    curl_easy_setopt(AHandle, CURLOPT_HEADERFUNCTION, &Skip);
    curl_easy_setopt(AHandle, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    curl_easy_setopt(AHandle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(AHandle, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(AHandle, CURLOPT_HTTPGET, 1L);
    if (curl_easy_perform(AHandle) != CURLE_OK) {
        std::fprintf(stderr, "bare request failed\n");
        std::exit(1);
    }
}

// The bare baseline: one easy handle, ACount GETs in a loop on this thread.
TTiming BareCurl(const QByteArray& AUrl, const QByteArray& AToken, qint64& ABytes, int ACount = Requests)
{
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    const QByteArray accept = "Accept: " + TRestClientConsts::DefaultAccept().toUtf8();
    const QByteArray charset = "Accept-Charset: " + TRestClientConsts::DefaultAcceptCharset().toUtf8();
    const QByteArray bearer = "Authorization: Bearer " + AToken;
    for (const QByteArray* line : {&accept, &charset, &bearer})
        headers = curl_slist_append(headers, line->constData());
    headers = curl_slist_append(headers, "User-Agent: VorlanWin");
    headers = curl_slist_append(headers, "Expect:");
    QByteArray body;
    const TTiming timing = Measure([&] {
        for (int i = 0; i < ACount; ++i)
            BareGet(handle, headers, AUrl, body);
    });
    ABytes = body.size();
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return timing;
}

// ACount GETs, each in a background task, AAtOnce tasks at a time. The whole run's wall time, and as its CPU
// time the UI thread's and the workers' during the tasks' work; the requests' own time inside the workers
// (wall and CPU, summed over the workers) in AInside.
TTiming ThroughTasks(int ACount, int AAtOnce, std::atomic<int>& ACode, TTiming& AInside)
{
    std::atomic<qint64> insideWall{0};
    std::atomic<qint64> insideCpu{0};
    std::atomic<qint64> workCpu{0};
    int ended = 0;
    TTiming whole = Measure([&] {
        for (int started = 0; started < ACount; started += AAtOnce) {
            for (int task = 0; task < AAtOnce && started + task < ACount; ++task)
                TAsync::New()
                    ->SetOnExecute([&] {
                        const qint64 work = ThreadCpuNs();
                        const TTiming request =
                            Measure([&] { ACode += TMainDtoController::SelectFirst<TBenchPartnerDto>()->FCode; });
                        insideWall += request.Wall;
                        insideCpu += request.Cpu;
                        workCpu += ThreadCpuNs() - work;
                    })
                    ->SetOnTerminate([&ended](bool) { ++ended; })
                    ->Execute();
            while (ended < std::min(ACount, started + AAtOnce))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    });
    whole.Cpu += workCpu.load();
    AInside = {insideWall.load(), insideCpu.load()};
    return whole;
}

TTiming ThroughController(int& ACode)
{
    return Measure([&] {
        for (int i = 0; i < Requests; ++i)
            ACode += TMainDtoController::SelectFirst<TBenchPartnerDto>()->FCode;
    });
}

double Ratio(qint64 AOurs, qint64 ABare) { return double(AOurs) / double(ABare); }
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        Requests = std::max(1, QByteArray(argv[1]).toInt());
    if (argc > 2)
        Runs = std::max(1, QByteArray(argv[2]).toInt());
    if (argc > 3)
        TaskRequests = std::max(1, QByteArray(argv[3]).toInt());
    THttpRequest::GlobalInit();
    RegisterFrameworkClasses();
    TModel::RegisterDto<TBenchPartnerDto>();
    bool taskFailed = false;
    TAsyncBuilder::Build([&taskFailed](const std::exception_ptr&) { taskFailed = true; });

    // The record as the server stores it, and its one route.
    const std::string token = "bench-token";
    const std::string record =
        R"({"Id":1,"Slug":"9f1c2e7a4b5d4c3e8a7b6c5d4e3f2a1b","Version":3,"Inactive":false,)"
        R"("Name":"Metal\u00fargica Exemplo Ltda","Document":"00.000.000/0001-91","Code":1042,"Credit":15000.5})";
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    server.Get("/dtos/tbenchpartnerdto/first", [&](const httplib::Request& ARequest, httplib::Response& AResponse) {
        {
            std::lock_guard lock(GPortsLock);
            GPorts.insert(ARequest.remote_port);
        }
        if (ARequest.get_header_value("Authorization") != "Bearer " + token) {
            AResponse.status = 401;
            return;
        }
        AResponse.set_content(record, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "loopback server did not start\n");
        return 1;
    }
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();

    auto config = TRestClientBuilder::NewConfig();
    config->SetServer(QStringLiteral("localhost"))->SetPort(port)->SetSubDomain("acme");
    TRestClientBuilder::Build(
        config, [](THttpRequest& ARequest) { ARequest.RaiseExceptionOn500(false); },
        [](THttpRequest&, THttpResponse& AResponse) {
            if (AResponse.StatusCode() >= 400)
                throw Exception(QStringLiteral("status %1").arg(AResponse.StatusCode()));
        });
    TRestClient::SetAuthToken(QString::fromStdString(token));
    TRestClient::SetUserAgent("VorlanWin");
    const QByteArray url = QStringLiteral("http://acme.localhost:%1/dtos/tbenchpartnerdto/first").arg(port).toUtf8();

    // Warm both paths, then take the best of a few alternating runs.
    qint64 bytes = 0;
    int code = 0;
    const QByteArray bareToken = QByteArray::fromStdString(token);
    BareCurl(url, bareToken, bytes);
    ThroughController(code);
    TTiming bare;
    TTiming ours;
    for (int run = 0; run < Runs; ++run) {
        bare.KeepBest(BareCurl(url, bareToken, bytes));
        ours.KeepBest(ThroughController(code));
    }

    std::printf("rest: %d GETs of a %lld-byte record over loopback, best of %d runs\n", Requests,
                static_cast<long long>(bytes), Runs);
    std::printf("  bare libcurl easy handle : %8.1f ms  (%6.1f us/request), CPU %8.1f ms\n", bare.Wall / 1e6,
                bare.Wall / 1e3 / Requests, bare.Cpu / 1e6);
    std::printf("  TMainDtoController       : %8.1f ms  (%6.1f us/request), CPU %8.1f ms\n", ours.Wall / 1e6,
                ours.Wall / 1e3 / Requests, ours.Cpu / 1e6);
    std::printf("  ratio controller / bare  : %.2fx (target <= 1.20x)\n", Ratio(ours.Wall, bare.Wall));
    std::printf("  ratio controller / bare, CPU : %.2fx\n", Ratio(ours.Cpu, bare.Cpu));

    // As the windows make them: a worker task each, one at a time, then four at a time.
    std::atomic<int> taskCode{0};
    TTiming inside;
    ThroughTasks(TaskRequests, 1, taskCode, inside); // warm
    TTiming bareTasks;
    TTiming oneAtATime;
    TTiming oneInside;
    TTiming fourAtATime;
    TTiming fourInside;
    int oneConnections = 0;
    int fourConnections = 0;
    for (int run = 0; run < Runs; ++run) {
        bareTasks.KeepBest(BareCurl(url, bareToken, bytes, TaskRequests));
        ClearPorts();
        oneAtATime.KeepBest(ThroughTasks(TaskRequests, 1, taskCode, inside));
        oneInside.KeepBest(inside);
        oneConnections = std::max(oneConnections, Connections());
        ClearPorts();
        fourAtATime.KeepBest(ThroughTasks(TaskRequests, 4, taskCode, inside));
        fourInside.KeepBest(inside);
        fourConnections = std::max(fourConnections, Connections());
    }
    std::printf("rest: %d GETs, each from a background task (its work on a worker thread), best of %d runs\n",
                TaskRequests, Runs);
    std::printf("  bare libcurl loop, one handle : %8.1f ms, CPU %8.1f ms\n", bareTasks.Wall / 1e6,
                bareTasks.Cpu / 1e6);
    std::printf("  one at a time: %d connection(s) accepted (at most 1); requests %8.1f ms (CPU %8.1f ms), "
                "with the tasks %8.1f ms (CPU %8.1f ms)\n",
                oneConnections, oneInside.Wall / 1e6, oneInside.Cpu / 1e6, oneAtATime.Wall / 1e6, oneAtATime.Cpu / 1e6);
    std::printf("  four at a time: %d connection(s) accepted (at most 4); requests %8.1f ms (CPU %8.1f ms, summed "
                "over the workers), with the tasks %8.1f ms (CPU %8.1f ms)\n",
                fourConnections, fourInside.Wall / 1e6, fourInside.Cpu / 1e6, fourAtATime.Wall / 1e6,
                fourAtATime.Cpu / 1e6);
    std::printf("  ratio requests in tasks / bare : %.2fx (target <= 1.10x)\n", Ratio(oneInside.Wall, bareTasks.Wall));
    std::printf("  ratio whole tasks / bare       : %.2fx (target <= 1.10x)\n", Ratio(oneAtATime.Wall, bareTasks.Wall));
    std::printf("  ratio requests in tasks / bare, CPU : %.2fx\n", Ratio(oneInside.Cpu, bareTasks.Cpu));
    std::printf("  ratio whole tasks / bare, CPU       : %.2fx\n", Ratio(oneAtATime.Cpu, bareTasks.Cpu));

    TRestClientContainerSingleton::ReleaseInstance();
    server.stop();
    listener.join();
    THttpRequest::GlobalCleanup();
    return code > 0 && taskCode.load() > 0 && !taskFailed && oneConnections <= 1 && fourConnections <= 4 ? 0 : 1;
}
#include "bench_rest.moc"

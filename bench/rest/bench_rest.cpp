// Prints the time of 1,000 GETs of a small record through TMainDtoController (request defaults, hooks,
// JSON into a record) against the same GETs through a bare libcurl easy handle with the same options
// (no parsing), and their ratio (target <= 1.2x). Both run against one small loopback server in this
// process that answers the record's route with TCP_NODELAY set, so that the figures show the client's
// cost rather than the server's (an answer written in two segments without it waits for the delayed
// acknowledgement, some 40 ms, and hides everything else).
#include "Controller.MainDto.h"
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
#include <limits>
#include <cstdio>
#include <thread>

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
int Requests = 1000; // the command line may ask for fewer: bench_rest [requests] [runs]
int Runs = 5;

size_t Collect(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    static_cast<QByteArray*>(AUser)->append(AData, static_cast<qsizetype>(ASize * ACount));
    return ASize * ACount;
}
size_t Skip(char*, size_t ASize, size_t ACount, void*) { return ASize * ACount; }

// The bare baseline: one easy handle, the same URL, headers and options as the request layer.
qint64 BareCurl(const QByteArray& AUrl, const QByteArray& AToken, qint64& ABytes)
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
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Requests; ++i) {
        body.clear();
        curl_easy_reset(handle);
        curl_easy_setopt(handle, CURLOPT_URL, AUrl.constData());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Skip);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        if (curl_easy_perform(handle) != CURLE_OK) {
            std::fprintf(stderr, "bare request failed\n");
            std::exit(1);
        }
        ABytes = body.size();
    }
    const qint64 elapsed = timer.nsecsElapsed();
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return elapsed;
}

qint64 ThroughController(int& ACode)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Requests; ++i)
        ACode += TMainDtoController::SelectFirst<TBenchPartnerDto>()->FCode;
    return timer.nsecsElapsed();
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        Requests = std::max(1, QByteArray(argv[1]).toInt());
    if (argc > 2)
        Runs = std::max(1, QByteArray(argv[2]).toInt());
    THttpRequest::GlobalInit();
    RegisterFrameworkClasses();
    TModel::RegisterDto<TBenchPartnerDto>();

    // The record as the server stores it, and its one route.
    const std::string token = "bench-token";
    const std::string record =
        R"({"Id":1,"Slug":"9f1c2e7a4b5d4c3e8a7b6c5d4e3f2a1b","Version":3,"Inactive":false,)"
        R"("Name":"Metal\u00fargica Exemplo Ltda","Document":"00.000.000/0001-91","Code":1042,"Credit":15000.5})";
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Get("/dtos/tbenchpartnerdto/first", [&](const httplib::Request& ARequest, httplib::Response& AResponse) {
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
    BareCurl(url, QByteArray::fromStdString(token), bytes);
    ThroughController(code);
    qint64 bare = std::numeric_limits<qint64>::max();
    qint64 ours = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        bare = std::min(bare, BareCurl(url, QByteArray::fromStdString(token), bytes));
        ours = std::min(ours, ThroughController(code));
    }

    std::printf("rest: %d GETs of a %lld-byte record over loopback, best of %d runs\n", Requests,
                static_cast<long long>(bytes), Runs);
    std::printf("  bare libcurl easy handle : %8.1f ms  (%6.1f us/request)\n", bare / 1e6, bare / 1e3 / Requests);
    std::printf("  TMainDtoController       : %8.1f ms  (%6.1f us/request)\n", ours / 1e6, ours / 1e3 / Requests);
    std::printf("  ratio controller / bare  : %.2fx (target <= 1.20x)\n", double(ours) / double(bare));

    TRestClientContainerSingleton::ReleaseInstance();
    server.stop();
    listener.join();
    THttpRequest::GlobalCleanup();
    return code > 0 ? 0 : 1;
}
#include "bench_rest.moc"

/*
 * Runs a request builder against a test server living in the same process, then compares what the
 * server recorded with what the request was told to send. Most tests build on one base request for
 * the "acme" address, add what they need, execute it and read the server's last request or the
 * returned response. Scripted answers replace the server's own for statuses, redirects, broken
 * transfers and oversized bodies. The server and its token are shared by the whole run, so the
 * recorded requests are cleared before each test and data row.
 */
#include "TestSupport.TestServer.h"
#include "Zo.Http.Exceptions.h"
#include "Zo.Http.Request.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <thread>

#include <zlib.h>

// The request layer against the in-process test server: what goes on the wire, byte for byte where it
// matters, and how answers and failures come back.
class TestHttpWire : public QObject
{
    Q_OBJECT

    // The bytes as a gzip stream (what "Content-Encoding: gzip" carries).
    static QByteArray Gzip(const QByteArray& AData)
    {
        // The zeroed struct leaves the allocator hooks null, which makes zlib use its own. Window
        // bits of 15 plus 16 ask for a gzip header and trailer instead of the zlib ones.
        z_stream stream{};
        if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return {};
        // deflateBound needs the initialised stream, and its result is an upper bound for the
        // compressed size. That is why one deflate call with Z_FINISH is enough and no output loop
        // is needed.
        QByteArray out(int(deflateBound(&stream, uLong(AData.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
        stream.avail_in = uInt(AData.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        // The buffer was sized for the worst case, so it is cut to the bytes really written; the
        // unused tail was never initialised.
        out.resize(qsizetype(stream.total_out));
        deflateEnd(&stream);
        return out;
    }

    // Made in initTestCase and dropped in cleanupTestCase; every test in between may rely on it
    // running.
    std::unique_ptr<TTestServer> FServer;
    // Bearer token of the user "ana" in "acme". Request does not add it, so a test that needs an
    // authorised call sets it itself.
    QString FToken;

    // Only the address is filled in. Tests of the layer's defaults and of the 401 answer depend on
    // nothing else being set here.
    THttpRequest Request(const QString& APath) const
    {
        THttpRequest request;
        request.BaseURL(FServer->BaseUrl("acme")).Resource(APath);
        return request;
    }
    // Names are lowered and sorted so the comparison ignores case and wire order. Duplicates stay
    // in the list, so a header sent twice also fails the test.
    static QList<QByteArray> HeaderNames(const TReceivedRequest& ARequest)
    {
        QList<QByteArray> names;
        for (const auto& header : ARequest.Headers)
            names << header.first.toLower();
        std::sort(names.begin(), names.end());
        return names;
    }

private slots:
    // The user has to exist before a token is issued for it, and the layer's global set-up comes
    // before the first request.
    void initTestCase()
    {
        THttpRequest::GlobalInit();
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->AddUser("acme", "ana", "secret");
        FToken = FServer->IssueToken("acme", "ana");
    }
    // Qt Test calls this before every test function and every data row, so LastRequest and the
    // request counts speak of the current row alone.
    void init() { FServer->ClearRequests(); }
    void cleanupTestCase() { FServer.reset(); }

    // Exactly the headers set, plus what HTTP needs; never Accept-Language, never "Expect".
    void exactHeaders_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QList<QByteArray>>("names");
        // Written in alphabetical order, because it is compared as it stands with the sorted
        // result of HeaderNames.
        const QList<QByteArray> base{"accept",        "accept-charset", "accept-encoding",
                                     "authorization", "host",           "user-agent"};
        QTest::newRow("GET") << int(THttpMethod::Get) << false << base;
        // The added names land at the end, so the list is sorted again: "content-length" and
        // "content-type" move between "authorization" and "host".
        QList<QByteArray> withBody = base;
        withBody << "content-length"
                 << "content-type";
        std::sort(withBody.begin(), withBody.end());
        QTest::newRow("PUT with body") << int(THttpMethod::Put) << true << withBody;
        // A POST without a body still states its length, as zero, but has no content type. GET and
        // DELETE send neither header.
        QList<QByteArray> empty = base;
        empty << "content-length";
        std::sort(empty.begin(), empty.end());
        QTest::newRow("POST without body") << int(THttpMethod::Post) << false << empty;
        QTest::newRow("DELETE") << int(THttpMethod::Delete) << false << base;
    }
    void exactHeaders()
    {
        QFETCH(int, method);
        QFETCH(bool, withBody);
        QFETCH(QList<QByteArray>, names);
        THttpRequest request = Request("/users/me/profile");
        request.Accept("application/json").AcceptCharset("utf-8").TokenBearer(FToken).UserAgent("VorlanWin");
        // A header given an empty value must stay off the wire altogether: "accept-language" is in
        // none of the expected lists.
        request.AddHeader("Accept-Language", "");
        if (withBody)
            request.AddBody(QStringLiteral(R"({"NickName":"Aninha"})"));
        // The answer is dropped on purpose; the checks below read only what the server received.
        request.Execute(THttpMethod(method));

        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Method, THttpRequest::MethodName(THttpMethod(method)));
        QCOMPARE(HeaderNames(sent), names);
        QCOMPARE(sent.Header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.Header("Accept-Charset"), QByteArray("utf-8"));
        QCOMPARE(sent.Header("Authorization"), "Bearer " + FToken.toUtf8());
        QCOMPARE(sent.Header("User-Agent"), QByteArray("VorlanWin"));
        QCOMPARE(sent.Header("Accept-Encoding"), QByteArray("gzip"));
        // The host carries the "acme" subdomain and the port, which is asked from the server
        // because it is known only once it runs.
        QCOMPARE(sent.Header("Host"), QStringLiteral("acme.localhost:%1").arg(FServer->Port()).toUtf8());
        if (withBody) {
            // No content type was set above, so this one comes from adding a JSON text as the
            // body.
            QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(sent.Body, QByteArray(R"({"NickName":"Aninha"})"));
        } else {
            QVERIFY(sent.Body.isEmpty());
            if (method == int(THttpMethod::Post))
                QCOMPARE(sent.Header("Content-Length"), QByteArray("0"));
        }
    }

    void layerDefaultsSendNoUserAgentOrToken()
    {
        Request("/healthcheck").Get();
        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Header("Accept"), QByteArray("*/*"));
        QVERIFY(!sent.HasHeader("User-Agent"));
        QVERIFY(!sent.HasHeader("Authorization"));
        QVERIFY(!sent.HasHeader("Accept-Language"));
        QVERIFY(!sent.HasHeader("Accept-Charset"));
    }

    // Query values are encoded once by the layer, so an encoded value reaches the server encoded twice;
    // path segments are data, a "/" inside one included.
    void targetEncoding()
    {
        // The slash inside the first segment becomes %2F and its space %20, so it stays one
        // segment. In the query each "%" of the condition becomes %25, turning "%0D" into "%250D".
        THttpRequest request = Request("/dtos/tpartnerdto");
        request.TokenBearer(FToken).AddPathSegment("a/b c").AddPathSegment("prior");
        request.AddParam("condition", "eyJ%0D%0Ab%2B%3D")
            .AddParam("sort", "")
            .AddParam("EmailOrUsername", "a+b&c@x.com");
        request.Get();
        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Target, QByteArray("/dtos/tpartnerdto/a%2Fb%20c/prior?condition=eyJ%250D%250Ab%252B%253D"
                                         "&EmailOrUsername=a%2Bb%26c%40x.com"));
        // Three parameters were added, but "sort" is empty and is left out of the target.
        QCOMPARE(sent.QueryItems().size(), 2);
        // Decoding the query once gives back exactly the string passed to AddParam, its own
        // percent codes still in place.
        QCOMPARE(sent.QueryValue("condition"), QByteArray("eyJ%0D%0Ab%2B%3D"));
        QCOMPARE(sent.QueryValue("EmailOrUsername"), QByteArray("a+b&c@x.com"));
    }

    void statusesNeverRaise_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("422") << 422;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    // Even with RaiseExceptionOn500 switched on, the 500 row has to come back as a normal
    // response, like the 404, 422 and 503 rows.
    void statusesNeverRaise()
    {
        QFETCH(int, status);
        // The script takes the place of the server's own answer to the next GET of this path, so
        // each row sets it before sending.
        FServer->ScriptNext("GET", "/releases",
                            {.Status = status,
                             .Body = "<html>oops</html>",
                             .Headers = {{"Content-Type", "text/html"}, {"x-request-id", "r-1"}}});
        THttpRequest request = Request("/releases");
        const THttpResponse response = request.TokenBearer(FToken).RaiseExceptionOn500(true).Get();
        QCOMPARE(response.StatusCode(), status);
        QCOMPARE(response.Content(), QStringLiteral("<html>oops</html>"));
        // The server sent the name in lower case; the lookup has to ignore case.
        QCOMPARE(response.Header("X-Request-Id"), QStringLiteral("r-1"));
        // The HTML body does no harm until it is asked for as JSON; the exception comes from
        // JSONValue, not from Get.
        QVERIFY_THROWS_EXCEPTION(EHttpInvalidJsonException, response.JSONValue());
    }

    void jsonAnswer()
    {
        const THttpResponse response = Request("/healthcheck").Get();
        QCOMPARE(response.StatusCode(), 200);
        QVERIFY(response.JSONValue().isObject());
        QCOMPARE(response.JSONValue()["ProductName"].toString(), QStringLiteral("Vorlan"));
        // Only the start is compared, so a charset parameter after the media type does not matter.
        QVERIFY(response.Header("content-type").startsWith("application/json"));
        // The server compressed the answer (we asked for gzip); the body arrives decoded.
        QCOMPARE(response.Header("Content-Encoding"), QStringLiteral("gzip"));
        QCOMPARE(FServer->LastRequest().Header("Accept-Encoding"), QByteArray("gzip"));
    }

    // A redirect is answered, not followed: the token never goes to the other host.
    void redirectsAreNotFollowed()
    {
        // The target is another subdomain of this same server. If the redirect were followed, the
        // second request would be recorded here too, and the count below would be 2 instead of 1.
        FServer->ScriptNext("GET", "/releases",
                            {.Status = 302, .Headers = {{"Location", FServer->Url("evil", "/releases").toUtf8()}}});
        const THttpResponse response = Request("/releases").TokenBearer(FToken).Get();
        QCOMPARE(response.StatusCode(), 302);
        QCOMPARE(FServer->Requests().size(), 1);
    }

    // The callbacks run on the thread that executes the request, around the transfer; the before callback
    // can still change the request, and an exception of the after callback reaches the caller.
    void callbacksRunOnTheExecutingThread()
    {
        QThread* beforeThread = nullptr;
        QThread* afterThread = nullptr;
        int seenStatus = 0;
        // QThread::create returns a thread that is not started yet and belongs to the caller. The
        // lambda writes to locals by reference, so they may be read only after the wait below.
        QThread* worker = QThread::create([&] {
            THttpRequest request = Request("/releases");
            request
                .OnBeforeExecute([&](THttpRequest& ARequest) {
                    beforeThread = QThread::currentThread();
                    ARequest.TokenBearer(FToken).RaiseExceptionOn500(false);
                })
                .OnAfterExecute([&](THttpRequest&, THttpResponse& AResponse) {
                    afterThread = QThread::currentThread();
                    seenStatus = AResponse.StatusCode();
                });
            request.Get();
        });
        worker->start();
        QVERIFY(worker->wait(60000));
        // Inside the worker, currentThread returns this same QThread object, so comparing pointers
        // is enough. It must happen before the thread is deleted.
        QCOMPARE(beforeThread, worker);
        QCOMPARE(afterThread, worker);
        QCOMPARE(seenStatus, 200);
        // The token was set only inside the before callback, so finding it here proves that the
        // callback ran before the headers were built.
        QCOMPARE(FServer->LastRequest().Header("Authorization"), "Bearer " + FToken.toUtf8());
        delete worker;

        // The hook's exception must leave Get with its own type, not wrapped in one of the layer's
        // HTTP exceptions.
        THttpRequest raising = Request("/releases");
        raising.OnAfterExecute([](THttpRequest&, THttpResponse& AResponse) {
            if (AResponse.StatusCode() >= 400)
                throw std::runtime_error("status raised by the hook");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, raising.Get()); // 401: no token

        // A callback may make a request of its own (the upgrade check does).
        int nestedStatus = 0;
        // The inner request runs while the outer one is still inside its after callback; both must
        // end with 200, so neither may disturb the other's state.
        THttpRequest outer = Request("/healthcheck");
        outer.OnAfterExecute(
            [&](THttpRequest&, THttpResponse&) { nestedStatus = Request("/healthcheck").Get().StatusCode(); });
        QCOMPARE(outer.Get().StatusCode(), 200);
        QCOMPARE(nestedStatus, 200);
    }

    // Transport failures: one exception class.
    void transportFailures_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<bool>("timeout");
        // The numbers depend on each other: the request gives up after 1,000 ms, the server would
        // answer after 30,000, and the test allows 20,000. A time-out that is not honoured
        // therefore fails the elapsed check.
        QTest::newRow("no answer in time") << 30000 << false << false << true;
        QTest::newRow("connection cut without answer") << 0 << true << false << false;
        QTest::newRow("body cut short") << 0 << false << true << false;
    }
    void transportFailures()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, close);
        QFETCH(bool, truncate);
        QFETCH(bool, timeout);
        FServer->ScriptNext("GET", "/releases",
                            {.DelayMs = delayMs, .TruncateBody = truncate, .CloseConnection = close});
        QElapsedTimer timer;
        timer.start();
        // Set by the after callback, which must not run when no complete answer arrived.
        bool after = false;
        try {
            Request("/releases")
                .TokenBearer(FToken)
                .Timeout(1000)
                .OnAfterExecute([&](THttpRequest&, THttpResponse&) { after = true; })
                .Get();
            // Reaching this line means Get returned normally although the transfer was broken.
            QFAIL("no exception");
        } catch (const EHttpConnectionException& e) {
            QCOMPARE(e.IsTimeout(), timeout);
            QVERIFY(!e.Message().isEmpty());
            // Both usual wordings of a time-out are accepted, as the text may come from the
            // transport library.
            if (timeout)
                QVERIFY2(e.Message().contains("timeout", Qt::CaseInsensitive)
                             || e.Message().contains("timed out", Qt::CaseInsensitive),
                         qPrintable(e.Message()));
        }
        QVERIFY(!after);
        QVERIFY(timer.elapsed() < 20000); // the time-out of a second, long before the server's answer
        // Exactly one recorded request shows that a failed transfer is not silently tried again.
        QCOMPARE(FServer->Requests("GET", "/releases").size(), 1);
    }

    // Starting and stopping a server yields an address that was valid a moment ago and has no
    // listener now. The address is taken before the stop.
    void refusedConnection()
    {
        TTestServer stopped;
        QVERIFY(stopped.Start());
        const QString url = stopped.BaseUrl("acme");
        stopped.Stop();
        THttpRequest request;
        QVERIFY_THROWS_EXCEPTION(EHttpConnectionException,
                                 request.BaseURL(url).Resource("/healthcheck").Timeout(2000).Get());
    }

    // The answer's size is limited in decoded bytes, counted as they arrive: an endless body and a small
    // gzip bomb both stop at the limit with the layer's transport exception, and an answer at the limit
    // comes whole.
    void answerSizeLimit_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("tooLarge");
        // This has to match the 64 * 1024 given to MaxResponseSize in the test itself. It is
        // 65,536 bytes: a body of that size passes and one of 65,537 is refused.
        constexpr int limit = 64 * 1024;
        QTest::newRow("at the limit") << 200 << QByteArray(limit, 'a') << false << false << false;
        QTest::newRow("one byte past") << 200 << QByteArray(limit + 1, 'a') << false << false << true;
        // The limit holds for error answers as well: 262,144 bytes with status 500 end in the
        // exception, not in a response.
        QTest::newRow("error status past the limit") << 500 << QByteArray(limit * 4, 'a') << false << false << true;
        QTest::newRow("endless body") << 200 << QByteArray() << false << true << true;
        QTest::newRow("gzip at the limit") << 200 << QByteArray(limit, '\0') << true << false << false;
        QTest::newRow("gzip bomb: 32 MiB of zeros in a few KiB")
            << 200 << QByteArray(32 * 1024 * 1024, '\0') << true << false << true;
    }
    void answerSizeLimit()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, gzip);
        QFETCH(bool, endless);
        QFETCH(bool, tooLarge);
        TScriptedAnswer answer{.Status = status, .Body = body, .EndlessBody = endless};
        answer.Headers = {{"Content-Type", "application/octet-stream"}};
        if (gzip) {
            answer.Body = Gzip(body);
            // The compressed bytes must fit under the limit. Otherwise the bomb row could be
            // stopped by its size on the wire and would prove nothing about counting decoded
            // bytes.
            QVERIFY(answer.Body.size() < 64 * 1024);
            answer.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        }
        FServer->ScriptNext("GET", "/releases", answer);
        THttpRequest request = Request("/releases");
        request.TokenBearer(FToken).MaxResponseSize(64 * 1024);
        QCOMPARE(request.GetMaxResponseSize(), qint64(64 * 1024));
        try {
            const THttpResponse response = request.Get();
            // Get returned, so this is right only for the rows at the limit; the three checks here
            // then compare the whole answer.
            QVERIFY2(!tooLarge, "the answer past the limit was accepted");
            QCOMPARE(response.StatusCode(), status);
            // For the gzip row this compares with the body before compression, so it also proves
            // the decoding.
            QCOMPARE(response.RawBytes(), body);
        } catch (const EHttpConnectionException& e) {
            // The mirror of the check above: a row that should fit fails here and shows the
            // exception's message.
            QVERIFY2(tooLarge, qPrintable(e.Message()));
            QVERIFY(e.IsAnswerTooLarge());
            QVERIFY(!e.IsTimeout());
            QCOMPARE(e.Message(),
                     QStringLiteral("The server's answer exceeds the maximum size allowed (65536 bytes)."));
        }
        // Checked after either outcome: whether the answer was taken or refused, the request
        // itself had gone out complete.
        const TReceivedRequest sent = FServer->LastRequest();
        QCOMPARE(sent.Path, QStringLiteral("/releases"));
        QCOMPARE(sent.Header("Accept-Encoding"), QByteArray("gzip"));
        QCOMPARE(sent.Header("Authorization"), "Bearer " + FToken.toUtf8());
    }

    void answerSizeLimitDefault()
    {
        THttpRequest request;
        // The default is 256 MiB, or 268,435,456 bytes. The product starts from a qint64 so that
        // it is computed in 64 bits.
        QCOMPARE(request.GetMaxResponseSize(), qint64(256) * 1024 * 1024);
        // Zero does not mean "no limit" or "nothing allowed": it puts the default back.
        QCOMPARE(request.MaxResponseSize(0).GetMaxResponseSize(), THttpRequest::DefaultMaxResponseSize);
    }

    // A large body goes out whole, without waiting for "100 Continue".
    void largeBody()
    {
        const QByteArray nick(3 * 1024 * 1024, 'x');
        THttpRequest request = Request("/users/me/profile");
        request.TokenBearer(FToken).AddBody(QByteArray(R"({"NickName":")" + nick + R"("})")).Put();
        const TReceivedRequest sent = FServer->LastRequest();
        // The 15 extra bytes are the JSON around the name: 13 before it, from the opening brace to
        // the value's opening quote, and 2 after it.
        QCOMPARE(sent.Body.size(), nick.size() + 15);
        QVERIFY(!sent.HasHeader("Expect"));
    }
};

// Nothing here needs a window, so the test runs on a core application and works without a display.
QTEST_GUILESS_MAIN(TestHttpWire)
#include "tst_http_wire.moc"

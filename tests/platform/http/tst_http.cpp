/*
 * Table-driven checks of THttpRequest and THttpResponse. A slot ending in _data fills a table, and
 * the slot it is named after runs once for each row, reading the columns by name with QFETCH. Each
 * run builds its own request or response, so the setup and the abort switch, both static calls on
 * THttpRequest, are what the tests share. The requests that are executed are expected to fail, so
 * no response is ever awaited.
 */
#include "Zo.Http.Exceptions.h"
#include "Zo.Http.Request.h"
#include "Zo.Http.Response.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The request layer's own rules, checked without a server: how the URL is built and encoded, which
// headers a request holds, and how a response is read.
class TestHttp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test, so the global setup precedes every
    // request built here.
    void initTestCase() { THttpRequest::GlobalInit(); }

    void fullUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("params"); // name, value, name, value...
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain route") << "http://acme.localhost:9010"
                                     << "/dtos/tpartnerdto" << QStringList() << QStringList()
                                     << "http://acme.localhost:9010/dtos/tpartnerdto";
        // The slash ending the base and the one starting the resource become a single slash, and
        // the port stays in the URL even though 443 is the https default.
        QTest::newRow("base with trailing slash")
            << "https://acme.example:443/"
            << "/auth/login" << QStringList() << QStringList() << "https://acme.example:443/auth/login";
        // Slashes in a resource still separate its parts, but ? and # become %3F and %23, so a
        // query has to come through AddParam.
        QTest::newRow("route pieces are encoded, not read as query or fragment")
            << "http://h:1"
            << "/reports/a b?x=1#f" << QStringList() << QStringList() << "http://h:1/reports/a%20b%3Fx%3D1%23f";
        // Unlike a resource, a segment has its own slash encoded: "a/b" becomes a%2Fb and cannot
        // add a level to the path.
        QTest::newRow("segment with slash stays one segment")
            << "http://h:1"
            << "/dtos/tpartnerdto" << QStringList{"a/b", "prior"} << QStringList()
            << "http://h:1/dtos/tpartnerdto/a%2Fb/prior";
        // Left as plain dots, the segment could be resolved as a step up, turning /dtos/x/../next
        // into /dtos/next.
        QTest::newRow("dot segments are data")
            << "http://h:1"
            << "/dtos/x" << QStringList{"..", "next"} << QStringList() << "http://h:1/dtos/x/%2E%2E/next";
        QTest::newRow("dots inside a segment stay")
            << "http://h:1"
            << "/files" << QStringList{"v1.2.txt"} << QStringList() << "http://h:1/files/v1.2.txt";
        QTest::newRow("empty segment keeps the trailing slash")
            << "http://h:1"
            << "/reports" << QStringList{""} << QStringList() << "http://h:1/reports/";
        QTest::newRow("non-ASCII segment as UTF-8")
            << "http://h:1"
            << "/x" << QStringList{"ação"} << QStringList() << "http://h:1/x/a%C3%A7%C3%A3o";
        // A bare + is read as a space by form decoding, and a bare & or = would split the value,
        // so all three are escaped.
        QTest::newRow("query in order, each value encoded once")
            << "http://h:1"
            << "/auth/recover" << QStringList() << QStringList{"TenantId", "acme", "EmailOrUsername", "a+b&c=d@x.com"}
            << "http://h:1/auth/recover?TenantId=acme&EmailOrUsername=a%2Bb%26c%3Dd%40x.com";
        // Values are taken as raw text: the % of %0D becomes %25, giving %250D, and decoding once
        // on the server returns exactly what the caller passed.
        QTest::newRow("an encoded value is encoded again")
            << "http://h:1"
            << "/dtos/x" << QStringList() << QStringList{"condition", "eyJh%0D%0Ab%2B%3D"}
            << "http://h:1/dtos/x?condition=eyJh%250D%250Ab%252B%253D";
        // A pair is dropped when either half is blank, spaces included; of the four pairs here
        // only c=1 is left.
        QTest::newRow("blank names and values are ignored")
            << "http://h:1"
            << "/x" << QStringList() << QStringList{"a", "", "", "v", "b", "  ", "c", "1"} << "http://h:1/x?c=1";
    }
    void fullUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, resource);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, params);
        QFETCH(QString, expected);
        THttpRequest request;
        request.BaseURL(base).Resource(resource);
        for (const QString& segment : segments)
            request.AddPathSegment(segment);
        // Steps through name and value pairs; the i + 1 bound keeps a list of odd length from
        // being read past its end.
        for (qsizetype i = 0; i + 1 < params.size(); i += 2)
            request.AddParam(params[i], params[i + 1]);
        QCOMPARE(request.GetFullURL(), expected);
    }

    void headersHoldWhatWasSet()
    {
        THttpRequest request;
        QCOMPARE(request.GetHeader("Accept"), QStringLiteral("*/*"));
        // Blank values change nothing: the Accept set first survives the blank one after it, and
        // no Authorization or User-Agent entry appears.
        request.Accept("application/json").Accept("  ").AcceptCharset("").TokenBearer(" ").UserAgent("");
        request.AddHeader("Accept-Language", "").AddHeader("", "x").AddHeader("X-Name", "a");
        // The name matches X-Name without regard to case, so the value is replaced while the entry
        // keeps its place and its first spelling.
        request.AddHeader("x-name", "b");
        const QList<THttpRequest::TNameValue> expected{{"Accept", "application/json"}, {"X-Name", "b"}};
        QCOMPARE(request.GetHeaders(), expected);
        request.TokenBearer("tok").UserAgent("VorlanWin");
        QCOMPARE(request.GetHeader("authorization"), QStringLiteral("Bearer tok"));
        QCOMPARE(request.GetHeader("User-Agent"), QStringLiteral("VorlanWin"));
        // Removal trims the name and ignores its case; removing a header that is not there does
        // nothing.
        request.RemoveHeader(" AUTHORIZATION ").RemoveHeader("X-Missing");
        QCOMPARE(request.GetHeader("Authorization"), QString());
        const QList<THttpRequest::TNameValue> left{
            {"Accept", "application/json"}, {"X-Name", "b"}, {"User-Agent", "VorlanWin"}};
        QCOMPARE(request.GetHeaders(), left);
    }

    void headerInjectionIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("line feed in value") << "X-A"
                                            << "v\nX-Evil: 1";
        QTest::newRow("carriage return in value") << "X-A"
                                                  << "v\r";
        // Built from a QChar because a "\0" literal would convert to an empty string, which is
        // ignored instead of refused.
        QTest::newRow("nul in value") << "X-A" << QString(QChar(0));
        QTest::newRow("colon in name") << "X-A: b"
                                       << "v";
        QTest::newRow("line break in name") << "X\r\nA"
                                            << "v";
    }
    void headerInjectionIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        THttpRequest request;
        QVERIFY_THROWS_EXCEPTION(EHttpInvalidRequestException, request.AddHeader(name, value));
        QVERIFY_THROWS_EXCEPTION(EHttpInvalidRequestException, request.TokenBearer("abc\r\nHost: evil"));
        QCOMPARE(request.GetHeaders().size(), 1); // only the default Accept
    }

    void onlyHttpAddressesAreSent_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("empty") << "";
        QTest::newRow("file") << "file:///etc";
        QTest::newRow("ftp") << "ftp://h:21";
        // By URL syntax the text before the colon can be read as a scheme, here acme.localhost,
        // which is not http or https.
        QTest::newRow("no scheme") << "acme.localhost:9010";
    }
    void onlyHttpAddressesAreSent()
    {
        QFETCH(QString, base);
        int before = 0;
        THttpRequest request;
        request.BaseURL(base).Resource("/x").OnBeforeExecute([&](THttpRequest&) { ++before; });
        QVERIFY_THROWS_EXCEPTION(EHttpInvalidRequestException, request.Get());
        // The before callback runs ahead of the address check, so it is called once even for a
        // request that is then refused.
        QCOMPARE(before, 1);
    }

    void abortedTransfersFailAsConnectionFailures()
    {
        // Turned on before Get, so the request meets an abort already in force; the call with
        // false below lifts it for later requests.
        THttpRequest::AbortAllTransfers();
        bool after = false;
        THttpRequest request;
        request.BaseURL("http://127.0.0.1:9").Resource("/x").OnAfterExecute([&](THttpRequest&, THttpResponse&) {
            after = true;
        });
        try {
            request.Get();
            QFAIL("no exception");
        } catch (const EHttpConnectionException& e) {
            // An abort shares the exception type of connection failures, and IsTimeout is what
            // tells it from a timeout.
            QVERIFY(!e.IsTimeout());
            QVERIFY(!e.Message().isEmpty());
        }
        THttpRequest::AbortAllTransfers(false);
        // The after callback takes a response, so it is not called when the transfer ends without
        // one.
        QVERIFY(!after);
    }

    void responseHeadersByNameWithoutCase()
    {
        const THttpResponse response(200, {{"authorization", "tok"}, {"Content-Type", "a"}, {"content-type", "b"}},
                                     "{}");
        QCOMPARE(response.Header("Authorization"), QStringLiteral("tok"));
        // Two entries differ only in case, and the first one in the list wins.
        QCOMPARE(response.Header("CONTENT-TYPE"), QStringLiteral("a"));
        QVERIFY(!response.HasHeader("Location"));
        QCOMPARE(response.Header("Location"), QString());
    }

    void responseJson_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray(R"({"a":1})") << true;
        QTest::newRow("array") << QByteArray(R"([1,2])") << true;
        QTest::newRow("html") << QByteArray("<html>Bad gateway</html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << false;
    }
    void responseJson()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        // The body is not judged on construction: an HTML page is accepted here, and only
        // JSONValue raises.
        const THttpResponse response(200, {}, body);
        if (valid)
            QVERIFY(response.JSONValue().isObject() || response.JSONValue().isArray());
        else
            QVERIFY_THROWS_EXCEPTION(EHttpInvalidJsonException, response.JSONValue());
        // Checked for invalid bodies too, so the raw text can still be read after JSONValue has
        // raised.
        QCOMPARE(response.Content(), QString::fromUtf8(body));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"

/*
 * Checks how script bytes turn into lines and back, and how a scheme of such scripts travels
 * through the REST controller to a local test server. The codec tests work on byte arrays alone.
 * The wire tests share one client fixture, started before the first test and stopped after the
 * last, and judge a call by the request the server recorded as well as by the result. Because that
 * record grows from test to test, a test that asserts on it clears it first.
 */
#include "Business.DataImport.ScriptText.h"
#include "Controller.DataImport.h"
#include "Documents.Model.Registration.h"
#include "TestSupport.DomainClient.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Utils.h"

#include <QJsonDocument>
#include <QTest>

class TestDataImportModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterFrameworkClasses();
        RegisterDocumentsModelClasses();
        FClient.Start();
    }
    void cleanupTestCase() { FClient.Stop(); }

    void decodesByMarkElseWindows1252_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("canonical"); // in the form the program writes
        // In Windows-1252 the byte 0x80 is the euro sign and 0x93 and 0x94 are curly quotes, where
        // Latin-1 has control characters, so this row tells the two encodings apart. The closing
        // CR LF ends the second line and does not start an empty third one.
        QTest::newRow("cp1252 without a mark")
            << QByteArray("Log('a\xe7\xe3o \x80 \x93x\x94');\r\nend.\r\n")
            << QStringList{QString::fromUtf8("Log('ação € “x”');"), QStringLiteral("end.")}
            << int(TScriptTextEncoding::Ansi) << true;
        // Windows-1252 assigns no character to these five bytes. They must become the code points
        // of the same value, since a replacement character could not be turned back into the
        // original byte.
        QTest::newRow("unassigned cp1252 bytes") << QByteArray("\x81\x8d\x8f\x90\x9d\r\n")
                                                 << QStringList{QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d")}
                                                 << int(TScriptTextEncoding::Ansi) << true;
        // The literal is split after the mark because a hex escape swallows all hex digits that
        // follow it, so "\xbfa" would be one escape. LF, CR and CR LF each end a line here, but
        // encoding writes CR LF for all three, hence not canonical.
        QTest::newRow("utf-8 mark") << QByteArray("\xef\xbb\xbf"
                                                  "a\xc3\xa7\xc3\xa3o\nb\rc\r\n")
                                    << QStringList{QString::fromUtf8("ação"), QStringLiteral("b"), QStringLiteral("c")}
                                    << int(TScriptTextEncoding::Utf8) << false;
        // The length is given because the data holds zero bytes, at which a QByteArray built from
        // a plain literal would end: two bytes of mark plus four units of two bytes make 10.
        QTest::newRow("utf-16 le mark") << QByteArray("\xff\xfe"
                                                      "a\x00\xe7\x00\r\x00\n\x00",
                                                      10)
                                        << QStringList{QString::fromUtf8("aç")} << int(TScriptTextEncoding::Utf16LE)
                                        << true;
        // The bytes 20 AC in big-endian order are U+20AC, the euro sign. The text has no line
        // ending, while encoding closes its line with CR LF, so the output differs from the input.
        QTest::newRow("utf-16 be mark") << QByteArray("\xfe\xff\x00"
                                                      "a\x20\xac",
                                                      6)
                                        << QStringList{QString::fromUtf8("a€")} << int(TScriptTextEncoding::Utf16BE)
                                        << false;
        // No bytes decode to no lines at all, not to one empty line, and encoding no lines gives
        // no bytes back, not even the UTF-8 mark.
        QTest::newRow("empty") << QByteArray() << QStringList() << int(TScriptTextEncoding::Utf8) << true;
    }

    // Whatever came in goes out byte for byte (lines ended by CR LF), in the encoding it came in.
    void decodesByMarkElseWindows1252()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, encoding);
        QFETCH(bool, canonical);
        TScriptTextEncoding found = TScriptTextEncoding::Utf8;
        QCOMPARE(TDataImportScriptText::Decode(bytes, &found), lines);
        QCOMPARE(int(found), encoding);
        // The output need not equal the input, but it must be stable: it decodes to the same
        // lines, and encoding those lines again gives the same bytes. Just the canonical rows must
        // also match what came in.
        const QByteArray again = TDataImportScriptText::Encode(lines, found);
        QCOMPARE(TDataImportScriptText::Decode(again), lines);
        QCOMPARE(TDataImportScriptText::Encode(TDataImportScriptText::Decode(again), found), again);
        if (canonical)
            QCOMPARE(again, bytes);
    }

    void textCp1252CannotHoldBecomesUtf8()
    {
        // The check mark has no Windows-1252 byte, so the whole text goes out as UTF-8 instead of
        // losing the character. The variable for the used encoding starts as Ansi, so the
        // comparison fails unless Encode reports the change.
        const QStringList lines{QString::fromUtf8("Log('ação ✓');")};
        TScriptTextEncoding used = TScriptTextEncoding::Ansi;
        const QByteArray bytes = TDataImportScriptText::Encode(lines, TScriptTextEncoding::Ansi, &used);
        QCOMPARE(int(used), int(TScriptTextEncoding::Utf8));
        QVERIFY(bytes.startsWith("\xef\xbb\xbf"));
        QCOMPARE(TDataImportScriptText::Decode(bytes), lines);
        QCOMPARE(TDataImportScriptText::Encode({QStringLiteral("x")}), QByteArray("\xef\xbb\xbfx\r\n"));
    }

    // The scheme of a window over the wire: none (404), a new one posted to "/dataimports/", read back
    // by identifier, changed by slug.
    void schemeCallsOverTheWire()
    {
        TTestServer& server = FClient.Server();
        server.ClearRequests();
        try {
            TDataImportController::GetDataImport(QStringLiteral("TJobTypeMainForm"));
            QFAIL("no error");
        } catch (const ERestClientRequestException& e) {
            QVERIFY(e.IsNotFound());
        }
        QCOMPARE(server.LastRequest().Path, QStringLiteral("/dataimports/TJobTypeMainForm"));

        TDataImportDto scheme;
        scheme.FIdentifier = QStringLiteral("TJobTypeMainForm");
        // The two high bytes are Windows-1252 and not valid UTF-8, so the script cannot travel as
        // JSON text. It goes as base64, and the server must hand back the same bytes without
        // converting them.
        scheme.FPreparationScript = QByteArray("begin\r\n  Log('a\xe7\xe3o');\r\nend.\r\n");
        scheme.FExecutionScript = TDataImportScriptText::Encode({QStringLiteral("begin end.")});
        TDataImportController::InsertDataImport(scheme);
        TReceivedRequest sent = server.LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Path, QStringLiteral("/dataimports/"));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(sent.Body).object();
        QCOMPARE(body.value(QStringLiteral("Identifier")).toString(), QStringLiteral("TJobTypeMainForm"));
        QCOMPARE(QByteArray::fromBase64(body.value(QStringLiteral("PreparationScript")).toString().toLatin1()),
                 scheme.FPreparationScript);
        QCOMPARE(body.value(QStringLiteral("CompletionScript")).toString(), QString());
        // A new scheme goes out with Id 0 and no slug; the record read back below has an Id above
        // 0 and the slug that the update uses as its key.
        QCOMPARE(body.value(QStringLiteral("Id")).toInt(), 0);
        QCOMPARE(body.value(QStringLiteral("Slug")).toString(), QString());

        const std::unique_ptr<TDataImportDto> stored =
            TDataImportController::GetDataImport(QStringLiteral("TJobTypeMainForm"));
        QVERIFY(stored);
        QVERIFY(stored->Id() > 0);
        QCOMPARE(stored->Version(), 1);
        QCOMPARE(stored->FPreparationScript, scheme.FPreparationScript);
        QCOMPARE(stored->FExecutionScript, scheme.FExecutionScript);

        stored->FCompletionScript = QByteArray("begin Log('fim'); end.\r\n");
        TDataImportController::UpdateDataImport(*stored);
        sent = server.LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Path, QStringLiteral("/dataimports/") + stored->Slug());
        QCOMPARE(sent.Status, 200);
        // The key in lower case still finds the record that was posted in mixed case, and its
        // version has moved from 1 to 2 with the one update.
        const std::unique_ptr<TDataImportDto> changed =
            TDataImportController::GetDataImport(QStringLiteral("tjobtypemainform"));
        QCOMPARE(changed->Version(), 2);
        QCOMPARE(changed->FCompletionScript, stored->FCompletionScript);
    }

    // Keys that would address another resource are refused before anything is sent.
    void keysAreOnePathSegment_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("blank") << QStringLiteral("  ");
        // Put into the path unchecked, this key would give "/dataimports/TA/../x", which a server
        // may resolve to "/dataimports/x", another record.
        QTest::newRow("slash") << QStringLiteral("TA/../x");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void keysAreOnePathSegment()
    {
        QFETCH(QString, key);
        FClient.Server().ClearRequests();
        QVERIFY_THROWS_EXCEPTION(Exception, TDataImportController::GetDataImport(key));
        TDataImportDto scheme;
        // An update has no key parameter: the path is built from the slug of the object, so the
        // bad key has to be planted there.
        scheme.SetSlug(key);
        QVERIFY_THROWS_EXCEPTION(Exception, TDataImportController::UpdateDataImport(scheme));
        QVERIFY_THROWS_EXCEPTION(Exception, TDataImportController::DeleteDataImport(key));
        QVERIFY(FClient.Server().Requests().isEmpty());
    }

private:
    TDomainClientFixture FClient;
};

QTEST_GUILESS_MAIN(TestDataImportModel)
#include "tst_dataimport_model.moc"

/*
 * Checks the text encodings (Base64, a scramble built on it, MD5), the resources compiled into the
 * program, and the application environment that TAppUtils::Fill works out. The resources are
 * initialised first, because later tests read them. The encoding tests share no state. The
 * environment tests point XDG_CONFIG_HOME at a temporary place under a TEnvGuard and then call
 * Fill, whose results are static and therefore carry over from one test to the next.
 */
#include "Zo.AppUtils.h"
#include "Zo.Functions.h"
#include "Zo.Hash.Base64.h"
#include "Zo.Hash.Md5.h"
#include "Zo.Hash.Random.h"
#include "Zo.Json.Utils.h"
#include "Business.User.Credentials.Dto.h"
#include "Zo.ResourceUtils.h"
#include "VwResources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

// Restores an environment variable when the test ends.
class TEnvGuard
{
public:
    // Whether the variable was set is kept apart from its value, because qgetenv returns an empty
    // array both for an unset variable and for one set to nothing.
    explicit TEnvGuard(const char* AName) : FName(AName), FHad(qEnvironmentVariableIsSet(AName)), FValue(qgetenv(AName))
    {}
    // Runs also when a failed check leaves the test early. A variable that did not exist is
    // removed again rather than set to an empty value, which programs may treat differently.
    ~TEnvGuard()
    {
        if (FHad)
            qputenv(FName, FValue);
        else
            qunsetenv(FName);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the guard; the tests pass string
    // literals.
    const char* FName;
    bool FHad;
    QByteArray FValue;
};

// Positions count from 1, so the odd ones are indexes 0, 2, 4: "aYbW" gives "ab". In a scrambled
// text these are the fillers.
QString OddPositions(const QString& AText)
{
    QString result;
    for (qsizetype i = 0; i < AText.size(); i += 2)
        result += AText[i];
    return result;
}

// The counterpart, indexes 1, 3, 5: "aYbW" gives "YW", the Base64 half of a scrambled text.
QString EvenPositions(const QString& AText)
{
    QString result;
    for (qsizetype i = 1; i < AText.size(); i += 2)
        result += AText[i];
    return result;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, which decides whose Fill results a
// later test finds.
class TestHashEnv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { VwInitResources(); }

    // ---- Base64 ---------------------------------------------------------------------------------

    void base64Encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("abc") << "abc"
                             << "YWJj";
        // Four letters but six bytes in UTF-8, as ç and ã take two each, hence eight Base64
        // characters without padding.
        QTest::newRow("accented letters as UTF-8") << u8"ação" << "YcOnw6Nv";
        // 57 bytes are 19 groups of three and give 76 characters. The expected text is built from
        // 76 Y, each run of four replaced by "YWFh", the code of "aaa".
        QTest::newRow("57 bytes: one full line, no break")
            << QString(57, u'a') << QString(76, u'Y').replace(QRegularExpression("YYYY"), "YWFh");
        // The 58th byte starts a second line and stands alone in its group, so it becomes "YQ==".
        QTest::newRow("58 bytes: a break between the lines")
            << QString(58, u'a') << QString(19, u'x').replace("x", "YWFh") + "\r\nYQ==";
        // Twice 57 bytes fill two lines exactly: the break separates lines and does not end the
        // last one.
        QTest::newRow("114 bytes: no break after the last line")
            << QString(114, u'a')
            << QString(19, u'x').replace("x", "YWFh") + "\r\n" + QString(19, u'x').replace("x", "YWFh");
    }
    void base64Encode()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The same table serves both directions, so decoding must also accept the breaks that
        // encoding inserts.
        QCOMPARE(THashBase64::Encode(text), expected);
        QCOMPARE(THashBase64::Decode(expected), text);
    }

    void base64DecodeSkipsLineBreaks()
    {
        // The break falls inside a group of four, so it has to be removed before the text is cut
        // into groups.
        QCOMPARE(THashBase64::Decode("YW\r\nJj"), QString("abc"));
        QCOMPARE(THashBase64::Decode("YWJj\n"), QString("abc"));
        QCOMPARE(THashBase64::Decode("YQ=="), QString("a"));
        QCOMPARE(THashBase64::Decode("YWI="), QString("ab"));
        // The phrase is 11 bytes long and is repeated to 330 bytes, or six lines. The third line
        // ends at byte 171, between the two bytes of a ç, so decoding must join the bytes of the
        // lines before it reads them as UTF-8.
        const QString longText = QString(u8"Produção ").repeated(30);
        const QString encoded = THashBase64::Encode(longText);
        QVERIFY(encoded.contains("\r\n"));
        QCOMPARE(THashBase64::Decode(encoded), longText);
    }

    void base64DecodeIsStrict_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("length not a multiple of 4") << "YWJ";
        // Line breaks are the exception: a blank or a tab is refused, not skipped.
        QTest::newRow("blank inside") << "YW Jj";
        QTest::newRow("tab inside") << "YWJj\tYWJj";
        QTest::newRow("character outside the alphabet") << "YW*j";
        // That alphabet uses - and _ where the standard one has + and /.
        QTest::newRow("URL-safe alphabet") << "YW-_";
        QTest::newRow("padding first") << "=YWJ";
        QTest::newRow("padding in the middle") << "YQ=a";
        // One character carries six bits, which is less than a byte, so three padding characters
        // cannot be right.
        QTest::newRow("three padding characters") << "Y===";
        QTest::newRow("data after padding") << "YQ==YWJj";
        // Correct Base64, but it decodes to the byte FF, which does not occur in UTF-8. The next
        // row gives C3, which announces a second byte that is not there.
        QTest::newRow("bytes that are not UTF-8") << "/w==";
        QTest::newRow("UTF-8 lead byte alone") << "ww==";
    }
    void base64DecodeIsStrict()
    {
        QFETCH(QString, value);
        // A failed TryDecode must leave the output argument as it was, so callers can keep a
        // default in it.
        QString untouched = "kept";
        QVERIFY(!THashBase64::TryDecode(value, untouched));
        QCOMPARE(untouched, QString("kept"));
        try {
            THashBase64::Decode(value);
            QFAIL("no error raised");
        } catch (const EHashBase64DecodeException& e) {
            QVERIFY2(e.Message().startsWith("Error decoding base64 string: "), qPrintable(e.Message()));
        }
    }

    void base64EncodeRefusesLoneSurrogate()
    {
        // Half of a surrogate pair has no UTF-8 form. The encoder must refuse it, since a
        // replacement character would change the text unnoticed.
        const QString broken = QString("a") + QChar(0xD800) + QString("b");
        QVERIFY_THROWS_EXCEPTION(EHashBase64EncodeException, THashBase64::Encode(broken));
        try {
            THashBase64::Encode(broken);
        } catch (const EHashBase64EncodeException& e) {
            QVERIFY(e.Message().startsWith("Error encoding base64 string: "));
        }
    }

    void base64Bytes()
    {
        // The length is passed because the data starts with a zero byte, where the constructor
        // would otherwise stop. The byte FF makes the data invalid as UTF-8, so the byte functions
        // must not go through text.
        const QByteArray bytes("\x00\xff\x10 binary", 10);
        QCOMPARE(THashBase64::DecodeBytes(THashBase64::EncodeBytes(bytes)), bytes);
        QVERIFY_THROWS_EXCEPTION(EHashBase64DecodeException, THashBase64::DecodeBytes("abc"));
    }

    // ---- Scramble -------------------------------------------------------------------------------

    void randomEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("abc") << "abc";
        QTest::newRow("accented") << u8"Senha ção";
        // Outer blanks survive here, while a text of nothing but blanks is encoded as empty; see
        // randomEmpty.
        QTest::newRow("blanks around are kept") << "  pw  ";
        QTest::newRow("longer than one Base64 line") << QString(u8"segredo-é-longo ").repeated(8);
    }
    void randomEncode()
    {
        QFETCH(QString, text);
        const QString base64 = THashBase64::Encode(text);
        const QString scrambled = THashRandom::Encode(text);
        // One filler stands before each Base64 character: "abc" becomes "YWJj" and then eight
        // characters.
        QCOMPARE(scrambled.size(), base64.size() * 2);
        QCOMPARE(EvenPositions(scrambled), base64);
        // The fillers have no fixed value to compare with, so just their alphabet is checked:
        // ASCII letters and digits.
        for (const QChar c : OddPositions(scrambled))
            QVERIFY2((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'),
                     qPrintable(QString(c)));
        QCOMPARE(THashRandom::Decode(scrambled), text);
    }

    void randomAbc()
    {
        const QString scrambled = THashRandom::Encode("abc");
        QCOMPARE(scrambled.size(), 8);
        QCOMPARE(EvenPositions(scrambled), QString("YWJj"));
        // An odd length: the last character is ignored.
        QCOMPARE(THashRandom::Decode(scrambled + "Q"), QString("abc"));
        // The scramble of a long text keeps the line break of its Base64 form (each half gets a filler).
        const QString longText(100, u'x');
        // 100 bytes take two Base64 lines (57 and 43 bytes), so there is one CR and one LF.
        // Counting exactly one of each also shows that no filler is a line break character.
        const QString longScrambled = THashRandom::Encode(longText);
        QCOMPARE(longScrambled.count(u'\r'), 1);
        QCOMPARE(longScrambled.count(u'\n'), 1);
        QCOMPARE(THashRandom::Decode(longScrambled), longText);
    }

    void randomEmpty()
    {
        QCOMPARE(THashRandom::Encode(""), QString());
        // Blanks alone count as empty, so this is an input that does not come back from a round
        // trip.
        QCOMPARE(THashRandom::Encode(" \t "), QString());
        QCOMPARE(THashRandom::Decode(""), QString());
        QCOMPARE(THashRandom::Decode("   "), QString());
    }

    void randomDecodeError()
    {
        try {
            THashRandom::Decode("x*y*z*"); // even positions "***"
            QFAIL("no error raised");
        } catch (const EHashRandomDecodeException& e) {
            // Both prefixes must appear: the scramble error wraps the message of the Base64 error
            // that caused it.
            QVERIFY2(e.Message().startsWith("Error decoding random string: Error decoding base64 string: "),
                     qPrintable(e.Message()));
        }
        // Encoding fails with the scramble's own exception type, not with the Base64 one.
        QVERIFY_THROWS_EXCEPTION(EHashRandomEncodeException, THashRandom::Encode(QString(QChar(0xDC00))));
    }

    // ---- MD5 ------------------------------------------------------------------------------------

    void md5()
    {
        QCOMPARE(THashMd5::EncodeString("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(THashMd5::EncodeString(""), QString("d41d8cd98f00b204e9800998ecf8427e"));
        // The text is hashed as its UTF-8 bytes; ç is C3 A7.
        QCOMPARE(THashMd5::EncodeString(u8"ç"),
                 QString::fromLatin1(QCryptographicHash::hash("\xc3\xa7", QCryptographicHash::Md5).toHex()));

        QByteArray data("abc");
        QBuffer stream(&data);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        // The digest must cover the stream from its start. Reading on from the end would give the
        // digest of empty input, d41d8cd9..., instead.
        stream.seek(stream.size()); // left at its end
        QCOMPARE(THashMd5::EncodeStream(&stream), QString("900150983cd24fb0d6963f7d28e17f72"));
        QVERIFY_THROWS_EXCEPTION(EFOpenError, THashMd5::EncodeStream(nullptr));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A missing file gives an empty text, not an error. A file that exists but cannot be
        // opened is different and raises EFOpenError, as checked below.
        QCOMPARE(THashMd5::EncodeFile(dir.filePath("missing.bin")), QString());
        QCOMPARE(THashMd5::EncodeFile(dir.path()), QString()); // a folder is no file
        QFile file(dir.filePath("data.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        QCOMPARE(THashMd5::EncodeFile(file.fileName()), QString("900150983cd24fb0d6963f7d28e17f72"));
        // Root may read a file whatever its permission bits say, so the open would succeed and the
        // check would fail.
        if (::geteuid() != 0) {
            file.setPermissions(QFileDevice::WriteOwner);
            QVERIFY_THROWS_EXCEPTION(EFOpenError, THashMd5::EncodeFile(file.fileName()));
        }
    }

    // ---- Resources ------------------------------------------------------------------------------

    void resourceExists()
    {
        QVERIFY(TResourceUtils::ResourceExists("APPINFO"));
        // Resource names are found regardless of case.
        QVERIFY(TResourceUtils::ResourceExists("appinfo"));
        QVERIFY(!TResourceUtils::ResourceExists("NO_SUCH_RESOURCE"));
        QVERIFY(!TResourceUtils::ResourceExists(""));
    }

    // Every picture name that the program's code spells out is a compiled resource that decodes, of the size
    // its name ends with; a name ending with "_" is completed at run time (a size), so each resource with
    // that start must decode and at least one must exist.
    void pictureNamesOfTheCodeLoad()
    {
        const QDir root(QStringLiteral(VW_SOURCE_DIR));
        // Matches the name together with its quotes but captures it without them, so names in
        // running text or in longer literals are passed over.
        const QRegularExpression literal(QStringLiteral(R"re("(IM_[A-Z0-9_]+)")re"));
        QSet<QString> names;
        QDirIterator files(root.path(), {"*.cpp", "*.h", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The filter works on the path below the root; otherwise a source tree that itself
            // lies in a folder named "build" would be skipped completely.
            const QString relative = root.relativeFilePath(path);
            // "build" has no slash, so folders such as "build-debug" are left out too.
            if (relative.startsWith("tests/") || relative.startsWith("build") || relative.startsWith("bench/")
                || relative.startsWith("."))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& match : literal.globalMatch(text))
                names.insert(match.captured(1));
        }
        // Guards against a scan that found nothing: with an empty set the loop below would pass
        // without checking a single picture.
        QVERIFY(names.contains("IM_EMPTY_EMPLOYEE_88"));
        const QStringList resources = QDir(":/rc").entryList(QDir::Files);
        // Problems are collected rather than reported at the first one, so a single run lists them
        // together.
        QStringList failures;
        for (const QString& name : std::as_const(names)) {
            QStringList candidates{name};
            // An unfinished name stands for the resources that begin with it: "IM_X_" would pick
            // "IM_X_16" and "IM_X_32". With no match the candidate list is empty and the inner
            // loop does nothing, so the failure is noted here.
            if (name.endsWith('_')) {
                candidates = resources.filter(QRegularExpression('^' + QRegularExpression::escape(name)));
                if (candidates.isEmpty())
                    failures << name + " (no resource)";
            }
            for (const QString& candidate : std::as_const(candidates)) {
                if (!TResourceUtils::ResourceExists(candidate)) {
                    failures << candidate + " (missing)";
                    continue;
                }
                QImage picture;
                if (!picture.loadFromData(TResourceUtils::ReadResource(candidate))) {
                    failures << candidate + " (not a picture)";
                    continue;
                }
                // The digits after the last underscore give the side of a square: a name ending in
                // "_88" must be 88 by 88. Without such an ending the side is 0 and decoding is
                // enough.
                const QRegularExpressionMatch size = QRegularExpression("_(\\d+)$").match(candidate);
                const int side = size.hasMatch() ? size.captured(1).toInt() : 0;
                if (side > 0 && picture.size() != QSize(side, side))
                    failures << candidate + " (wrong size)";
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
    }

    void missingResource()
    {
        QVERIFY_THROWS_EXCEPTION(EResNotFound, TResourceUtils::SaveResourceToStream("NO_SUCH_RESOURCE"));
        QVERIFY_THROWS_EXCEPTION(EResNotFound, TResourceUtils::SaveResourceToStrings("NO_SUCH_RESOURCE"));
        QVERIFY_THROWS_EXCEPTION(EResNotFound, TResourceUtils::SaveResourceToString("NO_SUCH_RESOURCE"));
        QBuffer stream;
        // The lookup must fail before the stream is touched, so its contents survive the error.
        stream.setData("kept");
        QVERIFY_THROWS_EXCEPTION(EResNotFound, TResourceUtils::SaveResourceToStream("NO_SUCH_RESOURCE", stream));
        QCOMPARE(stream.data(), QByteArray("kept"));
        QTemporaryDir dir;
        const QString target = dir.filePath("out.txt");
        QVERIFY_THROWS_EXCEPTION(EResNotFound, TResourceUtils::SaveResourceToFile("NO_SUCH_RESOURCE", target));
        // Nor may the failed save leave an empty file behind.
        QVERIFY(!QFileInfo::exists(target));
    }

    void resourceForms()
    {
        const QByteArray bytes = TResourceUtils::ReadResource("APPINFO");
        QVERIFY(!bytes.isEmpty());

        QBuffer stream;
        // The buffer has old contents and is not open. The save must open it, replace what it
        // holds and rewind it, so the caller can read from position 0.
        stream.setData("old contents that are longer than nothing");
        TResourceUtils::SaveResourceToStream("AppInfo", stream);
        QCOMPARE(stream.data(), bytes);
        QCOMPARE(stream.pos(), 0);
        QVERIFY(stream.isOpen());
        const auto owned = TResourceUtils::SaveResourceToStream("APPINFO");
        QCOMPARE(owned->data(), bytes);
        QCOMPARE(owned->pos(), 0);

        const QStringList lines = TResourceUtils::SaveResourceToStrings("APPINFO");
        // The single text ends its last line with a break as well: lines a and b give
        // "a\r\nb\r\n".
        QCOMPARE(TResourceUtils::SaveResourceToString("APPINFO"), lines.join("\r\n") + "\r\n");
        // The list passed in is replaced, not extended.
        QStringList given{"old"};
        TResourceUtils::SaveResourceToStrings("APPINFO", given);
        QCOMPARE(given, lines);

        QTemporaryDir dir;
        const QString target = dir.filePath("appinfo.txt");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Fills the target first: a save that did not truncate it would leave a tail of x behind a
        // shorter resource.
        old.write(QByteArray(10000, 'x'));
        old.close();
        TResourceUtils::SaveResourceToFile("APPINFO", target);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        // Missing parent folders are not created on the way; the save fails.
        QVERIFY_THROWS_EXCEPTION(EFCreateError,
                                 TResourceUtils::SaveResourceToFile("APPINFO", dir.filePath("no/such/folder/x")));
    }

    void appInfoLayout()
    {
        // The product information is written as the reader expects it: "#define KEY", blanks, and from
        // column 38 the value in double quotes ending with backslash and zero.
        const QStringList lines = TResourceUtils::SaveResourceToStrings("APPINFO");
        QVERIFY(lines.size() >= 10);
        const QRegularExpression shape("^#define APPINFO_[A-Z_]+ +$");
        for (const QString& line : lines) {
            // The first 37 characters hold the keyword, the key and at least one blank; index 37
            // is column 38, where the opening quote must stand.
            QVERIFY2(shape.match(line.left(37)).hasMatch(), qPrintable(line));
            QVERIFY2(line.size() > 38 && line[37] == u'"' && line.endsWith("\\0\""), qPrintable(line));
        }
        // The place of this key matters because the lookup stops at the first line containing it,
        // and APPINFO_VERSION_NO is also part of APPINFO_VERSION_NO_MAJOR.
        QCOMPARE(lines.first().left(26), QString("#define APPINFO_VERSION_NO"));
    }

    void readAppInfoValue_data()
    {
        // Builds a line in the layout that appInfoLayout checks, padded to 37 characters so that
        // the opening quote falls in column 38.
        const auto line = [](const QString& key, const QString& value) {
            return QString("#define " + key).leftJustified(37, u' ') + '"' + value + "\\0\"";
        };
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringList{line("APPINFO_PRODUCT_NAME", "Vorlan")} << "APPINFO_PRODUCT_NAME"
                               << "Vorlan";
        QTest::newRow("value trimmed") << QStringList{line("APPINFO_HOME_PAGE", "  x  ")} << "APPINFO_HOME_PAGE"
                                       << "x";
        QTest::newRow("key on no line") << QStringList{line("APPINFO_PRODUCT_NAME", "Vorlan")} << "APPINFO_COMPANY_NAME"
                                        << "";
        QTest::newRow("no lines") << QStringList{} << "APPINFO_PRODUCT_NAME"
                                  << "";
        // A line needs more than 38 characters to yield a value. This one has a character in
        // column 38 and still gives nothing; with one more, the next row returns both, from column
        // 38 on.
        QTest::newRow("line of 38 characters")
            << QStringList{QString("#define APPINFO_X").leftJustified(37, u' ') + 'A'} << "APPINFO_X"
            << "";
        QTest::newRow("line of 39 characters")
            << QStringList{QString("#define APPINFO_X").leftJustified(37, u' ') + "AB"} << "APPINFO_X"
            << "AB";
        QTest::newRow("the shorter key comes first")
            << QStringList{line("APPINFO_VERSION_NO", "1.2.3"), line("APPINFO_VERSION_NO_MAJOR", "1")}
            << "APPINFO_VERSION_NO"
            << "1.2.3";
        // The key is searched as part of the line, not as a whole word, so the longer key matches
        // first and its value "1" is returned instead of "1.2.3".
        QTest::newRow("first line containing the key wins")
            << QStringList{line("APPINFO_VERSION_NO_MAJOR", "1"), line("APPINFO_VERSION_NO", "1.2.3")}
            << "APPINFO_VERSION_NO"
            << "1";
        QTest::newRow("key case-sensitive") << QStringList{line("appinfo_product_name", "x")} << "APPINFO_PRODUCT_NAME"
                                            << "";
        // The quote and the backslash-zero are removed inside the value as well as around it:
        // a"b\0c becomes abc.
        QTest::newRow("every quote and backslash-zero removed")
            << QStringList{line("APPINFO_X", "a\"b\\0c")} << "APPINFO_X"
            << "abc";
    }
    void readAppInfoValue()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(TAppUtils::ReadAppInfoValue(lines, key), expected);
    }

    // ---- Application environment ----------------------------------------------------------------

    void fill()
    {
        TEnvGuard guard("XDG_CONFIG_HOME");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Neither level exists yet, so Fill has to create the parents as well as its own folder.
        const QString configHome = home.filePath("deeper/config");
        qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
        // A fixed clock makes StartedAt predictable.
        TClock::SetNowFunction([] { return TDateTime::Encode(2026, 12, 16, 8, 30); });
        TAppUtils::Fill();
        // Taken off right after Fill and before the first check, because a failing check returns
        // early and would leave the fixed time to later tests.
        TClock::SetNowFunction({});

        QCOMPARE(TAppUtils::StartedAt(), TDateTime::Encode(2026, 12, 16, 8, 30));
        QCOMPARE(TAppUtils::AppName(), QString("VorlanWin"));
        QCOMPARE(TAppUtils::AppFile(), QCoreApplication::applicationFilePath());
        QCOMPARE(TAppUtils::AppDir(), QCoreApplication::applicationDirPath());
        QCOMPARE(TAppUtils::LogFile(), TAppUtils::AppDir() + "/VorlanWin.log");

        const QString dataDir = configHome + "/VorlanWin";
        QCOMPARE(TAppUtils::DataDir(), dataDir);
        QVERIFY(QFileInfo(dataDir).isDir());
        // Qt reports the rights of the current user in separate User bits next to the Owner bits.
        // They are masked out, and what remains must be read, write and enter for the owner, with
        // nothing for group or others.
        QCOMPARE(QFileInfo(dataDir).permissions()
                     & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(TAppUtils::ConfigFile(), dataDir + "/VorlanWin.cfg");
        QCOMPARE(TAppUtils::CredentialsFile(), dataDir + "/VorlanWin.credentials");

        QCOMPARE(TAppUtils::PlatformName(), QString("Linux"));
        QCOMPARE(TAppUtils::PlatformBits(), QString("64bits"));
        QCOMPARE(TAppUtils::BuildKind(), QString("RELEASE"));

        // The expected version is put together from the resource, so a new version number needs no
        // change here: entries 1, 2 and 3 give "1.2.3".
        const QStringList info = TResourceUtils::SaveResourceToStrings("APPINFO");
        const QString version = TAppUtils::ReadAppInfoValue(info, "APPINFO_VERSION_NO_MAJOR") + "."
                                + TAppUtils::ReadAppInfoValue(info, "APPINFO_VERSION_NO_MINOR") + "."
                                + TAppUtils::ReadAppInfoValue(info, "APPINFO_VERSION_NO_RELEASE");
        QCOMPARE(TAppUtils::VersionNo(), version);
        QCOMPARE(TAppUtils::ProductName(), QString("Vorlan"));
        QVERIFY(!TAppUtils::CompanyName().isEmpty());
        QVERIFY(!TAppUtils::FileDescription().isEmpty());
        QVERIFY2(TAppUtils::LegalCopyright().contains(u'\u00a9'), qPrintable(TAppUtils::LegalCopyright()));
        QVERIFY(!TAppUtils::LegalTrademarks().isEmpty());
        QVERIFY(TAppUtils::HomePage().startsWith("https://"));

        QCOMPARE(TAppUtils::GetVersionText(), "VorlanWin v" + version);
        QCOMPARE(TAppUtils::GetPlatformText(), "VorlanWin v" + version + " Linux 64bits");

        QCOMPARE(TAppUtils::ComputerName(), QSysInfo::machineHostName());
        // A loopback address is refused, while an empty text passes, for a machine without a
        // network.
        QVERIFY(!TAppUtils::IpAddress().startsWith("127."));
        // The pattern accepts an empty identifier too, which is what ReadMachineId gives when its
        // file is missing.
        QVERIFY(QRegularExpression("^[0-9a-zA-Z]*$").match(TAppUtils::MachineId()).hasMatch());

        // Filling again keeps the folder and what is in it.
        QFile marker(dataDir + "/marker");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        TAppUtils::Fill();
        QVERIFY(QFileInfo::exists(dataDir + "/marker"));
    }

    // The per-user folder is closed to others also when it exists already; what the program writes into it is
    // its owner's only, whatever the file it replaces allowed; files elsewhere keep the usual mode.
    void perUserFolderAndFilesArePrivate()
    {
        TEnvGuard guard("XDG_CONFIG_HOME");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The mode of a new file depends on the umask. Fixing it at 022 makes the usual mode 0644
        // (0666 without the write bits of group and others) whatever the calling shell uses. The
        // umask belongs to the process, hence the guard.
        const mode_t previousMask = ::umask(022);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        // In Qt's permission flags the second hex digit holds the rights of the current user;
        // 0x7077 drops it and keeps owner, group and others.
        const auto mode = [](const QString& APath) { return QFileInfo(APath).permissions() & 0x7077; };
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto shared = owner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QDir(home.path()).mkpath("config/VorlanWin"));
        // The folder starts as 0755, so the check after Fill proves that an existing folder is
        // tightened, not just a new one created properly.
        QVERIFY(QFile::setPermissions(home.filePath("config/VorlanWin"),
                                      shared | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        // The configuration file exists with mode 0644 and the credentials file does not, so the
        // loop below covers both replacing a file and creating one.
        QFile older(home.filePath("config/VorlanWin/VorlanWin.cfg"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("{}");
        older.close();
        QVERIFY(QFile::setPermissions(older.fileName(), shared));
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        TAppUtils::Fill();
        QCOMPARE(mode(TAppUtils::DataDir()), owner | QFileDevice::ExeOwner);

        const TCredentialsDto credentials("acme", "ana", "");
        for (const QString& file : {TAppUtils::ConfigFile(), TAppUtils::CredentialsFile()}) {
            QVERIFY(TAppUtils::IsPrivateFile(file));
            TJsonUtils::SaveObjectToFile(credentials, file);
            QCOMPARE(mode(file), owner);
        }
        const QString elsewhere = home.filePath("export.json");
        QVERIFY(!TAppUtils::IsPrivateFile(elsewhere));
        // The same call with a path outside the folder: the restriction depends on where the file
        // goes, not on what is written.
        TJsonUtils::SaveObjectToFile(credentials, elsewhere);
        QCOMPARE(mode(elsewhere), shared);
    }

    void fillWithoutConfigHome()
    {
        // An unset or relative XDG_CONFIG_HOME means ~/.config.
        TEnvGuard configGuard("XDG_CONFIG_HOME");
        // HOME is redirected as well, so that the fallback to ~/.config lands in the temporary
        // folder and not in the real one of whoever runs the test.
        TEnvGuard homeGuard("HOME");
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", "relative/config");
        TAppUtils::Fill();
        QCOMPARE(TAppUtils::DataDir(), home.path() + "/.config/VorlanWin");
        QVERIFY(QFileInfo(TAppUtils::DataDir()).isDir());
    }

    void uncreatableDataDir()
    {
        TEnvGuard guard("XDG_CONFIG_HOME");
        QTemporaryDir home;
        // The configured path is a regular file, so no folder can be created below it.
        QFile blocker(home.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
        // Holds whatever the last successful Fill left. Fill must therefore create the folder
        // before it stores new values, or the failure would leave a mixture.
        const QString before = TAppUtils::DataDir();
        QVERIFY_THROWS_EXCEPTION(EInOutError, TAppUtils::Fill());
        QCOMPARE(TAppUtils::DataDir(), before); // the earlier values stand
        QVERIFY_THROWS_EXCEPTION(EInOutError, TAppUtils::CreateDataDir(blocker.fileName()));
        // A file where the folder should be is no folder either.
        QDir(home.path()).mkdir("cfg");
        // Here the parent folder exists and the file has the name of the program's own folder, so
        // finding that something exists there is not enough: it must be a folder.
        QFile inTheWay(home.filePath("cfg/VorlanWin"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        QVERIFY_THROWS_EXCEPTION(EInOutError, TAppUtils::CreateDataDir(home.filePath("cfg")));
    }

    void machineId()
    {
        QTemporaryDir dir;
        QCOMPARE(TAppUtils::ReadMachineId(dir.filePath("missing")), QString());
        QFile file(dir.filePath("machine-id"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Letters and digits stay, in their own case; the blanks, the hyphen and the line end go,
        // which leaves "0123abcd", "EF" and "45" joined together.
        file.write("  0123abcd-EF 45\n");
        file.close();
        QCOMPARE(TAppUtils::ReadMachineId(file.fileName()), QString("0123abcdEF45"));
    }
};

// Creates a QCoreApplication, which the application path checks need. QImage decodes pictures
// without a GUI application, so no display is required.
QTEST_GUILESS_MAIN(TestHashEnv)
#include "tst_hash_env.moc"

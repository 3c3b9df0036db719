/*
 * Exercises an upgrade client from the parsing of the download's file name, through the check of
 * the signed container, to the start of the installer. The name and signature tests call their
 * functions directly with tables of inputs. The upgrade test runs the whole path against a local
 * HTTP server: a version query by POST, a download by GET, verification, storage in a private
 * folder, then a launcher that only records what it was asked to start. The last two tests cover a
 * port where nobody listens and the real launcher, which runs a small script.
 */
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "VorlanWin.Registration.h"
#include "Zo.AppUtils.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.UpgraderClient.Controller.h"
#include "Zo.UpgraderClient.Signature.h"
#include "Zo.UpgraderClient.h"
#include "shell_fixture.h"
#include "upgrade_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

// Generous: the condition ends the wait, the deadline only stops a hung test.
constexpr int WaitMs = 30000;

// A 26-byte script head followed by 4096 'x' bytes. The tampering cases search for this text
// inside the signed container, so they depend on the signer embedding it unchanged and in one
// piece.
const QByteArray Installer = QByteArray("#!/bin/sh\necho installing\n") + QByteArray(4096, 'x');

// Records the starts it is asked for and answers with Result; nothing is run.
class TRecordingLauncher : public IUpgraderLauncher
{
public:
    // The file is read during the call because a caller may remove it once Start returns; after a
    // failed start the upgrade test expects the folder to hold no files. Content therefore shows
    // what was on disk at the moment of launch, and stays empty if the file can't be opened.
    bool Start(const QString& AProgram, const QStringList& AArguments) override
    {
        Program = AProgram;
        Arguments = AArguments;
        QFile file(AProgram);
        if (file.open(QIODevice::ReadOnly))
            Content = file.readAll();
        ++Starts;
        return Result;
    }
    bool Result = true;
    int Starts = 0;
    QString Program;
    QStringList Arguments;
    QByteArray Content;
};

// Returns the permission bits of the entry itself, since lstat doesn't follow a symbolic link. The
// mask drops the file type bits, and a failed call gives 0, which can't pass for the expected
// 0700.
mode_t ModeOf(const QString& APath)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(APath).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0);
}

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& AFolder)
{
    // Recurses into subfolders and prefixes the inner names, so a file b in folder a is listed as
    // "a/b". Folders themselves are not listed: an empty result means there are no files, whether
    // the folder is empty, missing or holds only empty folders.
    QStringList result;
    QDir dir(AFolder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir())
            for (const QString& inner : FilesBelow(info.filePath()))
                result.append(info.fileName() + QLatin1Char('/') + inner);
        else
            result.append(info.fileName());
    }
    return result;
}

} // namespace

// Qt Test runs the private slots and feeds each one the rows of the slot with the same name plus
// "_data". Both signers are members, so their certificates stay the same for all rows. Because
// Q_OBJECT stands in a .cpp file, the generated .moc must be included after the class.
class TUpgraderTest : public TWindowTestBase
{
    Q_OBJECT

    TTestSigner FPublisher{"Vorlan test publisher"};
    TTestSigner FStranger{"Somebody else"};

private slots:
    // Qt Test calls this once before the first test, so the application data and registered
    // classes are in place for all of them.
    void initTestCase()
    {
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
        TDialogsProgress::SetLingerTime(0);
    }
    // The REST client container outlives the single tests that build a client in it, so it is
    // released once here, after the last test.
    void cleanupTestCase() { TRestClientContainerSingleton::ReleaseInstance(); }

    // Each row gives the raw header, the name the parser must return, and the name left after
    // cleaning. The two names differ where the parsed text is a path or is unfit as a file name;
    // an empty string stands for no usable name.
    void contentDisposition_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safeName");
        QTest::newRow("quoted filename") << R"(attachment; filename="VorlanWin-2.0.exe")"
                                         << "VorlanWin-2.0.exe"
                                         << "VorlanWin-2.0.exe";
        QTest::newRow("a parameter after the name") << R"(attachment; filename="a.bin"; size=3)"
                                                    << "a.bin"
                                                    << "a.bin";
        QTest::newRow("a bare token is a type, not a name") << "setup.run"
                                                            << ""
                                                            << "";
        // The extended form has the shape charset'language'value with percent escapes. The
        // language part may be empty, as here, or filled and ignored, as with 'pt' below.
        QTest::newRow("extended form, unquoted") << "attachment; filename*=UTF-8''x.run"
                                                 << "x.run"
                                                 << "x.run";
        // %C3%A9 is the two-byte UTF-8 form of é. The plain name stands second here and first in
        // the next row, so neither order may let it win.
        QTest::newRow("the extended form wins, in either order")
            << "attachment; filename*=UTF-8''Vorlan%C3%A9.run; filename=\"fallback.run\""
            << QString::fromUtf8("Vorlané.run") << QString::fromUtf8("Vorlané.run");
        QTest::newRow("the extended form wins after the plain one")
            << "attachment; filename=\"fallback.run\"; filename*=utf-8'pt'b%20c.run"
            << "b c.run"
            << "b c.run";
        // The single byte %E9 is é in ISO-8859-1 but would be malformed as UTF-8, so the declared
        // charset has to steer the decoding.
        QTest::newRow("ISO-8859-1") << "attachment; filename*=ISO-8859-1''caf%E9.run" << QString::fromUtf8("café.run")
                                    << QString::fromUtf8("café.run");
        // ZZ are not hex digits, so the whole extended value is dropped rather than partly
        // decoded, and the plain parameter is used.
        QTest::newRow("a bad escape falls back to the plain name")
            << "attachment; filename*=UTF-8''a%ZZ.run; filename=ok.run"
            << "ok.run"
            << "ok.run";
        QTest::newRow("an unknown charset falls back") << "attachment; filename*=KOI8-R''x.run; filename=\"ok.run\""
                                                       << "ok.run"
                                                       << "ok.run";
        // The byte FF can't occur in valid UTF-8. The escape itself is well formed, so this fails
        // in the charset decoding and not in the unescaping.
        QTest::newRow("bad UTF-8 falls back") << "attachment; filename*=UTF-8''%FF.run; filename=ok.run"
                                              << "ok.run"
                                              << "ok.run";
        QTest::newRow("names without regard to case, other parameters first")
            << "Attachment; size=3; creation-date=\"Wed, 12 Feb 1997 16:29:51 -0500\"; FileName=\"c.run\""
            << "c.run"
            << "c.run";
        QTest::newRow("a semicolon inside the quotes") << R"(attachment; filename="a;b.run")"
                                                       << "a;b.run"
                                                       << "a;b.run";
        // After the C++ escapes the header reads filename="a\"b.run": the backslash keeps the
        // inner quote from ending the value and is itself removed.
        QTest::newRow("an escaped quote") << "attachment; filename=\"a\\\"b.run\""
                                          << "a\"b.run"
                                          << "a\"b.run";
        QTest::newRow("an unclosed quote") << "attachment; filename=\"a.run"
                                           << ""
                                           << "";
        QTest::newRow("a name only in an unknown parameter") << R"(attachment; name="a.run")"
                                                             << ""
                                                             << "";
        QTest::newRow("no header") << ""
                                   << ""
                                   << "";
        // The parser hands the path through untouched; the cleaning step keeps just the part after
        // the last slash.
        QTest::newRow("traversal") << R"(attachment; filename="../../.config/autostart/x.desktop")"
                                   << "../../.config/autostart/x.desktop"
                                   << "x.desktop";
        QTest::newRow("absolute path") << R"(attachment; filename="/usr/bin/setup")"
                                       << "/usr/bin/setup"
                                       << "setup";
        // Inside quotes a backslash escapes the next character, so no folder survives.
        QTest::newRow("backslashes") << R"(attachment; filename="..\..\setup.exe")"
                                     << "....setup.exe"
                                     << "....setup.exe";
        // Without quotes the value ends at the first backslash, which leaves "..", and the
        // cleaning step turns that into an empty name.
        QTest::newRow("backslashes unquoted") << R"(attachment; filename=..\..\setup.exe)"
                                              << ".."
                                              << "";
        QTest::newRow("dot dot") << R"(attachment; filename="..")"
                                 << ".."
                                 << "";
        // Nothing follows the last slash, so the result is empty and does not fall back to "dir".
        QTest::newRow("ends in a slash") << R"(attachment; filename="dir/")"
                                         << "dir/"
                                         << "";
        // A control character rejects the whole name; it isn't stripped to give "a.run".
        QTest::newRow("control character") << "attachment; filename=\"a\x01.run\""
                                           << "a\x01.run"
                                           << "";
        QTest::newRow("empty quotes") << R"(attachment; filename="")"
                                      << ""
                                      << "";
    }
    // QCOMPARE leaves the function on a mismatch, so the second check runs only when the parser
    // has returned exactly the name that is then cleaned. The two checks together cover the chain
    // from header to file name.
    void contentDisposition()
    {
        QFETCH(QString, header);
        QFETCH(QString, name);
        QFETCH(QString, safeName);
        QCOMPARE(TUpgraderClientController::FileNameFromContentDisposition(header), name);
        QCOMPARE(TUpgraderClientController::SafeFileName(name), safeName);
    }

    // The kind selects how signature() builds the container and the trusted certificate; valid
    // says whether verification must return the content or throw.
    void signature_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("valid");
        QTest::newRow("signed by the publisher") << "good" << true;
        QTest::newRow("content changed after signing") << "tampered" << false;
        QTest::newRow("signed by somebody else") << "stranger" << false;
        QTest::newRow("not a container") << "plain" << false;
        QTest::newRow("cut short") << "truncated" << false;
        QTest::newRow("no trusted certificate") << "untrusted" << false;
        // Trusted certificates that are not meant for code signing sign nothing that is started.
        QTest::newRow("a trusted TLS server certificate") << "tls" << false;
        QTest::newRow("a trusted e-mail certificate") << "email" << false;
        // X.509 by itself puts no limit on a certificate that lacks this extension. Here its
        // absence must still be refused: the code signing usage has to be stated.
        QTest::newRow("a trusted certificate without extended key usage") << "no usage" << false;
        QTest::newRow("code signing among other usages") << "several" << true;
    }
    void signature()
    {
        QFETCH(QString, kind);
        QFETCH(bool, valid);
        // Points either to a member or to the certificate owned by other below. That owner is
        // declared at function level so the pointer stays valid after the branch that creates it.
        const TTestSigner* signer = &FPublisher;
        std::unique_ptr<TTestSigner> other;
        if (kind == "stranger")
            signer = &FStranger;
        else if (kind == "tls" || kind == "email" || kind == "no usage" || kind == "several") {
            const char* usage = kind == "tls"       ? "serverAuth"
                                : kind == "email"   ? "emailProtection"
                                : kind == "several" ? "serverAuth,codeSigning"
                                                    : "";
            // Uses the publisher's subject name again, so a rejection can't come from a differing
            // name; the key usage is what sets these rows apart.
            other = std::make_unique<TTestSigner>("Vorlan test publisher", usage);
            signer = other.get();
        }
        QByteArray container = signer->Sign(Installer);
        // For the stranger the publisher remains the trusted party. In the other cases the
        // signer's own certificate is trusted, so the usage rows are refused for their usage and
        // not for an unknown signer.
        QByteArray trusted = signer == &FStranger ? FPublisher.CertificatePem() : signer->CertificatePem();
        if (kind == "tampered") {
            // A position above 0 shows both that the content was found and that container data
            // precedes it. Offset 100 lies past the 26-byte script head, so one 'x' becomes 'y'
            // while the length and the container structure stay intact.
            const qsizetype at = container.indexOf(Installer);
            QVERIFY(at > 0);
            container[at + 100] = 'y';
        } else if (kind == "plain") {
            container = Installer;
        } else if (kind == "truncated") {
            container.chop(40);
        } else if (kind == "untrusted") {
            trusted = "not a certificate";
        }
        // Verification has two permitted outcomes: return the exact content, or throw the
        // signature exception. If a bad container is accepted, QVERIFY(valid) fails the row; if a
        // good one is refused, the handler does. Other exception types are not caught here.
        try {
            QString version;
            QCOMPARE(TUpgraderSignature::Verify(container, trusted, &version), Installer);
            QVERIFY(valid);
            // Sign was called without a version, so this is the value the test signer adds by
            // default. It has to be newer than the running program for the good upgrade rows to go
            // through.
            QCOMPARE(version, QStringLiteral("99.0.0"));
        } catch (const EUpgraderSignatureException& e) {
            QVERIFY2(!valid, qPrintable(e.Message()));
        }
    }

    // Except in the first row the server announces 99.0.0, so a download follows and the outcome
    // depends on the answer or the launcher. launchedName and upgraded are separate because a
    // launcher may be called and still fail.
    void upgrade_data()
    {
        QTest::addColumn<QString>("newest");   // the server's newest version
        QTest::addColumn<QString>("fileName"); // as the server names it
        QTest::addColumn<QString>("content");  // good, tampered, stranger, empty, older, same, unversioned
        QTest::addColumn<int>("getStatus");    // 0: the route's answer
        QTest::addColumn<bool>("launcherStarts");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("launchedName"); // empty: nothing started
        QTest::addColumn<bool>("upgraded");
        // 0.0.1 is older than the running program, so the exchange must end after the version
        // query although a good container is available.
        QTest::newRow("no newer version") << "0.0.1"
                                          << "setup.run"
                                          << "good" << 0 << true << false << "" << false;
        QTest::newRow("newer with a good container") << "99.0.0"
                                                     << "VorlanWin-99.run"
                                                     << "good" << 0 << true << true << "VorlanWin-99.run" << true;
        QTest::newRow("bad signature") << "99.0.0"
                                       << "setup.run"
                                       << "tampered" << 0 << true << true << "" << false;
        QTest::newRow("wrong signer") << "99.0.0"
                                      << "setup.run"
                                      << "stranger" << 0 << true << true << "" << false;
        QTest::newRow("traversal name") << "99.0.0"
                                        << "../../.config/autostart/x.run"
                                        << "good" << 0 << true << true << "x.run" << true;
        QTest::newRow("download answers 500") << "99.0.0"
                                              << "setup.run"
                                              << "good" << 500 << true << true << "" << false;
        QTest::newRow("empty body") << "99.0.0"
                                    << "setup.run"
                                    << "empty" << 0 << true << true << "" << false;
        // A container that is well signed but not newer than the running program: no rollback.
        QTest::newRow("an older signed installer") << "99.0.0"
                                                   << "setup.run"
                                                   << "older" << 0 << true << true << "" << false;
        QTest::newRow("the running version again") << "99.0.0"
                                                   << "setup.run"
                                                   << "same" << 0 << true << true << "" << false;
        QTest::newRow("no signed version") << "99.0.0"
                                           << "setup.run"
                                           << "unversioned" << 0 << true << true << "" << false;
        // The container passes all checks and the launcher is called once, but its false result
        // must keep the upgrade from being reported.
        QTest::newRow("launcher fails") << "99.0.0"
                                        << "setup.run"
                                        << "good" << 0 << false << true << "setup.run" << false;
    }
    void upgrade()
    {
        QFETCH(QString, newest);
        QFETCH(QString, fileName);
        QFETCH(QString, content);
        QFETCH(int, getStatus);
        QFETCH(bool, launcherStarts);
        QFETCH(bool, downloads);
        QFETCH(QString, launchedName);
        QFETCH(bool, upgraded);

        TTestServer server;
        QVERIFY(server.Start());
        server.AddUser("acme", "ana", "secret");
        BuildRestClient(server);
        SignIn(server, "acme", "ana");
        // Stays empty for the "empty" kind, which matches no branch below. In the "same" branch
        // the temporary byte array lives until the end of the full expression, so the pointer from
        // constData() is valid throughout the call to Sign.
        QByteArray body;
        if (content == "good")
            body = FPublisher.Sign(Installer);
        else if (content == "stranger")
            body = FStranger.Sign(Installer);
        else if (content == "older")
            body = FPublisher.Sign(Installer, "0.0.1");
        else if (content == "same")
            body = FPublisher.Sign(Installer, TAppUtils::VersionNo().toLatin1().constData());
        else if (content == "unversioned")
            body = FPublisher.Sign(Installer, nullptr);
        else if (content == "tampered") {
            body = FPublisher.Sign(Installer);
            // Byte 7 of the installer is the 's' of "/bin/sh". Overwriting it changes the signed
            // content without changing its length.
            body[body.indexOf(Installer) + 7] = '!';
        }
        // Rows with a good body, no forced status and a plain name use the server's own route. The
        // others need a scripted answer for the GET; SetUpgrade is still called for them, so the
        // version query announces the newest version as usual.
        if (content == "good" && getStatus == 0 && !fileName.contains('/')) {
            server.SetUpgrade(newest, fileName, body); // the route serves the container
        } else {
            // The route's installer is replaced by the answer under test.
            server.SetUpgrade(newest, "setup.run", FPublisher.Sign(Installer));
            // With a forced status the body is a correctly signed installer, so the status alone
            // must stop the upgrade. For example, the 500 row would otherwise deliver something
            // that verifies.
            server.ScriptNext(
                "GET", "/upgrader",
                {.Status = getStatus ? getStatus : 200,
                 .Body = getStatus ? FPublisher.Sign(Installer) : body,
                 .Headers = {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"" + fileName.toUtf8() + "\""}}});
        }

        QTemporaryDir temp;
        // Only the path is chosen here and the folder is not created, so the upgrade has to make
        // it. Its parent is the temporary folder, which lets the later checks notice files written
        // beside it.
        const QString root = temp.filePath("upgrade");
        auto launcher = std::make_shared<TRecordingLauncher>();
        launcher->Result = launcherStarts;
        bool flag = true; // the check starts it false
        // The trusted certificate, the storage folder and the launcher are passed in, so the run
        // uses none of the program's own. The shared pointer keeps the launcher alive for the
        // checks that follow.
        TUpgraderClient::Execute(TAppUtils::AppName(), TAppUtils::VersionNo(), flag,
                                 {FPublisher.CertificatePem(), root, launcher});
        QCOMPARE(flag, upgraded);
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty()); // nothing leaks, not even a status

        const QList<TReceivedRequest> sent = server.Requests("", "/upgrader");
        // A mismatch ends the test here, so the indexed accesses below stay within the list:
        // sent[1] is read only when a download is expected.
        QCOMPARE(sent.size(), downloads ? 2 : 1);
        QCOMPARE(sent[0].Method, QStringLiteral("POST"));
        QCOMPARE(sent[0].QueryValue("version"), TAppUtils::VersionNo().toUtf8());
        QVERIFY(sent[0].Body.isEmpty());
        QCOMPARE(sent[0].Tenant, QStringLiteral("acme"));
        QCOMPARE(sent[0].UserName, QStringLiteral("ana"));
        QCOMPARE(sent[0].Header("User-Agent"), QByteArray("VorlanWin"));
        if (downloads) {
            QCOMPARE(sent[1].Method, QStringLiteral("GET"));
            QCOMPARE(sent[1].QueryValue("appname"), QByteArray("VorlanWin"));
            // The download must carry the same credentials as the query, so both requests belong
            // to one session.
            QCOMPARE(sent[1].Header("Authorization"), sent[0].Header("Authorization"));
            QCOMPARE(sent[1].Tenant, QStringLiteral("acme"));
        }

        QCOMPARE(launcher->Starts, launchedName.isEmpty() ? 0 : 1);
        // Nothing but the private folders is ever made below the temp folder, and nothing outside it.
        QCOMPARE(FilesBelow(temp.path()).filter(QRegularExpression("^(?!upgrade/)")), QStringList());
        // A download that was refused must not remain on disk. The launcher has no program path in
        // this case, so the checks below would have nothing to work on.
        if (launchedName.isEmpty()) {
            QCOMPARE(FilesBelow(root), QStringList());
            return;
        }
        const QFileInfo program(launcher->Program);
        QCOMPARE(program.fileName(), launchedName);
        // Dropping the last path section must give the root: in root/installer-abc/setup.run the
        // folder is root/installer-abc, and without its last section it is root. The file thus
        // lies exactly one folder deep, whatever path the server put in the name.
        QCOMPARE(program.absolutePath().section('/', 0, -2), QFileInfo(root).absoluteFilePath());
        QVERIFY(program.absolutePath().section('/', -1).startsWith("installer-"));
        QCOMPARE(launcher->Arguments, (QStringList{"/SP-", "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NOICONS"}));
        // The launched file holds the bare installer, not the signed container around it.
        QCOMPARE(launcher->Content, Installer);
        if (launcherStarts) {
            // Folder and file are open to the owner alone, and the file needs its execute bit to
            // be started. It stays on disk after a successful start, and the count of one shows
            // that no copy of the container lies next to it.
            QCOMPARE(ModeOf(program.absolutePath()), mode_t(0700));
            QCOMPARE(ModeOf(program.absoluteFilePath()), mode_t(0700));
            QCOMPARE(FilesBelow(root).size(), 1);
        } else {
            QCOMPARE(FilesBelow(root), QStringList()); // a failed start leaves nothing behind
        }
    }

    // The client must treat a refused connection like "no upgrade": the flag ends false, nothing
    // is started and no exception reaches the environment's handler.
    void serverDown()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Listening first lets the system pick a free port; after the close nobody answers there,
        // so a connection attempt fails.
        const quint16 port = closed.serverPort();
        closed.close();
        // Drops any client left by an earlier test before one is built for the closed port.
        TRestClientContainerSingleton::ReleaseInstance();
        auto config = TRestClientBuilder::NewConfig();
        config->SetProtocol(THttpProtocolEnum::Http)->SetServer(TTestServer::HostName())->SetPort(port);
        TRestClientBuilder::Build(config, &TRequestHandler::OnBeforeExecute, &TRequestHandler::OnAfterExecute);
        QTemporaryDir temp;
        auto launcher = std::make_shared<TRecordingLauncher>();
        bool flag = true;
        TUpgraderClient::Execute(TAppUtils::AppName(), TAppUtils::VersionNo(), flag,
                                 {FPublisher.CertificatePem(), temp.filePath("upgrade"), launcher});
        QVERIFY(!flag);
        QCOMPARE(launcher->Starts, 0);
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    void programLauncherStartsWithoutAShell()
    {
        // The program's own launcher runs the file itself with the arguments as they are.
        QTemporaryDir temp;
        const QString script = temp.filePath("installer");
        const QString marker = temp.filePath("ran");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes each argument followed by '|' to a file named after the script, so the boundaries
        // between arguments can be seen.
        file.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n");
        // Closing writes out the buffered text, so the script is complete before it is started.
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The second argument holds a space and a semicolon. A shell that interpreted it would
        // split it and run touch, which would create the marker file.
        const QStringList arguments{"/SP-", "a b;touch " + marker};
        QVERIFY(TUpgraderClient::DefaultLauncher()->Start(script, arguments));
        QVERIFY(WaitUntil([&] { return QFile::exists(script + ".args"); }, WaitMs));
        // The shell creates the output file before printf fills it, so existence alone is not
        // enough and the content is polled until complete. Both arguments must arrive whole:
        // "/SP-|a b;touch ", then the marker path, then "|".
        QVERIFY(WaitUntil(
            [&] {
                QFile args(script + ".args");
                return args.open(QIODevice::ReadOnly) && args.readAll() == "/SP-|a b;touch " + marker.toUtf8() + "|";
            },
            10000));
        // Checked only after the script's output is complete, when a split argument would have had
        // its chance to act.
        QVERIFY(!QFile::exists(marker));
        // A program that doesn't exist must be reported by a false result, which is what lets the
        // caller tell a failed start from a good one.
        QVERIFY(!TUpgraderClient::DefaultLauncher()->Start(temp.filePath("missing"), {}));
    }
};

VW_UI_TEST_MAIN(TUpgraderTest)

#include "tst_upgrader.moc"

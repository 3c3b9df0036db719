/*
 * Runs the program's start-up against configuration files in a temporary folder and checks how it
 * ends: true when it may go on, false when the user cancels or the program is to end, an exception
 * when the configuration cannot be used. Start() gets either no window or a fake one that closes
 * itself. The configuration file, the REST client and the request to terminate outlive a single
 * case, so cleanup() or the test itself resets them. Other tests cover the command-line switches,
 * the dependency folder, the constants and the class registry, which main() fills beforehand.
 */
#include "Base.Form.h"
#include "Frontend.Application.h"
#include "Frontend.CmdLine.h"
#include "Frontend.Config.h"
#include "Frontend.Consts.h"
#include "TestSupport.TestServer.h"
#include "VorlanWin.Registration.h"
#include "VorlanWin.Startup.h"
#include "VwResources.h"
#include "Zo.AppUtils.h"
#include "Zo.Dependencies.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Http.Request.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Model.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.RestClient.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A start-up window that closes by itself with the given result as soon as it is shown.
class TFakeStartupForm : public TBaseForm
{
public:
    // The arguments choose how the window ends: AAccept confirms it, otherwise it is closed like a
    // cancelled one; ATerminate also asks the program to end.
    explicit TFakeStartupForm(bool AAccept, bool ATerminate = false)
    {
        // A timer of 0 ms fires only once an event loop runs, so the window is not closed inside
        // its own constructor. With this as context, the call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, this, [this, AAccept, ATerminate] {
            // Asked before the window closes, so the request already stands when Start() gets the
            // result.
            if (ATerminate)
                TFrontendApplication::RequestTerminate();
            // Both branches of the operator must have the same type; close() returns a bool, hence
            // the cast to void.
            AAccept ? SetModalResult(mrOk) : (void)close();
        });
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfigHome;

    // A failed open marks the test as failed but returns from this helper only; the calling test
    // still runs on.
    void WriteConfig(const QByteArray& AContent)
    {
        QFile file(TAppUtils::ConfigFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AContent);
    }

private slots:
    void initTestCase()
    {
        // Both variables must be set before TAppUtils::Fill() works out the paths.
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        qputenv("XDG_CACHE_HOME", (FConfigHome.path() + QStringLiteral("/cache")).toUtf8());
        TAppUtils::Fill();
        // Guards the user's own files: the tests overwrite and delete the configuration file. If
        // this check fails, QtTest runs none of the tests.
        QVERIFY(TAppUtils::ConfigFile().startsWith(FConfigHome.path()));
        TDialogsProgress::SetLingerTime(0);
    }

    // Runs after each data row, so a row without a file finds none, and no row gets a client that
    // was set up from the configuration of the row before.
    void cleanup()
    {
        QFile::remove(TAppUtils::ConfigFile());
        TRestClientContainerSingleton::ReleaseInstance();
    }

    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("found");
        QTest::newRow("slash, capitals") << QStringList{"VorlanWin", "/NOUPGRADE"} << true;
        QTest::newRow("dash, small letters") << QStringList{"VorlanWin", "-noupgrade"} << true;
        // The switch may stand at any place after the program's name, and its case does not
        // matter.
        QTest::newRow("among others") << QStringList{"VorlanWin", "-upgraded", "/NoUpgrade"} << true;
        QTest::newRow("bare word") << QStringList{"VorlanWin", "noupgrade"} << false;
        QTest::newRow("double dash") << QStringList{"VorlanWin", "--noupgrade"} << false;
        // The whole argument has to match the name; beginning with it is not enough.
        QTest::newRow("with a value") << QStringList{"VorlanWin", "-noupgrade=1"} << false;
        // The first argument is passed over even when it looks exactly like the switch.
        QTest::newRow("program name is no switch") << QStringList{"/noupgrade"} << false;
        QTest::newRow("lone dash") << QStringList{"VorlanWin", "-"} << false;
    }
    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, found);
        QCOMPARE(FindCmdLineSwitch(QStringLiteral("noupgrade"), arguments), found);
    }

    void configuration_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<QString>("baseUrl");
        // With no file the defaults hold: https, port 443 and the server name built into the
        // program. The tenant is put before the server as a sub-domain.
        QTest::newRow("no file: the vendor's service over https")
            << QByteArray() << QStringLiteral("https://acme.%1:443").arg(QStringLiteral(VW_DEFAULT_REST_SERVER));
        // A key that is missing keeps its default, so naming a server does not give up https.
        QTest::newRow("server only keeps https")
            << QByteArray(R"({"RestServer":"h.example"})") << QStringLiteral("https://acme.h.example:443");
        // The default port depends on the protocol: 9010 for Http, 443 for Https.
        QTest::newRow("plain http on its default port")
            << QByteArray(R"({"RestProtocol":"Http","RestServer":"h.example"})")
            << QStringLiteral("http://acme.h.example:9010");
        QTest::newRow("every key") << QByteArray(R"({"RestProtocol":"Https","RestServer":"h.example","RestPort":8443})")
                                   << QStringLiteral("https://acme.h.example:8443");
        // The mark is three bytes before the JSON. It needs an ordinary literal of its own, since
        // a raw one would keep the escapes as text.
        QTest::newRow("byte-order mark of an editor")
            << QByteArray("\xEF\xBB\xBF"
                          R"({"RestProtocol":"Http","RestServer":"h.example","RestPort":8080})")
            << QStringLiteral("http://acme.h.example:8080");
    }
    void configuration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, baseUrl);
        if (!file.isEmpty())
            WriteConfig(file);
        // The empty function stands for "no start-up window": Start() then asks nobody and returns
        // true.
        QVERIFY(TVorlanWinStartup::New({}, TSkinPaletteEnum::Yale)->Start());
        auto config = TRestClient::GetRestClientConfig();
        // The file does not hold the tenant, so the test sets it here; with "h.example" the host
        // becomes "acme.h.example".
        config->SetSubDomain(QStringLiteral("acme"));
        QCOMPARE(config->GetBaseUrl(), baseUrl);
        QCOMPARE(QFile::exists(TAppUtils::ConfigFile()), !file.isEmpty()); // defaults are never written
    }

    void badConfigurationEndsStartUp_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // Blanks alone count as no address at all.
        QTest::newRow("blank server") << QByteArray(R"({"RestProtocol":"Https","RestServer":"  ","RestPort":443})")
                                      << QStringLiteral("Rest client error: no server address specified.");
        // A negative port is reported as missing, while one that is too large is reported as
        // invalid with its number.
        QTest::newRow("negative port") << QByteArray(R"({"RestServer":"h.example","RestPort":-1})")
                                       << QStringLiteral("Rest client error: no port specified.");
        QTest::newRow("path in the server") << QByteArray(R"({"RestServer":"evil.example/x?a="})")
                                            << QStringLiteral("Rest client error: invalid server address");
        QTest::newRow("port above 65535") << QByteArray(R"({"RestServer":"h.example","RestPort":70000})")
                                          << QStringLiteral("Rest client error: invalid port 70000");
        QTest::newRow("not json") << QByteArray("{")
                                  << QStringLiteral("Error deserializing object \"TFrontendConfig\": ");
        // A number in quotes is not converted; the type has to be right.
        QTest::newRow("wrong member type") << QByteArray(R"({"RestPort":"443"})")
                                           << QStringLiteral("Error deserializing object \"TFrontendConfig\": ");
    }
    // The rows end in different exception types, so the common base is caught. Only the start of
    // the message is compared, because the JSON rows leave open what follows.
    void badConfigurationEndsStartUp()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        WriteConfig(file);
        try {
            TVorlanWinStartup::New({}, TSkinPaletteEnum::Yale)->Start();
            QFAIL("start-up went on");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
        }
    }

    // A configuration path that is no regular file ends start-up at once with a clear message; a FIFO
    // must not block it waiting for a writer.
    void configurationPathThatIsNotAFile_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("folder") << false;
        QTest::newRow("FIFO") << true;
    }
    void configurationPathThatIsNotAFile()
    {
        QFETCH(bool, fifo);
        const QString path = TAppUtils::ConfigFile();
        // Mode 0600 lets the owner read the FIFO, so a refusal cannot be put down to missing
        // rights.
        if (fifo)
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        // cleanup() deletes with QFile::remove, which does not remove a folder, and one left
        // behind would stand in the way of the next configuration file. The guard also runs when a
        // failed check returns early.
        const auto removePath = qScopeGuard([&] { fifo ? QFile::remove(path) : QDir().rmdir(path); });
        try {
            TVorlanWinStartup::New({}, TSkinPaletteEnum::Yale)->Start();
            QFAIL("start-up went on");
        } catch (const EJsonExceptionInvalidDeserialization& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Error deserializing object \"TFrontendConfig\": ")),
                     qPrintable(e.Message()));
            // The message must name the reason as well, which tells this case from a file with bad
            // JSON.
            QVERIFY2(e.Message().contains(QStringLiteral("not a regular file")), qPrintable(e.Message()));
        }
    }

    void theStartupWindowDecides_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("terminate");
        QTest::addColumn<bool>("started");
        QTest::newRow("confirmed: the upgrade check follows") << true << false << true;
        QTest::newRow("cancelled") << false << false << false;
        // A request to end the program outweighs the confirmation: Start() returns false and no
        // upgrade check is sent.
        QTest::newRow("confirmed, but the program is to end") << true << true << false;
    }
    void theStartupWindowDecides()
    {
        QFETCH(bool, accept);
        QFETCH(bool, terminate);
        QFETCH(bool, started);
        // The request belongs to the whole program. It is reset here as well as at the end,
        // because a failed check returns before the last line.
        TFrontendApplication::ResetTerminateRequest();
        TTestServer server;
        QVERIFY(server.Start());
        // The port is known only once the server has started, so the file is written after that.
        WriteConfig(QStringLiteral(R"({"RestProtocol":"Http","RestServer":"localhost","RestPort":%1})")
                        .arg(server.Port())
                        .toUtf8());
        bool shown = false;
        // Start() calls the function to make the window; the flag set in it proves that the window
        // was really asked for.
        const auto startup = TVorlanWinStartup::New(
            [&] {
                shown = true;
                return std::make_unique<TFakeStartupForm>(accept, terminate);
            },
            TSkinPaletteEnum::Yale);
        QCOMPARE(startup->Start(), started);
        QVERIFY(shown);
        // Holds for the cancelled rows too: the client is set up whatever the window's answer.
        QCOMPARE(TRestClient::New().GetHeader(QStringLiteral("User-Agent")), QStringLiteral("VorlanWin"));
        // Start-up itself asks the server nothing but, after a confirmed login, whether a newer version
        // exists; without a token the answer is no, and start-up goes on.
        const QList<TReceivedRequest> sent = server.Requests();
        QCOMPARE(sent.size(), started ? 1 : 0);
        if (started) {
            QCOMPARE(sent.first().Method, QStringLiteral("POST"));
            QCOMPARE(sent.first().Path, QStringLiteral("/upgrader"));
            QCOMPARE(sent.first().QueryValue("version"), TAppUtils::VersionNo().toUtf8());
        }
        TFrontendApplication::ResetTerminateRequest();
    }

    void noDependencyListLeavesEverythingAlone()
    {
        QTemporaryDir target;
        // Only a path inside the temporary folder; nothing has created it, so if it exists
        // afterwards, the container made it.
        const QString folder = target.filePath(QStringLiteral("deps"));
        TDependenciesContainer container(folder);
        QVERIFY(!QDir(folder).exists());
        // The default folder must stay untouched too, even though the container was given another
        // one.
        QVERIFY(!QDir(TDependenciesContainer::DefaultTargetDir()).exists());
    }

    void everyRegisteredClassTravelsUnderItsOwnName()
    {
        const auto entries = TClassRegistry::Entries();
        // Without a lower bound an empty registry would pass, as the loop would have nothing to
        // check.
        QVERIFY(entries.size() > 40);
        for (const auto* entry : entries) {
            const auto object = entry->Factory();
            // A class that lacks Q_OBJECT would answer with its parent's meta-object and be caught
            // here.
            QCOMPARE(object->metaObject(), entry->MetaObject);
            QCOMPARE(object->ClassName(), entry->Name);
            // A colon would come from a class inside a namespace, whose meta-object name reads
            // like "Space::TName".
            QVERIFY2(entry->Name.startsWith(QLatin1Char('T')) && !entry->Name.contains(QLatin1Char(':')),
                     qPrintable(entry->Name));
        }
    }

    void titleAndConstants()
    {
        QCOMPARE(TFrontendConsts::AppTitle(), QStringLiteral("Vorlan Win"));
        const TDialogsConfig dialogs = TFrontendConsts::ConfigDialogs();
        QCOMPARE(dialogs.DefaultTitle, QStringLiteral("Vorlan Win"));
        QCOMPARE(dialogs.ErrorIcon16ResourceName, QStringLiteral("IM_DLG_ERROR_16"));
        QCOMPARE(dialogs.WaitBackgroundResourceName, QStringLiteral("IM_DLG_WAIT_32"));
        // The resource name is built from the skin's name in capitals and the size: Dark and 88
        // give IM_CIRCLE_MASK_DARK_88.
        QCOMPARE(TFrontendConsts::CircleImageMaskResName(TSkinNameEnum::Dark, 88),
                 QStringLiteral("IM_CIRCLE_MASK_DARK_88"));
        QCOMPARE(TFrontendConsts::CircleImageMaskResName(TSkinNameEnum::White, 40),
                 QStringLiteral("IM_CIRCLE_MASK_WHITE_40"));
        QCOMPARE(TFrontendConsts::DefaultUserAgent(), QStringLiteral("VorlanWin"));
        QCOMPARE(TFrontendConsts::GetVersionInfo(), QStringLiteral("Versão: %1").arg(TAppUtils::VersionNo()));
        QVERIFY(!TFrontendConsts::DefaultReleaseRestServerAddress().isEmpty());
    }
};

// The classes are registered here and not in initTestCase(), so the registry test depends on it. A
// full QApplication is needed because the fake start-up window is a widget.
int main(int argc, char* argv[])
{
    THttpRequest::GlobalInit();
    VwInitResources();
    RegisterVorlanWinClasses();
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"

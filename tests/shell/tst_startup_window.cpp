/*
 * Qt Test cases that drive the start-up window, with its login and password-recovery cards, and
 * the server-connection dialog, and check what they show, send and store. Before each test, or
 * each row of its data table, a new test server is started and seeded, the REST client is pointed
 * at it and the stored credentials and configuration files are deleted; afterwards global data,
 * skin and server are reset. A typical test writes a file if it needs one, opens a window, fills
 * its editors, triggers an action, waits on a condition and then compares the server's request
 * log, the files on disk, the recorded dialogs and the handled exceptions. Expected texts are the
 * Portuguese user messages, so rewording one in the program breaks a test here.
 */
#include "Base.EditErrorMark.h"
#include "Base.LinkLabel.h"
#include "Base.LoginFrame.h"
#include "Base.RecoverFrame.h"
#include "Base.ServerConfig.DialogForm.h"
#include "Business.GlobalData.h"
#include "Business.System.StartupForm.h"
#include "Frontend.Application.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "VorlanWin.Registration.h"
#include "Zo.AppUtils.h"
#include "Zo.Skin.h"
#include "shell_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// Generous: the condition ends the wait, the deadline only stops a hung test.
constexpr int WaitMs = 30000;

// A missing file and an empty file both give an empty array. Tests for which the difference
// matters also ask QFile::exists.
QByteArray ReadFile(const QString& AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFAIL returns from the function it stands in, which is why this helper returns void: it records
// the failure, but the calling test goes on. The QFile destructor closes the file, so the content
// is on disk before the caller opens a window that reads it.
void WriteFile(const QString& AFileName, const QByteArray& AContent)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QFAIL("cannot write the file");
    file.write(AContent);
}

// Turns the request log into lines such as "POST /auth/login", so that one QCOMPARE of two lists
// catches a missing, an extra and a misplaced request at once.
QStringList Paths(const QList<TReceivedRequest>& ARequests)
{
    QStringList result;
    for (const TReceivedRequest& request : ARequests)
        result.append(request.Method + QLatin1Char(' ') + request.Path);
    return result;
}

// The requests that follow a successful login, in the order they must arrive. The same list is
// expected when one of them fails: failingRefreshStillCloses answers the second with a 500 and
// still wants the other three.
const QStringList ChainRequests = {"GET /users/me/profile", "GET /dtos/tenterprisedto/first",
                                   "GET /dtos/thourcosttabledto", "GET /employees/me"};

} // namespace

// The slots init() and cleanup() hide those of the base class, so each calls the base version
// itself. The config directory lives as long as the test object and is shared by the tests,
// whereas the server is replaced for each one.
class TStartupWindowTest : public TWindowTestBase
{
    Q_OBJECT

    QTemporaryDir FConfigHome;
    // Set only between init() and cleanup(); Server() dereferences it without a check, so it may
    // be used in test bodies but not in the _data functions, which Qt Test runs before init().
    std::unique_ptr<TTestServer> FServer;

    TTestServer& Server() { return *FServer; }

    // A start-up window shown as start-up shows it; AConfigure runs between construction and the show.
    TSystemStartupForm* OpenStartup(const std::function<void(TSystemStartupForm*)>& AConfigure = {})
    {
        auto* form = TBaseForm::Create<TSystemStartupForm>();
        TrackWindow(form);
        // A default-constructed std::function tests false, so callers without special set-up pass
        // nothing. Settings that steer the loading of the remembered login have to be made here,
        // because after the show the deferred part has already used them.
        if (AConfigure)
            AConfigure(form);
        form->show();
        (void)QTest::qWaitForWindowExposed(form);
        QCoreApplication::processEvents(); // the show's deferred part: the remembered login
        return form;
    }

    // Opens the dialog on its own, without a start-up window behind it. The route through the gear
    // button is covered by configDialogBelongsToTheStartupWindow.
    TBaseServerConfigDialogForm* OpenConfigDialog() { return OpenWindow<TBaseServerConfigDialogForm>(); }

    // Empty when no exception was handled. Tests use it both as the condition and as the message
    // of QVERIFY2, so a failure prints the exceptions themselves.
    static QString HandledText() { return TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')); }

private slots:
    void initTestCase()
    {
        // Has to come before anything that works out a path: on Linux the user's config directory
        // is taken from this variable. With the order reversed, a path could still point to the
        // real config directory, and init() deletes the credentials and configuration files.
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
    }

    // Qt Test calls this before each test function and, for tests with a data table, before each
    // row. A failed QVERIFY in here makes Qt skip the test body, so no test runs against a server
    // that did not start.
    void init()
    {
        TWindowTestBase::init();
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->AddUser("acme", "ana", "secret", "ana@acme.example", QJsonObject{{"FirstName", "Ana"}});
        // The values seeded from here on are the ones loginRunsTheChainAndCloses looks for in the
        // global data after a login: the enterprise name, 42.0 per hour for job type 3 and the
        // employee's ManagesCosts flag. Change them in both places.
        FServer->Seed("acme", "TEnterpriseDto", QJsonObject{{"Name", "Acme Ltda"}});
        FServer->Seed("acme", "THourCostTableDto",
                      QJsonObject{{"Id", 1},
                                  {"Name", "Padrão"},
                                  {"Current", true},
                                  {"Items", QJsonArray{QJsonObject{
                                                {"HourCostTableId", 1}, {"JobTypeId", 3}, {"CostPerHour", 42.0}}}}});
        FServer->Seed("acme", "TEmployeeDto",
                      QJsonObject{{"Username", "ana"}, {"FirstName", "Ana"}, {"ManagesCosts", true}});
        // Repeated for each test because the server object is a new one each time; it needs the
        // server already running.
        BuildRestClient(*FServer);
        // Files left by the previous test would change the next one: remembered credentials fill
        // the editors or even log in, and a configuration file replaces the dialog's defaults.
        QFile::remove(TAppUtils::CredentialsFile());
        QFile::remove(TAppUtils::ConfigFile());
        // The request to terminate is state of the whole process. Saving or resetting the
        // configuration sets it, so without this the later checks that nobody asked to terminate
        // would depend on the order of the tests.
        TFrontendApplication::ResetTerminateRequest();
    }

    // The server goes last, so it is still there while the base class cleans up and the global
    // data is cleared. The skin is set back because screenshots() ends with the dark one.
    void cleanup()
    {
        TWindowTestBase::cleanup();
        ClearGlobalData();
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        FServer.reset();
    }

    // What the window shows and does with the remembered login.
    void rememberedLogin_data()
    {
        QTest::addColumn<QByteArray>("file"); // "-": none
        QTest::addColumn<bool>("loadCredentials");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("rememberMe");
        QTest::addColumn<QString>("focused"); // "": not checked (the focus is not moved)
        QTest::addColumn<int>("logins");
        QTest::addColumn<bool>("fileKept");
        // Byte for byte what a successful login writes, with the password emptied. The same text
        // is compared in rememberedLogin and loginRunsTheChainAndCloses, so a new field or another
        // key order must be carried over to those as well.
        const QByteArray written = R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})";
        // "-" stands for no file because an empty array would be a legitimate, though damaged,
        // file content.
        QTest::newRow("first start, no file") << QByteArray("-") << true << ""
                                              << "" << false << "" << 0 << false;
        QTest::newRow("as the program writes it") << written << true << "acme"
                                                  << "ana" << true << "edPassword" << 0 << true;
        // With the box off the tenant and login are still filled in, but the focus goes to the
        // tenant editor instead of the password.
        QTest::newRow("box off in the file")
            << QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RememberMe":false})") << true << "acme"
            << "ana" << false << "edTenantId" << 0 << true;
        QTest::newRow("tenant only") << QByteArray(R"({"TenantId":"acme","RememberMe":true})") << true << "acme"
                                     << "" << true << "" << 0 << true;
        // The blanks around the tenant must be trimmed before sending: the body is checked for
        // "acme". Both editors are expected empty because a successful login clears them, while
        // the box stays checked.
        QTest::newRow("with a password: logs in by itself")
            << QByteArray(R"({"TenantId":" acme ","EmailOrUsername":"ana","RawPassword":"c2VjcmV0","RememberMe":true})")
            << true << ""
            << "" << true << "" << 1 << true;
        // The tenant check also applies to values read from the file: no login is sent, the
        // editors keep what was loaded and the file stays. RememberMe is absent from this file,
        // which counts as unchecked.
        QTest::newRow("password but a tenant that is no host label")
            << QByteArray(R"({"TenantId":"evil.example/","EmailOrUsername":"ana","RawPassword":"c2VjcmV0"})") << true
            << "evil.example/"
            << "ana" << false << "" << 0 << true;
        // A file that cannot be parsed is deleted and the window opens as on a first start. The
        // test also wants no handled exception, so this happens silently.
        QTest::newRow("damaged file") << QByteArray(R"({"TenantId":)") << true << ""
                                      << "" << false << "" << 0 << false;
        // With loading switched off, the tenant is still taken from the file, which is then
        // deleted, and the focus goes to the login editor. The login column is not used for this
        // row; the test checks that text typed beforehand survives.
        QTest::newRow("after logout: the tenant only") << written << false << "acme"
                                                       << "" << true << "edEmailOrUsername" << 0 << false;
    }
    void rememberedLogin()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loadCredentials);
        QFETCH(QString, tenant);
        QFETCH(QString, login);
        QFETCH(bool, rememberMe);
        QFETCH(QString, focused);
        QFETCH(int, logins);
        QFETCH(bool, fileKept);
        if (file != "-")
            WriteFile(TAppUtils::CredentialsFile(), file);
        TSystemStartupForm* form = OpenStartup([&](TSystemStartupForm* AForm) {
            AForm->SetLoadCredentials(loadCredentials);
            if (!loadCredentials)
                AForm->LoginFrame()->edEmailOrUsername()->setText("typed before");
        });
        TBaseLoginFrame* frame = form->LoginFrame();
        // Only the row that logs in by itself has something to wait for. For the others the
        // loading has finished inside OpenStartup, so the checks can follow at once.
        if (logins > 0)
            QVERIFY(WaitUntil([&] { return form->ModalResult() == mrOk; }, WaitMs));
        QCOMPARE(frame->edTenantId()->text(), tenant);
        if (loadCredentials)
            QCOMPARE(frame->edEmailOrUsername()->text(), login);
        else
            QCOMPARE(frame->edEmailOrUsername()->text(), QStringLiteral("typed before")); // left as it is
        // A password read from the file is used once and then gone from the screen, unless the tenant stopped it.
        const bool stopped = qstrcmp(QTest::currentDataTag(), "password but a tenant that is no host label") == 0;
        // The stopped row shows that the file holds the password encoded: "c2VjcmV0" in the file
        // appears as "secret" in the editor. The request, checked further down, carries the
        // encoded form.
        QCOMPARE(frame->edPassword()->text(), stopped ? QStringLiteral("secret") : QString());
        QCOMPARE(frame->cbRememberMe()->isChecked(), rememberMe);
        if (!focused.isEmpty())
            QCOMPARE(form->focusWidget() ? form->focusWidget()->objectName() : QString(), focused);
        // Compared in the rows with 0 logins too, where it proves that filling the editors alone
        // sends nothing.
        QCOMPARE(Server().Requests("POST", "/auth/login").size(), logins);
        QCOMPARE(QFile::exists(TAppUtils::CredentialsFile()), fileKept);
        if (logins > 0) {
            const QJsonObject body = Server().Requests("POST", "/auth/login").first().JsonBody();
            QCOMPARE(body.value("TenantId").toString(), QStringLiteral("acme"));
            QCOMPARE(body.value("RawPassword").toString(), QStringLiteral("c2VjcmV0"));
            // Written again on success, now without the password.
            QCOMPARE(ReadFile(TAppUtils::CredentialsFile()),
                     QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})"));
        }
        if (stopped)
            QVERIFY(!TEditErrorMark::Error(frame->edTenantId()).isEmpty());
        QVERIFY2(HandledText().isEmpty(), qPrintable(HandledText()));
    }

    void tenant_data()
    {
        // The accepted rows and the rejected ones meet at the length limit: 63 characters, the
        // longest label DNS allows, pass and 64 do not. The tenant becomes part of the host name,
        // hence also the rows with "/", "#" and "@", which would change the meaning of a URL.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "": nothing is sent
        QTest::newRow("plain") << "acme"
                               << "acme";
        QTest::newRow("surrounding blanks") << "  acme "
                                            << "acme";
        // Case is kept in the JSON body, "Acme", but the tenant the server sees on the request is
        // compared in lower case, "acme".
        QTest::newRow("capitals") << "Acme"
                                  << "Acme";
        QTest::newRow("63 characters") << QString(63, 'a') << QString(63, 'a');
        QTest::newRow("blank inside") << "ac me"
                                      << "";
        QTest::newRow("another host and a path") << "evil.com/"
                                                 << "";
        QTest::newRow("fragment") << "a#b"
                                  << "";
        QTest::newRow("user part") << "x@evil.com"
                                   << "";
        QTest::newRow("leading dash") << "-acme"
                                      << "";
        QTest::newRow("64 characters") << QString(64, 'a') << "";
    }
    void tenant()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        TSystemStartupForm* form = OpenStartup();
        TBaseLoginFrame* frame = form->LoginFrame();
        // QLineEdit cuts text set beyond its maximum length. With a limit of 63, for example, the
        // 64-character row would shrink to a valid tenant and the check under test would not be
        // reached.
        frame->edTenantId()->setMaxLength(100);
        frame->edTenantId()->setText(typed);
        frame->edEmailOrUsername()->setText("ana");
        // A wrong password on purpose: the login is sent but fails, so the chain does not start,
        // the login stays the last request and the editors are not cleared.
        frame->edPassword()->setText("wrong");
        frame->acLogin()->trigger();
        if (sent.isEmpty()) {
            // Gives queued work a chance to run, so that a request sent late would still be
            // noticed by the check for an empty log.
            QCoreApplication::processEvents();
            QCOMPARE(TEditErrorMark::Error(frame->edTenantId()),
                     QStringLiteral("Identificação da empresa inválida: use apenas letras, números e hífen."));
            QVERIFY(!frame->IsActive());
            QVERIFY(Server().Requests().isEmpty());
            return;
        }
        // Both conditions are needed: an inactive frame alone would also describe a login that was
        // not started, and a logged request alone may still be waiting for its answer.
        QVERIFY(WaitUntil([&] { return !frame->IsActive() && !Server().Requests().isEmpty(); }, WaitMs));
        const TReceivedRequest request = Server().LastRequest();
        QCOMPARE(request.Path, QStringLiteral("/auth/login"));
        QCOMPARE(request.Tenant, sent.toLower());
        QCOMPARE(request.JsonBody().value("TenantId").toString(), sent);
        QCOMPARE(TEditErrorMark::Error(frame->edTenantId()), QString());
    }

    void allBlankMarksEveryEditor()
    {
        TSystemStartupForm* form = OpenStartup();
        TBaseLoginFrame* frame = form->LoginFrame();
        // Three blanks count as no password. Tenant and login are empty already, since init()
        // removed the credentials file, so one login attempt must mark all three editors rather
        // than stop at the first.
        frame->edPassword()->setText("   ");
        frame->acLogin()->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(TEditErrorMark::Error(frame->edTenantId()),
                 QStringLiteral("Necessário informar a identificação da empresa."));
        QCOMPARE(TEditErrorMark::Error(frame->edEmailOrUsername()),
                 QStringLiteral("Necessário informar um email ou nome de usuário."));
        QCOMPARE(TEditErrorMark::Error(frame->edPassword()),
                 QStringLiteral("Necessário informar a senha de acesso ao sistema."));
        QVERIFY(Server().Requests().isEmpty());
        // A mark goes as soon as the user starts correcting its editor, even before the text is valid; the
        // others stay until their own editors are touched.
        frame->edTenantId()->setFocus();
        // "-" alone is not a valid tenant, so the mark vanishing here shows that it is the edit
        // that removes it and not a successful check.
        QTest::keyClicks(frame->edTenantId(), "-");
        QCOMPARE(TEditErrorMark::Error(frame->edTenantId()), QString());
        QVERIFY(!TEditErrorMark::Error(frame->edEmailOrUsername()).isEmpty());
        frame->edPassword()->setFocus();
        // Leaves two of the three blanks: the password is still blank, yet its mark must go.
        QTest::keyClick(frame->edPassword(), Qt::Key_Backspace);
        QCOMPARE(TEditErrorMark::Error(frame->edPassword()), QString());
        QVERIFY(!TEditErrorMark::Error(frame->edEmailOrUsername()).isEmpty());
        // The next login checks again.
        QTest::mouseClick(frame->btLogin(), Qt::LeftButton);
        // The message differs from the first one because the editor now holds "-" rather than
        // nothing, which proves that the text was checked anew.
        QCOMPARE(TEditErrorMark::Error(frame->edTenantId()),
                 QStringLiteral("Identificação da empresa inválida: use apenas letras, números e hífen."));
        QVERIFY(Server().Requests().isEmpty());
    }

    // A remembered tenant is selected when its editor gets the focus, by a click or by Tab, so that what
    // the user types replaces it.
    void rememberedTenantIsReplacedByTyping_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("click") << true;
        QTest::newRow("tab") << false;
    }
    void rememberedTenantIsReplacedByTyping()
    {
        QFETCH(bool, byClick);
        WriteFile(TAppUtils::CredentialsFile(),
                  R"({"TenantId":"demo","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})");
        TSystemStartupForm* form = OpenStartup();
        TBaseLoginFrame* frame = form->LoginFrame();
        QCOMPARE(frame->edTenantId()->text(), "demo");
        // The starting point both ways rely on: with a remembered login the focus is in the
        // password editor, so the tenant editor has yet to receive it.
        QCOMPARE(form->focusWidget(), frame->edPassword());
        if (byClick) {
            // The click lands near the right edge, past the short text. An ordinary click there
            // would put the cursor at the end and typing would give "demoacme"; only a selection
            // made on focus gives "acme".
            QTest::mouseClick(frame->edTenantId(), Qt::LeftButton, {}, QPoint(frame->edTenantId()->width() - 8, 8));
            QCoreApplication::processEvents();
        } else {
            // Two steps back, from the password over the login to the tenant. The second key goes
            // to whichever widget holds the focus by then.
            QTest::keyClick(frame->edPassword(), Qt::Key_Backtab);
            QTest::keyClick(form->focusWidget(), Qt::Key_Backtab);
        }
        QCOMPARE(form->focusWidget(), frame->edTenantId());
        QTest::keyClicks(frame->edTenantId(), "acme");
        QCOMPARE(frame->edTenantId()->text(), "acme");
        // A second click inside the focused editor places the cursor as usual.
        QTest::mouseClick(frame->edTenantId(), Qt::LeftButton, {}, QPoint(frame->edTenantId()->width() - 8, 8));
        QCoreApplication::processEvents();
        // The click hit the same spot as before, but now the editor already had the focus. If it
        // selected the text again, the result would be "x" instead of "acmex".
        QTest::keyClicks(frame->edTenantId(), "x");
        QCOMPARE(frame->edTenantId()->text(), "acmex");
    }

    void loginRunsTheChainAndCloses_data()
    {
        QTest::addColumn<bool>("rememberMe");
        QTest::newRow("box checked") << true;
        QTest::newRow("box unchecked") << false;
    }
    void loginRunsTheChainAndCloses()
    {
        QFETCH(bool, rememberMe);
        // A file from another login is put in place so that both rows have something to change:
        // with the box checked it must be overwritten, and with the box unchecked it must be
        // deleted, not merely left unwritten.
        WriteFile(TAppUtils::CredentialsFile(), R"({"TenantId":"old","EmailOrUsername":"old","RememberMe":true})");
        TSystemStartupForm* form = OpenStartup();
        TBaseLoginFrame* frame = form->LoginFrame();
        frame->edTenantId()->setText("acme");
        frame->edEmailOrUsername()->setText("ana");
        frame->edPassword()->setText("secret");
        frame->cbRememberMe()->setChecked(rememberMe);
        frame->acLogin()->trigger();
        QVERIFY(WaitUntil([&] { return form->ModalResult() == mrOk; }, WaitMs));

        QCOMPARE(Paths(Server().Requests()), QStringList{"POST /auth/login"} + ChainRequests);
        // Skips the login itself, which is sent before there is a token to identify the user.
        for (const TReceivedRequest& request : Server().Requests().mid(1))
            QCOMPARE(request.UserName, QStringLiteral("ana")); // the token of the login
        QCOMPARE(TRestClient::GetRestClientConfig()->GetSubDomain(), QStringLiteral("acme"));
        QCOMPARE(ReadFile(TAppUtils::CredentialsFile()),
                 rememberMe
                     ? QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})")
                     : QByteArray());
        // Needed beside the comparison of the content, because ReadFile gives the same empty array
        // for an emptied file as for a deleted one.
        QCOMPARE(QFile::exists(TAppUtils::CredentialsFile()), rememberMe);
        QVERIFY(frame->edTenantId()->text().isEmpty() && frame->edEmailOrUsername()->text().isEmpty()
                && frame->edPassword()->text().isEmpty());
        QCOMPARE(UserProfileGlobalData().Data()->FFirstName, QStringLiteral("Ana"));
        QCOMPARE(EnterpriseGlobalData().Data()->FName, QStringLiteral("Acme Ltda"));
        // 3 is the JobTypeId of the only item seeded in init(), and 42.0 is its CostPerHour.
        QCOMPARE(HourCostTableGlobalData().GetCostPerHour(0, 3), 42.0);
        QVERIFY(EmployeeGlobalData().Data()->FManagesCosts);
        // The lock that covers the chain must be released on success as well, not only when
        // something fails.
        QVERIFY(!form->IsLoginLocked());
        QVERIFY(HandledText().isEmpty());
    }

    void failedLoginKeepsEverything()
    {
        const QByteArray remembered =
            R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})";
        WriteFile(TAppUtils::CredentialsFile(), remembered);
        TSystemStartupForm* form = OpenStartup();
        TBaseLoginFrame* frame = form->LoginFrame();
        // Moves the focus away from the password editor, so that finding it there after the
        // failure shows that the window put it back.
        frame->edTenantId()->setFocus();
        frame->edPassword()->setText("wrong");
        // An unchecked box deletes the file only after a successful login. The file is compared
        // with its old content below, so a failed attempt must not touch it.
        frame->cbRememberMe()->setChecked(false);
        frame->acLogin()->trigger();
        // The frame must be active as soon as the trigger returns, before any event is processed;
        // this blocks a second login while the first is under way.
        QVERIFY(frame->IsActive());
        QVERIFY(!frame->edPassword()->isEnabled() && !frame->btLogin()->isVisibleTo(frame));
        QVERIFY(WaitUntil([&] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }, WaitMs));
        // Checked without a further wait: by the time the exception has been handled, the frame
        // has to be usable again.
        QVERIFY(!frame->IsActive());
        QVERIFY(frame->edPassword()->isEnabled() && frame->btLogin()->isVisibleTo(frame));
        QCOMPARE(frame->edTenantId()->text(), QStringLiteral("acme"));
        QCOMPARE(frame->edEmailOrUsername()->text(), QStringLiteral("ana"));
        QCOMPARE(frame->edPassword()->text(), QStringLiteral("wrong"));
        QCOMPARE(form->focusWidget(), frame->edPassword());
        QCOMPARE(ReadFile(TAppUtils::CredentialsFile()), remembered);
        // A new client must carry no authorization after a rejected login; a leftover header would
        // go out with the next requests.
        QVERIFY(TRestClient::New().GetHeader("Authorization").isEmpty());
        QCOMPARE(Paths(Server().Requests()), QStringList{"POST /auth/login"});
        QCOMPARE(form->ModalResult(), int(mrNone));
        QVERIFY2(HandledText().startsWith("ERestClientRequestException: "), qPrintable(HandledText()));
    }

    void failingRefreshStillCloses()
    {
        // Held from an earlier session: a failed refresh must not leave it in force.
        TEnterpriseDto previous;
        previous.FName = "Empresa anterior";
        EnterpriseGlobalData().SetData(&previous);
        // Fails the second request of the chain. The scripted 500 replaces the seeded enterprise
        // record, so the login itself still succeeds.
        Server().ScriptNext("GET", "/dtos/tenterprisedto/first", TScriptedAnswer::Error(500));
        TSystemStartupForm* form = OpenStartup();
        TBaseLoginFrame* frame = form->LoginFrame();
        // Mid-chain (the hour-cost tables have just arrived) the window is tried as a user would.
        struct TMidChain : IHourCostTableGlobalDataListener
        {
            TSystemStartupForm* Form = nullptr;
            QStringList Seen;
            void DataChanged(const THourCostTableList* AData) override
            {
                if (!AData)
                    return;
                // The states are collected as strings and compared after the wait, since the
                // callback runs inside the chain. bool prints as 1 or 0, and the exact list of six
                // entries also proves that data arrived just once.
                Seen << QStringLiteral("locked=%1").arg(Form->IsLoginLocked())
                     << QStringLiteral("cards=%1").arg(Form->CardPanel()->isEnabled())
                     << QStringLiteral("tenant=%1").arg(Form->LoginFrame()->edTenantId()->isEnabled())
                     << QStringLiteral("close=%1").arg(Form->btClose()->isEnabled())
                     << QStringLiteral("config=%1").arg(Form->btConfig()->isEnabled());
                // The user's attempt to close. Further down "visible=1" is expected, so the window
                // must refuse it while the login is locked.
                Form->close();
                Seen << QStringLiteral("visible=%1").arg(Form->isVisible());
            }
        } midChain;
        midChain.Form = form;
        HourCostTableGlobalData().AddListener(&midChain);
        frame->edTenantId()->setText("acme");
        frame->edEmailOrUsername()->setText("ana");
        frame->edPassword()->setText("secret");
        frame->acLogin()->trigger();

        QVERIFY(WaitUntil([&] { return form->ModalResult() == mrOk; }, WaitMs));
        // The listener is a local variable, so it has to leave the list before the test returns;
        // cleanup() clears the same global data afterwards.
        HourCostTableGlobalData().RemoveListener(&midChain);
        // Closing was refused while the chain ran.
        QCOMPARE(midChain.Seen, (QStringList{"locked=1", "cards=0", "tenant=0", "close=0", "config=0", "visible=1"}));
        QCOMPARE(Paths(Server().Requests()), QStringList{"POST /auth/login"} + ChainRequests);
        // The old enterprise data must be gone, not kept as a fallback: otherwise the new user
        // would work with the name held from the earlier session. The two later refreshes are
        // unaffected by the failure.
        QVERIFY(!EnterpriseGlobalData().HasData());
        QVERIFY(HourCostTableGlobalData().HasData());
        QVERIFY(EmployeeGlobalData().HasData());
        // One exception for the failed refresh. The refused close must not add another.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        QVERIFY(form->CardPanel()->isEnabled() && form->btClose()->isEnabled());
    }

    void closingGivesCancel()
    {
        TSystemStartupForm* form = OpenStartup();
        int result = mrNone;
        // ShowModal blocks in its own event loop, so the click has to be queued beforehand; the
        // timer fires once that loop runs. Passing the form as context drops the call if the form
        // is destroyed first.
        QTimer::singleShot(0, form, [form] { form->btClose()->click(); });
        result = form->ShowModal();
        QCOMPARE(result, int(mrCancel));
        QVERIFY(Server().Requests().isEmpty());
    }

    void recoveryThrottle()
    {
        TSystemStartupForm* form = OpenStartup();
        qint64 now = 5000;
        TBaseRecoverFrame* frame = form->RecoverFrame();
        // Replaces the clock by a local counter in milliseconds. It is captured by reference, so
        // adding to the variable moves the time for the frame and the test need not wait three
        // real minutes.
        frame->SetClock([&now] { return now; });
        form->LoginFrame()->lbRecover()->Clicked();
        QCOMPARE(form->CardPanel()->currentIndex(), int(TBaseStartupForm::RecoverCard));

        // The first request fails, and still starts the wait.
        Server().ScriptNext("POST", "/auth/recover", TScriptedAnswer::Error(500));
        frame->edTenantId()->setText("acme");
        frame->edEmailOrUsername()->setText("ana@acme.example");
        frame->acRecover()->trigger();
        QVERIFY(WaitUntil([&] { return !frame->IsActive() && !TUiTestEnvironment::HandledExceptions().isEmpty(); },
                          WaitMs));
        // After a failure the recovery card stays open, so the user can try again without going
        // back through the link.
        QCOMPARE(form->CardPanel()->currentIndex(), int(TBaseStartupForm::RecoverCard));

        // The first request was made at 5000, so the clock now reads 185999 and 180999 ms have
        // passed. Cut to whole seconds that is 180, which is not yet enough.
        now += 180 * 1000 + 999; // 180 whole seconds: still held back
        frame->acRecover()->trigger();
        QVERIFY(frame->lbWait()->isVisibleTo(frame));
        QCOMPARE(frame->lbWait()->text(), QStringLiteral("Por favor aguarde 3 minutos para uma nova solicitação"));
        QVERIFY(!frame->lbWait()->isEnabled());
        // Still the failed request alone: the one held back did not reach the server.
        QCOMPARE(Server().Requests("POST", "/auth/recover").size(), 1);

        // Now 181000 ms have passed since the first request, 181 whole seconds, and the next one
        // goes through. The pair of steps pins the limit to the millisecond.
        now += 1; // 181 seconds
        frame->acRecover()->trigger();
        QVERIFY(!frame->lbWait()->isVisibleTo(frame));
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 1; }, WaitMs));
        QCOMPARE(Dialogs().Last().Content,
                 QStringLiteral("Uma mensagem com as instruções para a redefinição de sua senha foi enviada para "
                                "endereço informado"));
        QCOMPARE(form->CardPanel()->currentIndex(), int(TBaseStartupForm::LoginCard));
        QVERIFY(frame->edTenantId()->text().isEmpty() && frame->edEmailOrUsername()->text().isEmpty());
        const QList<TReceivedRequest> sent = Server().Requests("POST", "/auth/recover");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].Tenant, QStringLiteral("acme"));
        // Tenant and login travel in the query and the body stays empty. The "@" must arrive
        // percent-encoded as %40.
        QCOMPARE(sent[1].RawQuery, QByteArray("TenantId=acme&EmailOrUsername=ana%40acme.example"));
        QVERIFY(sent[1].Body.isEmpty());
    }

    void recoveryChecksOnlyTheLogin_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("query"); // "": nothing sent
        // Recovery is laxer than login: a blank tenant gets its mark, but the request goes out
        // with the TenantId parameter left out altogether rather than sent empty.
        QTest::newRow("blank tenant is sent without one") << ""
                                                          << "ana"
                                                          << "EmailOrUsername=ana";
        QTest::newRow("blank login") << "acme"
                                     << " "
                                     << "";
        // Blank is tolerated, malformed is not: a tenant that cannot be part of a host name stops
        // the request even though the login is filled in.
        QTest::newRow("tenant that is no host label") << "evil.com/"
                                                      << "ana"
                                                      << "";
    }
    void recoveryChecksOnlyTheLogin()
    {
        QFETCH(QString, tenant);
        QFETCH(QString, login);
        QFETCH(QString, query);
        TSystemStartupForm* form = OpenStartup();
        TBaseRecoverFrame* frame = form->RecoverFrame();
        frame->edTenantId()->setText(tenant);
        frame->edEmailOrUsername()->setText(login);
        frame->acRecover()->trigger();
        if (query.isEmpty()) {
            QCoreApplication::processEvents();
            QVERIFY(Server().Requests().isEmpty());
            return;
        }
        QVERIFY(!TEditErrorMark::Error(frame->edTenantId()).isEmpty()); // shown, without stopping the request
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 1; }, WaitMs));
        QCOMPARE(Server().LastRequest().RawQuery, query.toUtf8());
        QCOMPARE(Server().LastRequest().Tenant, QString());
    }

    // The password-recovery card worked by clicks and keys: its link on the login card opens it; "Recuperar
    // senha" with the login blank marks the editor and sends nothing; with the tenant and login typed in Tab
    // order it sends them, shows the notice and brings the login card back; a second request at once is held
    // back with the wait text and sends nothing.
    void recoveryWorkedByInput()
    {
        TSystemStartupForm* form = OpenStartup();
        // Keys are typed without naming a widget and go to the one that has the focus, so the
        // window has to be the active one.
        QApplication::setActiveWindow(form);
        TBaseRecoverFrame* frame = form->RecoverFrame();
        QVERIFY(TUiDriver::Click(form->LoginFrame()->lbRecover()));
        QCOMPARE(form->CardPanel()->currentIndex(), int(TBaseStartupForm::RecoverCard));
        QVERIFY(TUiDriver::Click(frame->edTenantId()));
        QVERIFY(TUiDriver::Type("acme"));
        QVERIFY(TUiDriver::Click(frame, "btRecover"));
        QCoreApplication::processEvents();
        QVERIFY(Server().Requests("POST", "/auth/recover").isEmpty());
        QCOMPARE(TEditErrorMark::Error(frame->edEmailOrUsername()),
                 QString::fromUtf8("Necessário informar um email ou nome de usuário."));
        // Puts the focus back at a known place, so that the single Tab that follows tests the step
        // from tenant to login.
        QVERIFY(TUiDriver::Click(frame->edTenantId()));
        QVERIFY(TUiDriver::Tab());
        QCOMPARE(TUiDriver::Focused(), frame->edEmailOrUsername());
        QVERIFY(TUiDriver::Type("ana@acme.example"));
        // Passes although the button was clicked a moment ago: an attempt stopped by the blank
        // login sent nothing and so must not have started the waiting time.
        QVERIFY(TUiDriver::Click(frame, "btRecover"));
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 1 && !frame->IsActive(); }, WaitMs));
        QCOMPARE(Dialogs().Last().Content,
                 QStringLiteral("Uma mensagem com as instruções para a redefinição de sua senha foi enviada para "
                                "endereço informado"));
        QCOMPARE(form->CardPanel()->currentIndex(), int(TBaseStartupForm::LoginCard));
        const QList<TReceivedRequest> sent = Server().Requests("POST", "/auth/recover");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().Tenant, QStringLiteral("acme"));
        QCOMPARE(sent.first().RawQuery, QByteArray("TenantId=acme&EmailOrUsername=ana%40acme.example"));
        // At once again: held back.
        QVERIFY(TUiDriver::Click(form->LoginFrame()->lbRecover()));
        // The card was emptied by the successful request. The login is typed again because a blank
        // one would stop the attempt before the wait text is reached; the tenant can stay blank.
        QVERIFY(TUiDriver::Click(frame->edEmailOrUsername()));
        QVERIFY(TUiDriver::Type("ana"));
        QVERIFY(TUiDriver::Click(frame, "btRecover"));
        QCoreApplication::processEvents();
        QVERIFY(frame->lbWait()->isVisible());
        QCOMPARE(frame->lbWait()->text(), QStringLiteral("Por favor aguarde 3 minutos para uma nova solicitação"));
        // This test keeps the frame's own clock, so it relies on the second attempt following
        // within three minutes of the first.
        QCOMPARE(Server().Requests("POST", "/auth/recover").size(), 1);
        QCOMPARE(HandledText(), QString());
    }

    // The server-connection dialog.
    void configDefaultsAndValidation_data()
    {
        // The protocol column is an index into the combo box: 0 is Http, 1 is Https and -1 clears
        // the selection. The message column holds only the start of the expected text.
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank server") << "  " << 443 << 1 << "Necessário informar o endereço do servidor!";
        QTest::newRow("a URL, not a host") << "https://h.example/x" << 443 << 1
                                           << "Endereço do servidor inválido! Informe apenas o nome do servidor, sem "
                                              "protocolo, porta ou caminho.";
        QTest::newRow("user and host") << "user@h.example" << 443 << 1 << "Endereço do servidor inválido!";
        QTest::newRow("host and port") << "h.example:8080" << 443 << 1 << "Endereço do servidor inválido!";
        // The tenant is put before the host name: "acme.127.0.0.1" resolves to nothing.
        const QString noAddress = QStringLiteral("Endereço do servidor inválido! Um endereço IP não pode ser usado");
        QTest::newRow("IPv4 address") << "127.0.0.1" << 443 << 1 << noAddress;
        QTest::newRow("IPv4 address, short form") << "10.1" << 443 << 1 << noAddress;
        QTest::newRow("IPv6 address") << "[::1]" << 443 << 1 << noAddress;
        QTest::newRow("port 0") << "h.example" << 0 << 1 << "Necessário informar a porta do servidor!";
        QTest::newRow("no protocol") << "h.example" << 443 << -1
                                     << "Necessário informar o protocolo de conexão com o servidor!";
    }
    void configDefaultsAndValidation()
    {
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(int, protocol);
        QFETCH(QString, message);
        TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Configurações de conexão com servidor"));
        // No file: the secure defaults.
        QCOMPARE(dialog->edRestProtocol()->currentText(), QStringLiteral("Https"));
        QCOMPARE(dialog->edRestServer()->text(), QString());
        QCOMPARE(dialog->edRestPort()->value(), 443);
        QCOMPARE(dialog->edRestServer()->placeholderText(), QStringLiteral("servidor.empresa.com.br"));
        dialog->edRestServer()->setText(server);
        dialog->edRestPort()->setValue(port);
        dialog->edRestProtocol()->setCurrentIndex(protocol);
        dialog->acOk()->trigger();
        QCoreApplication::processEvents();
        // One exception per attempt: the checks stop at the first value that is wrong. Nothing may
        // have been sent or written by then, which the lines below confirm.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        QVERIFY2(TUiTestEnvironment::HandledExceptions().first().startsWith("EDialogException: " + message),
                 qPrintable(HandledText()));
        QVERIFY(Server().Requests().isEmpty());
        QVERIFY(!QFile::exists(TAppUtils::ConfigFile()));
        QVERIFY(!TFrontendApplication::TerminateRequested());
    }

    // The gear button opens the server-connection dialog owned by the start-up window: centred on it, modal,
    // closed with it; Cancel frees it and leaves the start-up window running.
    void configDialogBelongsToTheStartupWindow()
    {
        TSystemStartupForm* form = OpenStartup();
        // Moves the window to a place of its own, so that the comparison of the centres does not
        // succeed merely because both windows were placed at the same default position.
        form->move(80, 60);
        QPointer<TBaseServerConfigDialogForm> seen;
        QWidget* owner = nullptr;
        QPoint offset;
        bool modal = false;
        // Has to be registered before the click on the gear button, because that click returns
        // only after the modal dialog has closed. What the later checks need is copied into locals
        // here, since the dialog no longer exists by then.
        WhenShown<TBaseServerConfigDialogForm>([&](TBaseServerConfigDialogForm* ADialog) {
            seen = ADialog;
            owner = ADialog->parentWidget();
            offset = ADialog->frameGeometry().center() - form->frameGeometry().center();
            modal = ADialog->isModal();
            QTest::mouseClick(ADialog->btCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(form->btConfig(), Qt::LeftButton);
        QCOMPARE(owner, form);
        QVERIFY(modal);
        // Two pixels of tolerance, as centres of rectangles with even and odd sizes are rounded to
        // whole pixels.
        QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        // QPointer turns null when its object is deleted, so this shows that Cancel freed the
        // dialog and did not just hide it.
        QVERIFY(seen.isNull());
        QVERIFY(form->isVisible());
        QCOMPARE(form->ModalResult(), mrNone);
        QVERIFY(!TFrontendApplication::TerminateRequested());
    }

    void configTestAndSave()
    {
        // A logged-in session's token must not reach a server under test.
        SignIn(Server(), "acme", "ana");
        TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
        // The blanks must be trimmed: the saved file is compared with "localhost".
        dialog->edRestServer()->setText(" localhost ");
        dialog->edRestProtocol()->setCurrentIndex(0);
        dialog->edRestPort()->setValue(Server().Port());
        dialog->acTest()->trigger();
        // The dialog locks as soon as the test starts, before any event is processed, and must be
        // unlocked again once the result has been shown.
        QVERIFY(dialog->IsLocked());
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 1; }, WaitMs));
        QCOMPARE(Dialogs().Last().Kind, TDialogsKindEnum::Information);
        QCOMPARE(Dialogs().Last().Content, QStringLiteral("Conexão realizada com sucesso!"));
        QVERIFY(!dialog->IsLocked());
        // Testing a connection must not save it; only OK writes the file.
        QVERIFY(!QFile::exists(TAppUtils::ConfigFile()));
        const TReceivedRequest health = Server().LastRequest();
        QCOMPARE(health.Method + " " + health.Path, QStringLiteral("GET /healthcheck"));
        // The health check goes to the bare server name, without a tenant in front, although a
        // session for "acme" is signed in.
        QCOMPARE(health.Tenant, QString());
        QVERIFY(!health.HasHeader("Authorization"));
        QCOMPARE(health.Header("User-Agent"), QByteArray("VorlanWin"));

        dialog->acOk()->trigger();
        // The dialog count adds up over the whole test, hence 2 here and 3 further down.
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 2; }, WaitMs));
        QCOMPARE(Dialogs().Last().Content,
                 QStringLiteral("Para que as alterações sejam aplicadas é necessário reiniciar a aplicação.\r\n\r\n"
                                "A aplicação será encerrada agora."));
        // OK checks the connection again by itself before it saves: one request came from the test
        // button and one from OK.
        QCOMPARE(Server().Requests("GET", "/healthcheck").size(), 2);
        QCOMPARE(ReadFile(TAppUtils::ConfigFile()),
                 QStringLiteral(
                     R"({"RestProtocol":"Http","RestServer":"localhost","RestPort":%1,"UpgradeCertificatesFile":""})")
                     .arg(Server().Port())
                     .toUtf8());
        QVERIFY(TFrontendApplication::TerminateRequested());
        QVERIFY(!dialog->isVisible());

        // The dialog shows what the file holds.
        TBaseServerConfigDialogForm* again = OpenConfigDialog();
        QCOMPARE(again->edRestProtocol()->currentText(), QStringLiteral("Http"));
        QCOMPARE(again->edRestServer()->text(), QStringLiteral("localhost"));
        QCOMPARE(again->edRestPort()->value(), Server().Port());

        // The setting the dialog does not show stays as the file has it.
        const QString withCertificates =
            QStringLiteral(
                R"({"RestProtocol":"Http","RestServer":"localhost","RestPort":%1,"UpgradeCertificatesFile":"/opt/vw/certs.pem"})")
                .arg(Server().Port());
        // The file is changed while the dialog is already open. It was loaded with an empty
        // certificates entry, so finding the path after OK shows that the setting is taken from
        // the file at the time of saving, not from when the dialog was opened.
        WriteFile(TAppUtils::ConfigFile(), withCertificates.toUtf8());
        again->acOk()->trigger();
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 3; }, WaitMs));
        QCOMPARE(ReadFile(TAppUtils::ConfigFile()), withCertificates.toUtf8());
    }

    void configTestFails_data()
    {
        QTest::addColumn<TScriptedAnswer>("answer");
        QTest::addColumn<QString>("details"); // %1: the base address
        // Status 200 is not enough: the answer must be a health record that names the expected
        // product. The next row sends a 200 that is no JSON at all.
        QTest::newRow("another product") << TScriptedAnswer{.Status = 200, .Body = R"({"ProductName":"Outro"})"}
                                         << "ENotSupportedException: Endpoint \"%1\" not supported!";
        QTest::newRow("not a health record") << TScriptedAnswer{.Status = 200, .Body = "<html>ok</html>"}
                                             << "ENotSupportedException: Endpoint \"%1\" not supported!";
        // A 503 must be reported as maintenance and not as an unsupported endpoint.
        QTest::newRow("in maintenance")
            << TScriptedAnswer{.Status = 503, .Body = "down", .Headers = {{"Content-Type", "text/plain"}}}
            << "EDialogException: Desculpe, no momento os servidores estão passando por uma manutenção";
    }
    void configTestFails()
    {
        QFETCH(TScriptedAnswer, answer);
        QFETCH(QString, details);
        Server().ScriptNext("GET", "/healthcheck", answer);
        TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
        dialog->edRestServer()->setText("localhost");
        dialog->edRestProtocol()->setCurrentIndex(0);
        dialog->edRestPort()->setValue(Server().Port());
        // Uses OK instead of the test button, so the same run also shows that a failed check
        // blocks saving and the shutdown and leaves the dialog open for correction.
        dialog->acOk()->trigger();
        QVERIFY(WaitUntil([&] { return Dialogs().Count() == 1; }, WaitMs));
        QCOMPARE(Dialogs().Last().Kind, TDialogsKindEnum::Error);
        QCOMPARE(Dialogs().Last().Content, QStringLiteral("Erro ao estabelecer conexão com o servidor informado!"));
        // Only the start is compared, as the details may go on after it. The maintenance text has
        // no %1, so arg leaves it unchanged.
        QVERIFY2(
            Dialogs().Last().Details.startsWith(details.arg("http://localhost:" + QString::number(Server().Port()))),
            qPrintable(Dialogs().Last().Details));
        QVERIFY(!dialog->IsLocked());
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFile::exists(TAppUtils::ConfigFile()));
        QVERIFY(!TFrontendApplication::TerminateRequested());
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty()); // this task's own handler showed it
    }

    void configReset_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("with a file") << true;
        QTest::newRow("without a file") << false;
    }
    void configReset()
    {
        QFETCH(bool, withFile);
        if (withFile)
            WriteFile(TAppUtils::ConfigFile(), R"({"RestProtocol":"Https","RestServer":"h.example","RestPort":8443})");
        TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
        dialog->acReset()->trigger();
        // Checked straight after the trigger: a reset contacts no server, so there is nothing to
        // wait for. Without a file the outcome must be the same, notice and termination included.
        QVERIFY(!QFile::exists(TAppUtils::ConfigFile()));
        QCOMPARE(Dialogs().Count(), 1);
        QVERIFY(Dialogs().Last().Content.endsWith("A aplicação será encerrada agora."));
        QVERIFY(TFrontendApplication::TerminateRequested());
        QVERIFY(Server().Requests().isEmpty());
    }

    void configUnreadableFileStillOpens()
    {
        WriteFile(TAppUtils::ConfigFile(), "{not json");
        TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
        QVERIFY(dialog->isVisible());
        // A file that exists but cannot be read gives Http, an empty server and port 0, not the
        // Https and 443 shown when there is no file. The parse error is reported as one handled
        // exception and must not keep the dialog from opening.
        QCOMPARE(dialog->edRestProtocol()->currentText(), QStringLiteral("Http"));
        QCOMPARE(dialog->edRestServer()->text(), QString());
        QCOMPARE(dialog->edRestPort()->value(), 0);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
    }

    void tabOrderOfTheDialog()
    {
        TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
        QStringList order;
        // Follows Qt's circular focus chain from the reset button and notes seven stops, the
        // number of names expected below.
        QWidget* widget = dialog->btReset();
        for (int i = 0; i < 7; ++i) {
            order.append(widget->objectName());
            // Skips chain members that Tab would not stop at: widgets without a focus policy,
            // hidden ones, and the line edit inside the spin box, which would otherwise count as a
            // second stop beside the spin box itself.
            widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(dialog)
                   || qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
                widget = widget->nextInFocusChain();
        }
        QCOMPARE(order, (QStringList{
                            "btReset",
                            "btOk",
                            "btCancel",
                            "edRestServer",
                            "edRestProtocol",
                            "edRestPort",
                            "btTest",
                        }));
    }

    void screenshots()
    {
        // The directory comes from a macro holding a string literal, which the build has to
        // define. mkpath also succeeds if the directory exists, and pictures from an earlier run
        // are overwritten.
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        const QDir dir(QStringLiteral(VW_SCREENSHOT_DIR));
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            // Set before the windows are created, so that they are built with the skin being
            // photographed.
            TSkin::SetCurrentSkin(skin);
            const QString suffix = QLatin1String(skin == TSkinNameEnum::Dark ? "_dark" : "_white");
            TSystemStartupForm* form = OpenStartup();
            QCOMPARE(form->size(), QSize(700, 500));
            QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY2(form->lbAbout()->text().startsWith("VorlanWin v" + TAppUtils::VersionNo() + " Linux 64bits\n"),
                     qPrintable(form->lbAbout()->text()));
            form->LoginFrame()->edTenantId()->setText("demo");
            // The tenant is filled in, so only the login and the password get a mark. Nothing is
            // sent, and the picture shows the error state.
            form->LoginFrame()->acLogin()->trigger(); // two marks
            QCoreApplication::processEvents();
            QVERIFY(form->grab().save(dir.filePath("startup_login" + suffix + ".png")));
            form->ShowRecoverCard();
            // Shown by hand just for the picture; no request was made that would start the waiting
            // time.
            form->RecoverFrame()->lbWait()->setVisible(true);
            QCoreApplication::processEvents();
            QVERIFY(form->grab().save(dir.filePath("startup_recover" + suffix + ".png")));
            TBaseServerConfigDialogForm* dialog = OpenConfigDialog();
            QCoreApplication::processEvents();
            QVERIFY(dialog->grab().save(dir.filePath("server_config" + suffix + ".png")));
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below it; without that include its meta-object code would be missing at link
// time.
VW_UI_TEST_MAIN(TStartupWindowTest)

#include "tst_startup_window.moc"

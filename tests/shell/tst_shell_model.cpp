/*
 * Tests the user profile and the remembered login without a window: JSON to and from the objects,
 * the profile calls against a test server, and the credentials file in a temporary folder. main()
 * prepares the process, initTestCase() sets the folder before the paths are worked out, and
 * cleanup() removes the credentials file after each case, so that none sees another's. The fsync
 * and rename defined here stand in front of the C library's and, while a flag is on, note the
 * calls of a save, from which the last test reads the order of its steps.
 */
#include "Business.User.CredentialsFile.Dto.h"
#include "Business.UserProfile.Dto.h"
#include "Controller.UserProfile.h"
#include "VorlanWin.Registration.h"
#include "VwResources.h"
#include "Zo.AppUtils.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.Exceptions.h"
#include "shell_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// The file calls of the code under test, in order, while recording is on: "fsync <path>" and
// "rename <from> <to>" (the calls go on to the C library).
std::atomic<bool> GRecordFileCalls{false};
// Keeps growing while the flag is on, so a test clears it before it switches the recording on.
QStringList GFileCalls;

// Asks Linux's /proc for the file behind a descriptor, as fsync gets no name. A file that has no
// name yet still yields a path inside its folder, which the sync test relies on.
QString DescriptorPath(int AFd) { return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(AFd)); }

} // namespace

// Defined in the program itself, so the dynamic linker finds it before the C library's, also for
// calls made from shared libraries.
extern "C" int fsync(int AFd)
{
    // RTLD_NEXT looks for the symbol behind this program; a plain fsync() here would call this
    // function again without end. The lookup is done once, at the first call.
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (GRecordFileCalls)
        GFileCalls.append(QStringLiteral("fsync ") + DescriptorPath(AFd));
    return next(AFd);
}

// Noted before the call is made, so a rename that fails is in the list too. Blanks part the
// fields, and the sync test splits the entry at them.
extern "C" int rename(const char* AFrom, const char* ATo) noexcept
{
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    if (GRecordFileCalls)
        GFileCalls.append(QStringLiteral("rename %1 %2").arg(QFile::decodeName(AFrom), QFile::decodeName(ATo)));
    return next(AFrom, ATo);
}

class TShellModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfigHome;

    // A file that cannot be opened gives the same empty result as an empty one, so compare it with
    // content that is not empty.
    static QByteArray ReadFile(const QString& AFileName)
    {
        QFile file(AFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QVERIFY returns from this helper only: when the file cannot be opened the test counts as
    // failed, but its caller still runs on.
    static void WriteFile(const QString& AFileName, const QByteArray& AContent)
    {
        QFile file(AFileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AContent);
    }

private slots:
    void initTestCase()
    {
        // Has to come before TAppUtils::Fill(), which works out the paths: the tests overwrite and
        // delete the credentials file, and that must not be the one of the user who runs them.
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
    }

    // QtTest calls this after each data row as well, so the "no file" row really finds none.
    // Removing a file that is not there just returns false.
    void cleanup() { QFile::remove(TAppUtils::CredentialsFile()); }

    void profileJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("avatar");
        QTest::addColumn<QString>("fullName");
        // Besides the missing avatar, this row shows that a first name alone gets no blank after
        // it.
        QTest::newRow("no avatar key") << QByteArray(R"({"UserId":7,"FirstName":"Ana"})") << QByteArray() << "Ana";
        QTest::newRow("avatar bytes") << QByteArray(R"({"FirstName":"Ana","LastName":"Souza","Avatar":"iVBORw0KGgo="})")
                                      << QByteArray::fromBase64("iVBORw0KGgo=") << "Ana Souza";
        // A last name alone gets no blank before it.
        QTest::newRow("last name only") << QByteArray(R"({"LastName":"Souza"})") << QByteArray() << "Souza";
    }
    void profileJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, avatar);
        QFETCH(QString, fullName);
        TUserProfileDto profile;
        TJsonUtils::LoadObjectFromUtf8(profile, json);
        QCOMPARE(profile.FAvatar, avatar);
        QCOMPARE(profile.FullName(), fullName);
    }

    void profileWritesEveryKeyButFullName()
    {
        TUserProfileDto profile;
        profile.FUserId = 3;
        profile.FUsername = "ana";
        profile.FEmail = "ana@acme.example";
        profile.FFirstName = "Ana";
        profile.FLastName = "Souza";
        profile.FNickName = "Aninha";
        // The length is given because these are bytes, not text. Four bytes make eight base64
        // characters: three bytes give four, the one left over gives two and is filled up with
        // "==".
        profile.FAvatar = QByteArray("\x89PNG", 4);
        profile.FSkinName = "Dark";
        const QByteArray json = TJsonUtils::SaveObjectToUtf8(&profile);
        // Compares bytes, so the order of the keys counts as well as their values.
        QCOMPARE(json, QByteArray(R"({"UserId":3,"Username":"ana","Email":"ana@acme.example","FirstName":"Ana",)"
                                  R"("LastName":"Souza","NickName":"Aninha","Avatar":"iVBORw==","SkinName":"Dark"})"));
        // Reading the text back and writing it again must give the same bytes, which shows that no
        // key is lost on the way in.
        TUserProfileDto back;
        TJsonUtils::LoadObjectFromUtf8(back, json);
        QCOMPARE(TJsonUtils::SaveObjectToUtf8(&back), json);
    }

    // Follows one user through reading the profile, changing it and changing the password. Each
    // step looks at the last request the server got, so the checks must stand before the next
    // call.
    void profileCallsOnTheWire()
    {
        TTestServer server;
        QVERIFY(server.Start());
        server.AddUser("acme", "ana", "velha senha", "ana@acme.example",
                       QJsonObject{{"FirstName", "Ana"}, {"SkinName", "Dark"}});
        BuildRestClient(server);
        SignIn(server, "acme", "ana");

        const std::unique_ptr<TUserProfileDto> profile = TUserProfileController::GetUserProfile();
        QCOMPARE(profile->FUsername, QStringLiteral("ana"));
        QCOMPARE(profile->FSkinName, QStringLiteral("Dark"));
        QCOMPARE(server.LastRequest().Method, QStringLiteral("GET"));
        QCOMPARE(server.LastRequest().Path, QStringLiteral("/users/me/profile"));
        QCOMPARE(server.LastRequest().Tenant, QStringLiteral("acme"));

        profile->FNickName = "Aninha";
        TUserProfileController::UpdateUserProfile(*profile);
        TReceivedRequest sent = server.LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Path, QStringLiteral("/users/me/profile"));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.JsonBody().value("NickName").toString(), QStringLiteral("Aninha"));
        // The full name is put together from the first and last names and has no key of its own.
        QVERIFY(!sent.JsonBody().contains("FullName"));
        QCOMPARE(sent.Status, 200);

        // The accented letter tells the encodings apart: "nova senhà" has 10 characters but 11
        // bytes in UTF-8, and it is the UTF-8 bytes that travel as base64.
        TUserProfileController::UpdateUserPassword("velha senha", "nova senhà");
        sent = server.LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        QCOMPARE(sent.Path, QStringLiteral("/users/me/password"));
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(QByteArray::fromBase64(sent.JsonBody().value("CurPassword").toString().toLatin1()),
                 QStringLiteral("velha senha").toUtf8());
        QCOMPARE(QByteArray::fromBase64(sent.JsonBody().value("NewPassword").toString().toLatin1()),
                 QStringLiteral("nova senhà").toUtf8());
        QCOMPARE(sent.Status, 200);

        // The old password no longer holds: the server's 422 reaches the caller with its message.
        try {
            TUserProfileController::UpdateUserPassword("velha senha", "outra");
            // Reached only if the call returns normally; QFAIL then leaves the test, so a missing
            // exception cannot pass unnoticed.
            QFAIL("no exception");
        } catch (const ERestClientRequestException& e) {
            QCOMPARE(e.RestMessage().HttpStatus(), 422);
            QString text;
            QVERIFY(e.RestMessage().Messages().TryGetValue("USR-001", text));
            QCOMPARE(text, QStringLiteral("A senha atual não confere."));
        }
        // The server is local to this test, so the shared client that was built for it is let go
        // before the server ends.
        TRestClientContainerSingleton::ReleaseInstance();
    }

    void credentialsFile_data()
    {
        QTest::addColumn<QByteArray>("file"); // "-": no file
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("rememberMe");
        QTest::addColumn<bool>("fileKept");
        QTest::newRow("no file") << QByteArray("-") << ""
                                 << ""
                                 << "" << false << false;
        QTest::newRow("as the program writes it")
            << QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})") << "acme"
            << "ana"
            << "" << true << true;
        // The password stands in the file as base64 and comes out decoded: "c2VjcmV0" is read as
        // "secret".
        QTest::newRow("with a password") << QByteArray(
            R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"c2VjcmV0","RememberMe":true})")
                                         << "acme"
                                         << "ana"
                                         << "secret" << true << true;
        // A file that cannot be read as JSON raises no error: the caller gets empty credentials
        // and the file is deleted.
        QTest::newRow("not json") << QByteArray(R"({"TenantId":"acme",)") << ""
                                  << ""
                                  << "" << false << false;
        // The tenant and login are read before the bad member turns up, yet neither may survive:
        // the result is all or nothing.
        QTest::newRow("wrong member type, after good ones")
            << QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RememberMe":"yes"})") << ""
            << ""
            << "" << false << false;
        // Differs from the first row in that a file of no bytes does exist; it counts as
        // unreadable and is deleted.
        QTest::newRow("empty file") << QByteArray("") << ""
                                    << ""
                                    << "" << false << false;
    }
    void credentialsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, tenant);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, rememberMe);
        QFETCH(bool, fileKept);
        // An empty value has to create an empty file, so "no file" needs a mark of its own.
        if (file != "-")
            WriteFile(TAppUtils::CredentialsFile(), file);
        const auto credentials = TCredentialsFileDto::CreateFromCredentialsFile();
        QCOMPARE(credentials->TenantId(), tenant);
        QCOMPARE(credentials->EmailOrUsername(), login);
        QCOMPARE(credentials->RawPassword(), password);
        QCOMPARE(credentials->RememberMe(), rememberMe);
        QCOMPARE(QFile::exists(TAppUtils::CredentialsFile()), fileKept);
    }

    void credentialsFileIsPrivateAndReplaced()
    {
        // Longer than what replaces it: if the save wrote over the old bytes without cutting the
        // file, the tail would show in the comparison.
        WriteFile(TAppUtils::CredentialsFile(), "old content that is longer than the new one, by far, really");
        ::chmod(QFile::encodeName(TAppUtils::CredentialsFile()).constData(), 0644);
        TCredentialsFileDto credentials;
        // The password is left unset on purpose; its key is still expected in the file, with an
        // empty value.
        credentials.SetTenantId("acme");
        credentials.SetEmailOrUsername("ana");
        credentials.SetRememberMe(true);
        credentials.SaveToCredentialsFile();
        QCOMPARE(ReadFile(TAppUtils::CredentialsFile()),
                 QByteArray(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})"));
        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(TAppUtils::CredentialsFile()).constData(), &info), 0);
        // st_mode holds the file type as well, which the mask takes off: 0100600 & 0777 is 0600.
        // The old file was 0644, so the mode cannot have come from it.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(::stat(QFile::encodeName(TAppUtils::DataDir()).constData(), &info), 0);
        // The folder needs the execute bit to be entered, hence 0700 where the file has 0600.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        TCredentialsFileDto::DeleteCredentialsFile();
        QVERIFY(!QFile::exists(TAppUtils::CredentialsFile()));
        TCredentialsFileDto::DeleteCredentialsFile(); // no file: nothing happens
    }

    // The new content is on the disk before it takes the file's name, and the folder that keeps the new
    // name is synced after the rename.
    void credentialsFileIsSyncedBeforeItIsRenamed()
    {
        TCredentialsFileDto credentials;
        credentials.SetTenantId("acme");
        GFileCalls.clear();
        GRecordFileCalls = true;
        credentials.SaveToCredentialsFile();
        GRecordFileCalls = false;
        const QStringList calls = GFileCalls;
        // Taken after the save, because canonicalFilePath() is empty for a file that does not
        // exist. It resolves links as /proc does, so the paths can be compared.
        const QString target = QFileInfo(TAppUtils::CredentialsFile()).canonicalFilePath();
        const QString folder = QFileInfo(target).absolutePath();
        const qsizetype renamed =
            calls.indexOf(QRegularExpression(QStringLiteral("^rename .* ") + QRegularExpression::escape(target) + "$"));
        // Not found gives -1, and 0 would mean that nothing was synced before the rename. A sync,
        // the rename and the folder's sync give 1.
        QVERIFY2(renamed > 0, qPrintable(calls.join(" | ")));
        // Field 1 of "rename <from> <to>" is the old name, provided the path has no blank in it.
        const QString temporary = calls[renamed].section(' ', 1, 1);
        // The temporary name is the target's plus a suffix, so both lie in the same folder and the
        // rename need not cross file systems.
        QVERIFY2(temporary.startsWith(target + "."), qPrintable(calls.join(" | ")));
        // The new file is synced while it has no name yet, or under its temporary one: a file of the folder.
        QVERIFY2(!calls.mid(0, renamed)
                      .filter(QRegularExpression(QStringLiteral("^fsync ") + QRegularExpression::escape(folder + "/")))
                      .isEmpty(),
                 qPrintable(calls.join(" | ")));
        // contains() compares whole entries, so only a sync of the folder itself counts, not one
        // of a file in it.
        QVERIFY2(calls.mid(renamed).contains(QStringLiteral("fsync ") + folder), qPrintable(calls.join(" | ")));
        QCOMPARE(ReadFile(target),
                 QByteArray(R"({"TenantId":"acme","EmailOrUsername":"","RawPassword":"","RememberMe":false})"));
    }
};

// The result of qExec is the exit code: 0 when every test passed. A core application is enough, as
// no window is shown.
int main(int argc, char* argv[])
{
    THttpRequest::GlobalInit();
    QCoreApplication app(argc, argv);
    VwInitResources();
    TShellModelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_model.moc"

/*
 * Carries one upgrade check from the version question to the started installer. The interface's
 * Execute opens the modal progress window and gives it Run as its work; Run asks the server,
 * downloads, and checks signature and version in memory, and only then calls Install, which writes
 * the file and hands it to the launcher. A failure on the way becomes false, so the caller sees
 * nothing but the flag.
 */
#include "Zo.UpgraderClient.Impl.h"

#include "Zo.AppUtils.h"
#include "Zo.Dialogs.h"
#include "Zo.ResourceUtils.h"
#include "Zo.UpgraderClient.Consts.h"
#include "Zo.UpgraderClient.Controller.h"
#include "Zo.UpgraderClient.Msgs.h"
#include "Zo.UpgraderClient.Signature.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TDetachedLauncher : public IUpgraderLauncher
{
public:
    bool Start(const QString& AProgram, const QStringList& AArguments) override
    {
        QProcess process;
        process.setProgram(AProgram);
        process.setArguments(AArguments);
        // The installer can outlive this program, so it must not hold on to its terminal or pipes.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The detached process does not depend on the local QProcess, which is destroyed on
        // return. True means that it started, not that the installation succeeded.
        return process.startDetached();
    }
};

void Report(const QString& AMessage)
{
    // The program keeps no log file: a rejected upgrade leaves one line on standard error.
    std::fprintf(stderr, "%s: upgrade skipped: %s\n", qPrintable(TAppUtils::AppName()), qPrintable(AMessage));
}

// Loops because write may take fewer bytes than asked: if it takes 6 of 10, the pointer moves on
// by 6 and 4 are left. Empty data succeeds without a write.
bool WriteAll(int AFd, const QByteArray& AData)
{
    const char* data = AData.constData();
    qsizetype left = AData.size();
    while (left > 0) {
        const ssize_t written = ::write(AFd, data, static_cast<size_t>(left));
        // A signal came before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; retrying it could loop forever.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

TUpgraderClient::TUpgraderClient(QString AAppName, QString AAppVersion, TUpgraderClientSettings ASettings)
    : FAppName(std::move(AAppName)), FAppVersion(std::move(AAppVersion)), FSettings(std::move(ASettings))
{
    // Only empty settings are filled, so the caller's values win. If the resource is absent as
    // well, the certificates stay empty and Verify raises, so no installer is started.
    if (FSettings.TrustedCertificatesPem.isEmpty()
        && TResourceUtils::ResourceExists(TUpgraderClientConsts::TrustedCertificatesResourceName()))
        FSettings.TrustedCertificatesPem =
            TResourceUtils::ReadResource(TUpgraderClientConsts::TrustedCertificatesResourceName());
    if (FSettings.TempRoot.isEmpty())
        FSettings.TempRoot = DefaultTempRoot();
    if (!FSettings.Launcher)
        FSettings.Launcher = DefaultLauncher();
}

std::shared_ptr<IUpgraderLauncher> TUpgraderClient::DefaultLauncher() { return std::make_shared<TDetachedLauncher>(); }

QString TUpgraderClient::DefaultTempRoot()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value is ignored, since the folder would then depend on the working directory:
    // "cache" gives the .cache folder under the home directory.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QLatin1Char('/') + TAppUtils::AppName() + QStringLiteral("/upgrade");
}

void TUpgraderClient::Execute(bool& AUpgraded)
{
    // Atomic because the worker stores it and this thread reads it; shared so that the lambda's
    // copy keeps it alive.
    auto upgraded = std::make_shared<std::atomic<bool>>(false);
    try {
        TDialogs::NewProgress()->ShowModal(
            [this, upgraded](const std::shared_ptr<IDialogsProgressForm>& AForm) { *upgraded = Run(AForm.get()); });
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
    } catch (...) {
        Report(QStringLiteral("unexpected failure"));
    }
    // Reached after an exception too; the flag is still false if Run stored nothing.
    AUpgraded = *upgraded;
}

bool TUpgraderClient::Run(IDialogsProgressForm* AProgress)
{
    try {
        if (AProgress)
            AProgress->SetText(TUpgraderClientMsgs::Searching());
        // Only the conflict code means that the running version is outdated; any other code ends
        // the check without a message.
        if (TUpgraderClientController::Validate(FAppVersion) != TUpgraderClientConsts::FileConflictErrorCode)
            return false;

        if (AProgress)
            AProgress->SetText(TUpgraderClientMsgs::Downloading());
        const THttpResponse response = TUpgraderClientController::Download(FAppName);
        if (response.StatusCode() != 200) {
            Report(QStringLiteral("the download answered status %1").arg(response.StatusCode()));
            return false;
        }
        const QByteArray& body = response.RawBytes();
        if (body.isEmpty())
            return false;
        if (body.size() > TUpgraderClientConsts::MaxDownloadSize) {
            Report(QStringLiteral("the download is larger than allowed"));
            return false;
        }
        // The name comes from the server and is later joined to a folder path, so it passes
        // through SafeFileName first.
        const QString fileName =
            TUpgraderClientController::SafeFileName(TUpgraderClientController::FileNameFromContentDisposition(
                response.Header(QStringLiteral("Content-Disposition"))));
        if (fileName.isEmpty()) {
            Report(QStringLiteral("the download names no usable file"));
            return false;
        }
        QString version;
        // Verify raises on a bad signature, which the handlers below turn into false. What it
        // returns is the content inside the container, not the downloaded body. A missing version
        // attribute does not raise; it leaves the version empty.
        const QByteArray installer = TUpgraderSignature::Verify(body, FSettings.TrustedCertificatesPem, &version);
        // Only forward: an older installer, however well signed, is never started.
        if (!TUpgraderClientController::IsNewerVersion(version, FAppVersion)) {
            Report(version.isEmpty()
                       ? QStringLiteral("the installer carries no signed version")
                       : QStringLiteral("the installer's version %1 is not newer than %2").arg(version, FAppVersion));
            return false;
        }
        return Install(installer, fileName);
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
    } catch (...) {
        Report(QStringLiteral("unexpected failure"));
    }
    return false;
}

bool TUpgraderClient::Install(const QByteArray& AInstaller, const QString& AFileName)
{
    if (!QDir().mkpath(FSettings.TempRoot)) {
        Report(QStringLiteral("cannot create %1").arg(FSettings.TempRoot));
        return false;
    }
    ::chmod(QFile::encodeName(FSettings.TempRoot).constData(), S_IRWXU);
    // A folder of our own, made exclusively with mode 0700: nobody else can plant a name in it.
    QByteArray folderTemplate = QFile::encodeName(FSettings.TempRoot + QStringLiteral("/installer-XXXXXX"));
    // The six X are replaced inside this buffer, so the real folder name, such as
    // installer-a1B2c3, is read back from it afterwards.
    if (!::mkdtemp(folderTemplate.data())) {
        Report(QStringLiteral("cannot create a private folder under %1").arg(FSettings.TempRoot));
        return false;
    }
    const QString folder = QFile::decodeName(folderTemplate);
    const QString path = folder + QLatin1Char('/') + AFileName;
    const QByteArray nativePath = QFile::encodeName(path);

    // O_EXCL fails if the name exists, O_NOFOLLOW refuses a symbolic link, and O_CLOEXEC keeps the
    // descriptor out of started programs. The mode includes the execute bit, without which the
    // file could not be started.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    bool written = fd >= 0 && WriteAll(fd, AInstaller);
    // The file is closed before the start because Linux refuses to execute a file still open for
    // writing. Close stands first in the condition so that it runs after a failed write too, and
    // its own error counts as a failed write.
    if (fd >= 0)
        written = (::close(fd) == 0) && written;
    // On success the file and folder stay, as the installer runs from them.
    if (written && FSettings.Launcher->Start(path, TUpgraderClientConsts::InstallerSwitches()))
        return true;

    Report(written ? QStringLiteral("the installer did not start") : QStringLiteral("cannot write %1").arg(path));
    // The file goes first, because rmdir removes only an empty folder.
    QFile::remove(path);
    QDir().rmdir(folder);
    return false;
}

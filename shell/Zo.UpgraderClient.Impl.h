#pragma once

#include "Zo.UpgraderClient.Intf.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class IDialogsProgressForm;

// What an upgrade check needs beyond the application's name and version. Empty members take the
// program's own: the trusted certificates of the resource UPGRADE_TRUSTED_CERTS, the folder
// $XDG_CACHE_HOME/VorlanWin/upgrade and a launcher that starts the installer detached with its standard
// streams on /dev/null.
struct TUpgraderClientSettings
{
    QByteArray TrustedCertificatesPem;
    QString TempRoot;
    std::shared_ptr<IUpgraderLauncher> Launcher;
};

// The upgrade check under the modal progress window. On its worker: POST "/upgrader" with the version;
// on 409, GET "/upgrader" with the application name. The download must answer 200 with a non-empty body
// no larger than MaxDownloadSize and a usable file name in "Content-Disposition" (reduced to a base name).
// The container's signature is checked in memory (a signer for code signing) and its signed version must
// be newer than the running one; only such an installer is written, into a new
// private folder (mode 0700, made exclusively) under the temp root, as a new file of mode 0700, and
// started with the silent-install switches. Every failure ends the check quietly (a rejected installer
// is never written, a failed start removes what was written); start-up goes on.
class TUpgraderClient : public IUpgraderClient
{
public:
    TUpgraderClient(QString AAppName, QString AAppVersion, TUpgraderClientSettings ASettings = {});

    void Execute(bool& AUpgraded) override;
    // The facade: one check by a new client (TUpgraderClientFactory); never raises.
    static void Execute(const QString& AAppName, const QString& AAppVersion, bool& AUpgraded,
                        TUpgraderClientSettings ASettings = {});

    // The worker's part, without the progress window: whether an installer was started. AProgress may be
    // null.
    bool Run(IDialogsProgressForm* AProgress);

    // The program's launcher (QProcess::startDetached).
    static std::shared_ptr<IUpgraderLauncher> DefaultLauncher();
    static QString DefaultTempRoot();

private:
    bool Install(const QByteArray& AInstaller, const QString& AFileName);

    QString FAppName;
    QString FAppVersion;
    TUpgraderClientSettings FSettings;
};

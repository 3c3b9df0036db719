#pragma once

#include <QString>
#include <QStringList>

class TUpgraderClientConsts
{
public:
    TUpgraderClientConsts() = delete;

    // The status with which the server says that the version sent is outdated.
    static constexpr int FileConflictErrorCode = 409;
    // The command-line switches of start-up.
    static QString NoUpgradeParamName() { return QStringLiteral("noupgrade"); }
    static QString UpgradedParamName() { return QStringLiteral("upgraded"); }
    // The arguments the installer is started with (a silent installation).
    static QStringList InstallerSwitches()
    {
        return {QStringLiteral("/SP-"), QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                QStringLiteral("/NOICONS")};
    }
    // The resource holding the certificates (PEM) that may sign an installer container.
    static QString TrustedCertificatesResourceName() { return QStringLiteral("UPGRADE_TRUSTED_CERTS"); }
    // The largest installer container accepted.
    static constexpr qsizetype MaxDownloadSize = qsizetype(512) * 1024 * 1024;
};

/*
 * Collects paths, product texts and machine facts once and hands them out through plain getters.
 * Fill builds a complete set in a local object from the executable's path, the environment, the
 * "APPINFO" resource and the system, then moves it into the one static instance behind Values().
 * The getters copy from that instance without a lock, so Fill has to finish before other threads
 * read. Until then they give default values; AppName alone does not depend on Fill.
 */
#include "Zo.AppUtils.h"

#include "Zo.Functions.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Exception.h"
#include "VwResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

namespace {

// A function, not a global object: it may be asked for before this unit's globals are constructed.
QString FixedAppName() { return QStringLiteral("VorlanWin"); }

struct TAppValues
{
    TDateTime StartedAt;
    QString AppFile;
    QString AppDir;
    QString DataDir;
    QString LogFile;
    QString ConfigFile;
    QString CredentialsFile;
    QString PlatformName;
    QString PlatformBits;
    QString BuildKind;
    QString VersionNo;
    QString CompanyName;
    QString FileDescription;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString ProductName;
    QString HomePage;
    QString ComputerName;
    QString IpAddress;
    QString MachineId;
};

// The static is constructed on first use, so a getter called early finds default values, not an
// unconstructed object.
TAppValues& Values()
{
    static TAppValues values;
    return values;
}

QString RunningExecutable()
{
    // applicationFilePath needs the application object; without one, the link in /proc is resolved
    // instead, so Fill also works before that object exists.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ConfigHome()
{
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative folder is no valid setting and is ignored.
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home;
    return QDir::homePath() + QStringLiteral("/.config");
}

// With several adapters the result depends on the order in which Qt lists the addresses.
QString FirstIpv4Address()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QString();
}

} // namespace

QString TAppUtils::CreateDataDir(const QString& AConfigHome)
{
    // Cleaning drops doubled separators: "/home/u/.config/" becomes "/home/u/.config/VorlanWin".
    const QString path = QDir::cleanPath(AConfigHome + QLatin1Char('/') + FixedAppName());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (QFileInfo(path).isDir()) {
        // A folder left readable by others (an older version, a copy) is closed again.
        if (!QFile::setPermissions(path, ownerOnly))
            qWarning("Cannot make the folder \"%s\" private", qUtf8Printable(QDir::toNativeSeparators(path)));
        return path;
    }
    // Only builds the exception; the two failure exits below throw it.
    const auto fail = [&path]() {
        return EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(path)));
    };
    // Missing parents are made with default permissions. The last folder is made by a call of its
    // own because only that one gets the owner-only mode.
    if (!QDir().mkpath(QDir::cleanPath(AConfigHome)))
        throw fail();
    // Only its owner may read what the program keeps there (the remembered login among it).
    const bool made = QDir().mkdir(path, ownerOnly);
    // mkdir also returns false when the folder has appeared since the test above, for instance
    // through a second running instance, so it counts as a failure only when no folder is there.
    if (!made && !QFileInfo(path).isDir())
        throw fail();
    return path;
}

bool TAppUtils::IsPrivateFile(const QString& AFileName)
{
    // Compares the parent folder as text, without resolving links: DataDir/VorlanWin.cfg matches,
    // DataDir/sub/x.cfg does not. Before Fill DataDir is empty and the answer is false.
    const QString dataDir = Values().DataDir;
    return !dataDir.isEmpty() && QFileInfo(AFileName).absolutePath() == QFileInfo(dataDir).absoluteFilePath();
}

QString TAppUtils::ReadMachineId(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reading stops after 4096 bytes, however long the file is.
    return NormalizeText(TrimText(QString::fromUtf8(file.read(4096))), true);
}

QString TAppUtils::ReadAppInfoValue(const QStringList& ALines, const QString& AKey)
{
    for (const QString& line : ALines) {
        // The key may stand anywhere in the line, so a key that is part of a longer one matches
        // whichever line comes first.
        if (!line.contains(AKey, Qt::CaseSensitive))
            continue;
        // The first 38 characters are skipped: a line of 45 characters leaves its last 7.
        QString value = CopyRange(line, 38, static_cast<int>(line.size()));
        value.remove(QLatin1Char('"'));
        // Removes the two characters backslash and zero, not a NUL character. With the quotes gone
        // as well, "2.1\0" ends up as 2.1.
        value.remove(QStringLiteral("\\0"));
        return TrimText(value);
    }
    return QString();
}

void TAppUtils::Fill()
{
    VwInitResources();
    // Filled locally, so that an exception from CreateDataDir or the resource lookup leaves the
    // shared instance unchanged.
    TAppValues values;

    values.StartedAt = TClock::Now();

    values.AppFile = RunningExecutable();
    values.AppDir = QFileInfo(values.AppFile).absolutePath();
    // Must precede the configuration and credentials paths, which are built from it.
    values.DataDir = CreateDataDir(ConfigHome());
    // The log lies beside the executable, so IsPrivateFile is false for it unless both folders are
    // the same.
    values.LogFile = values.AppDir + QLatin1Char('/') + FixedAppName() + QStringLiteral(".log");
    values.ConfigFile = values.DataDir + QLatin1Char('/') + FixedAppName() + QStringLiteral(".cfg");
    values.CredentialsFile = values.DataDir + QLatin1Char('/') + FixedAppName() + QStringLiteral(".credentials");

    values.PlatformName = QStringLiteral("Linux");
    // Tells the width of the build, not of the machine: a 32-bit build on a 64-bit system gives
    // "32bits".
    values.PlatformBits = sizeof(void*) == 8 ? QStringLiteral("64bits") : QStringLiteral("32bits");
    values.BuildKind = QStringLiteral("RELEASE");

    // Read once for the values below. A key without a line leaves its value empty and raises
    // nothing.
    const QStringList info = TResourceUtils::SaveResourceToStrings(QStringLiteral("APPINFO"));
    values.VersionNo = ReadAppInfoValue(info, QStringLiteral("APPINFO_VERSION_NO"));
    values.CompanyName = ReadAppInfoValue(info, QStringLiteral("APPINFO_COMPANY_NAME"));
    values.FileDescription = ReadAppInfoValue(info, QStringLiteral("APPINFO_FILE_DESCRIPTION"));
    values.LegalCopyright = ReadAppInfoValue(info, QStringLiteral("APPINFO_LEGAL_COPYRIGHT"));
    values.LegalTrademarks = ReadAppInfoValue(info, QStringLiteral("APPINFO_LEGAL_TRADEMARKS"));
    values.ProductName = ReadAppInfoValue(info, QStringLiteral("APPINFO_PRODUCT_NAME"));
    values.HomePage = ReadAppInfoValue(info, QStringLiteral("APPINFO_HOME_PAGE"));

    values.ComputerName = QSysInfo::machineHostName();
    values.IpAddress = FirstIpv4Address();
    values.MachineId = ReadMachineId(QStringLiteral("/etc/machine-id"));

    Values() = std::move(values);
}

TDateTime TAppUtils::StartedAt() { return Values().StartedAt; }
QString TAppUtils::AppFile() { return Values().AppFile; }
QString TAppUtils::AppName() { return FixedAppName(); }
QString TAppUtils::AppDir() { return Values().AppDir; }
QString TAppUtils::DataDir() { return Values().DataDir; }
QString TAppUtils::LogFile() { return Values().LogFile; }
QString TAppUtils::ConfigFile() { return Values().ConfigFile; }
QString TAppUtils::CredentialsFile() { return Values().CredentialsFile; }
QString TAppUtils::PlatformName() { return Values().PlatformName; }
QString TAppUtils::PlatformBits() { return Values().PlatformBits; }
QString TAppUtils::BuildKind() { return Values().BuildKind; }
QString TAppUtils::VersionNo() { return Values().VersionNo; }
QString TAppUtils::CompanyName() { return Values().CompanyName; }
QString TAppUtils::FileDescription() { return Values().FileDescription; }
QString TAppUtils::LegalCopyright() { return Values().LegalCopyright; }
QString TAppUtils::LegalTrademarks() { return Values().LegalTrademarks; }
QString TAppUtils::ProductName() { return Values().ProductName; }
QString TAppUtils::HomePage() { return Values().HomePage; }
QString TAppUtils::ComputerName() { return Values().ComputerName; }
QString TAppUtils::IpAddress() { return Values().IpAddress; }
QString TAppUtils::MachineId() { return Values().MachineId; }

// The two-argument form of arg fills both markers in one pass, so a "%1" inside a value stays as
// it is.
QString TAppUtils::GetVersionText() { return QStringLiteral("%1 v%2").arg(AppName(), VersionNo()); }

QString TAppUtils::GetPlatformText()
{
    // With version 2.1 on a 64-bit build this gives "VorlanWin v2.1 Linux 64bits".
    return QStringLiteral("%1 %2 %3").arg(GetVersionText(), PlatformName(), PlatformBits());
}

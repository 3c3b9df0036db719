#pragma once

#include "Zo.DateTime.h"

#include <QString>
#include <QStringList>

// The application environment: paths, product and version information, platform texts and machine
// information. Fill() runs once at the top of main() (and of test mains), on the main thread, before any
// other service; afterwards the values are only read, from any thread.
//
// The program's files are named after AppName, a fixed name, so a renamed or linked executable keeps
// its per-user folder, its files and its user agent:
//   DataDir         = $XDG_CONFIG_HOME/VorlanWin (default ~/.config/VorlanWin), created with mode 0700
//   ConfigFile      = DataDir/VorlanWin.cfg
//   CredentialsFile = DataDir/VorlanWin.credentials
class TAppUtils
{
public:
    TAppUtils() = delete;

    // Fills every value, in order: start time, paths (creating DataDir), platform texts, the product
    // information of the "APPINFO" resource, machine information. Raises EResNotFound when the program
    // carries no "APPINFO" and EInOutError when DataDir cannot be created. Registers the program's
    // resources first.
    static void Fill();

    static TDateTime StartedAt();
    static QString AppFile();
    static QString AppName(); // "VorlanWin", also before Fill
    static QString AppDir();
    static QString DataDir();
    static QString LogFile();
    static QString ConfigFile();
    static QString CredentialsFile();
    static QString PlatformName(); // "Linux"
    static QString PlatformBits(); // "64bits" on a 64-bit build
    static QString BuildKind();    // "RELEASE"
    static QString VersionNo();
    static QString CompanyName();
    static QString FileDescription();
    static QString LegalCopyright();
    static QString LegalTrademarks();
    static QString ProductName();
    static QString HomePage();
    static QString ComputerName();
    static QString IpAddress(); // first IPv4 address that is not a loopback one; empty when none
    static QString MachineId(); // from /etc/machine-id, NormalizeText'ed without blanks; may be empty

    // "<AppName> v<VersionNo>".
    static QString GetVersionText();
    // "<version text> <PlatformName> <PlatformBits>".
    static QString GetPlatformText();

    // One value of the product information: from the first line that contains AKey (case-sensitive),
    // the characters from column 38 on, without double quotes and "\0", trimmed; empty when no line
    // holds the key or the line is 38 characters long or shorter.
    static QString ReadAppInfoValue(const QStringList& ALines, const QString& AKey);

    // The per-user folder of the program under AConfigHome (what Fill uses with $XDG_CONFIG_HOME, or
    // ~/.config when it is unset or not absolute), mode 0700: created so when missing, set so when it exists
    // (the program owns it).
    static QString CreateDataDir(const QString& AConfigHome);
    // Whether a file lies in the per-user folder (after Fill): what the program keeps there (the
    // configuration, the remembered login) is written for its owner only.
    static bool IsPrivateFile(const QString& AFileName);
    // The machine id held in the file, NormalizeText'ed without blanks; empty when it cannot be read.
    static QString ReadMachineId(const QString& AFileName);
};

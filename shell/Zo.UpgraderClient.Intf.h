#pragma once

#include <QString>
#include <QStringList>

// Starts a verified installer: the program itself, with the arguments as a list (no shell, no desktop
// opener), without waiting for it. True when the process started.
class IUpgraderLauncher
{
public:
    virtual ~IUpgraderLauncher() = default;
    virtual bool Start(const QString& AProgram, const QStringList& AArguments) = 0;
};

// One upgrade check: asks the server whether the running version is outdated and, when it is, downloads,
// verifies and starts the installer. Never raises; AUpgraded becomes true only when an installer was
// started.
class IUpgraderClient
{
public:
    virtual ~IUpgraderClient() = default;
    virtual void Execute(bool& AUpgraded) = 0;
};

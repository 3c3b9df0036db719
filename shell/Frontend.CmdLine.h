#pragma once

#include <QString>
#include <QStringList>

// True when an argument is "-" or "/" followed by the switch name, compared without regard to case.
// Switches take no values; argument 0 (the program) is never a switch.
bool FindCmdLineSwitch(const QString& ASwitch, const QStringList& AArguments);
// The same over the arguments of the running application.
bool FindCmdLineSwitch(const QString& ASwitch);

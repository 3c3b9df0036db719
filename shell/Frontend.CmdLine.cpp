/*
 * Looks for a switch among the arguments, skipping the program name at index 0.
 */
#include "Frontend.CmdLine.h"

#include <QCoreApplication>

bool FindCmdLineSwitch(const QString& ASwitch, const QStringList& AArguments)
{
    for (qsizetype i = 1; i < AArguments.size(); ++i) {
        const QString& argument = AArguments.at(i);
        if (argument.size() < 2 || (argument.front() != QLatin1Char('-') && argument.front() != QLatin1Char('/')))
            continue;
        // Only one prefix character is removed: "/Debug" matches "debug", but "--debug" leaves
        // "-debug" and does not.
        if (argument.mid(1).compare(ASwitch, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool FindCmdLineSwitch(const QString& ASwitch) { return FindCmdLineSwitch(ASwitch, QCoreApplication::arguments()); }

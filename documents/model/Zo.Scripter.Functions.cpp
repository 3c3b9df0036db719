/*
 * Builds the text of script errors. FormatExecMsg joins unit, position and message, and the
 * exception's constructor puts "Script error: " in front of the result.
 */
#include "Zo.Scripter.Functions.h"
#include "Zo.Scripter.Exceptions.h"

#include <QStringList>

QString TScripterFunctions::FormatExecMsg(const QString& AUnitName, const QString& APosition, const QString& AMessage)
{
    if (AUnitName.trimmed().isEmpty())
        return AMessage;
    QString position;
    const QStringList parts = APosition.trimmed().split(QLatin1Char(':'));
    if (!APosition.trimmed().isEmpty() && parts.size() == 2) {
        bool okLine = false, okCol = false;
        const int line = parts[0].trimmed().toInt(&okLine);
        const int col = parts[1].trimmed().toInt(&okCol);
        // The order is swapped: "12:5" in unit Calc gives "Calc (5, 12): message".
        if (okLine && okCol)
            position = QStringLiteral(" (%1, %2)").arg(col).arg(line);
    }
    // One call with three arguments, so a "%1" inside the message is not replaced.
    return QStringLiteral("%1%2: %3").arg(AUnitName, position, AMessage);
}

EScripterException::EScripterException(const QString& AUnitName, const QString& APosition, const QString& AMessage)
    : Exception(
        QStringLiteral("Script error: %1").arg(TScripterFunctions::FormatExecMsg(AUnitName, APosition, AMessage)))
{}

/*
 * Keeps the message as raised apart from the text shown to the user, and rebuilds the shown text
 * from the bare one each time the position is set, so a second position replaces the first instead
 * of piling up.
 */
#include "Zo.Script.Error.h"

EScriptError::EScriptError(TKind AKind, const QString& AMessage, int ALine, int AColumn, const QString& AUnit)
    : Exception(AMessage), FKind(AKind), FBare(AMessage), FLine(ALine), FColumn(AColumn), FUnit(AUnit)
{
    SetMessage(FullMessage());
}

QString EScriptError::PositionText() const
{
    if (FLine <= 0)
        return {};
    return QStringLiteral("%1:%2").arg(FLine).arg(FColumn);
}

QString EScriptError::FullMessage() const
{
    if (FLine <= 0 || FKind == TKind::Raised)
        return FBare;
    return QStringLiteral("%1 (line %2, column %3)").arg(FBare, QString::number(FLine), QString::number(FColumn));
}

void EScriptError::SetPosition(int ALine, int AColumn)
{
    FLine = ALine;
    FColumn = AColumn;
    SetMessage(FullMessage());
}

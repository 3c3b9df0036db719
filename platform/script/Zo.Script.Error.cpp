#include "Zo.Script.Error.h"

EScriptError::EScriptError(TKind AKind, const QString& AMessage, int ALine, int AColumn, const QString& AUnit)
    : FKind(AKind), FMessage(AMessage), FLine(ALine), FColumn(AColumn), FUnit(AUnit)
{
    FWhat = Message().toUtf8();
}

QString EScriptError::PositionText() const
{
    if (FLine <= 0)
        return {};
    return QStringLiteral("%1:%2").arg(FLine).arg(FColumn);
}

QString EScriptError::Message() const
{
    if (FLine <= 0 || FKind == TKind::Raised)
        return FMessage;
    return QStringLiteral("%1 (line %2, column %3)").arg(FMessage).arg(FLine).arg(FColumn);
}

void EScriptError::SetPosition(int ALine, int AColumn)
{
    FLine = ALine;
    FColumn = AColumn;
    FWhat = Message().toUtf8();
}

const char* EScriptError::what() const noexcept { return FWhat.constData(); }

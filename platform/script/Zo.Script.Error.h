#pragma once

#include "Zo.Exception.h"

#include <QString>

// An error of the script engine. Compile errors and run-time errors carry the unit (blank for the main
// script), the line and column (1-based) and a message. Message() (and what()) name the position, so a
// text shown without position still tells the user where the fault is: "msg (line 3, column 7)".
class EScriptError : public Exception
{
public:
    enum class TKind {
        Compile, // the source does not compile
        Runtime, // a failing operation while the script runs (conversion, division by zero, ...)
        Raised,  // the script raised an exception of its own (raise / RaiseException)
        Aborted  // cancelled, or a limit was reached; a script's try/except cannot catch it
    };

    EScriptError(TKind AKind, const QString& AMessage, int ALine = 0, int AColumn = 0, const QString& AUnit = {});

    QString ClassName() const override { return QStringLiteral("EScriptError"); }

    TKind Kind() const { return FKind; }
    const QString& UnitName() const { return FUnit; }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }
    bool HasPosition() const { return FLine > 0; }
    // The message as written by whoever raised it, without position.
    const QString& BareMessage() const { return FBare; }
    // "line:col", or empty without position.
    QString PositionText() const;

    void SetPosition(int ALine, int AColumn);

private:
    // A message raised by the script itself is kept as the script wrote it.
    QString FullMessage() const;

    TKind FKind;
    QString FBare;
    int FLine = 0;
    int FColumn = 0;
    QString FUnit;
};

// Thrown by handlers and conversions for a failure that the script may catch; the engine adds the
// position of the statement being run.
inline EScriptError ScriptRuntimeError(const QString& AMessage)
{
    return EScriptError(EScriptError::TKind::Runtime, AMessage);
}

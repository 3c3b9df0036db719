#pragma once

#include <QString>

#include <exception>

// An error of the script engine. Compile errors and run-time errors carry the unit (blank for the main
// script), the line and column (1-based) and a message; the message already names the position, so a
// text shown without position still tells the user where the fault is.
class EScriptError : public std::exception
{
public:
    enum class TKind {
        Compile, // the source does not compile
        Runtime, // a failing operation while the script runs (conversion, division by zero, ...)
        Raised,  // the script raised an exception of its own (raise / RaiseException)
        Aborted  // cancelled, or a limit was reached; a script's try/except cannot catch it
    };

    EScriptError(TKind AKind, const QString& AMessage, int ALine = 0, int AColumn = 0, const QString& AUnit = {});

    TKind Kind() const { return FKind; }
    const QString& UnitName() const { return FUnit; }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }
    bool HasPosition() const { return FLine > 0; }
    // The message as written by whoever raised it, without position.
    const QString& BareMessage() const { return FMessage; }
    // "line:col", or empty without position.
    QString PositionText() const;
    // The message with the position appended: "msg (line 3, column 7)". A message raised by the
    // script itself is kept as the script wrote it.
    QString Message() const;

    void SetPosition(int ALine, int AColumn);
    const char* what() const noexcept override;

private:
    TKind FKind;
    QString FMessage;
    int FLine = 0;
    int FColumn = 0;
    QString FUnit;
    QByteArray FWhat;
};

// Thrown by handlers and conversions for a failure that the script may catch; the engine adds the
// position of the statement being run.
inline EScriptError ScriptRuntimeError(const QString& AMessage)
{
    return EScriptError(EScriptError::TKind::Runtime, AMessage);
}

#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// Tokens of the Pascal-syntax script dialect. Identifiers and keywords are case-insensitive.
enum class TScriptTok : quint8 {
    EndOfScript,
    Identifier,
    IntLiteral,
    FloatLiteral,
    StringLiteral,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Assign,
    Colon,
    Semicolon,
    Comma,
    Dot,
    DotDot,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Caret,
    At,
    // keywords
    KwAnd,
    KwArray,
    KwBegin,
    KwBreak,
    KwCase,
    KwClass,
    KwConst,
    KwConstructor,
    KwContinue,
    KwDiv,
    KwDo,
    KwDownto,
    KwElse,
    KwEnd,
    KwExcept,
    KwExit,
    KwFinally,
    KwFor,
    KwForward,
    KwFunction,
    KwGoto,
    KwIf,
    KwImplementation,
    KwIn,
    KwInterface,
    KwIs,
    KwAs,
    KwLabel,
    KwMod,
    KwNil,
    KwNot,
    KwOf,
    KwOn,
    KwOr,
    KwProcedure,
    KwProgram,
    KwRaise,
    KwRecord,
    KwRepeat,
    KwShl,
    KwShr,
    KwThen,
    KwTo,
    KwTry,
    KwType,
    KwUnit,
    KwUntil,
    KwUses,
    KwVar,
    KwOut,
    KwWhile,
    KwWith,
    KwXor
};

struct TScriptToken
{
    TScriptTok Kind = TScriptTok::EndOfScript;
    QString Text; // identifier as written, the value of a string literal, or the symbol
    qint64 Int = 0;
    double Float = 0.0;
    int Line = 1;
    int Column = 1;
};

// Splits a script into tokens; raises a compile error (EScriptError) for a malformed literal, an
// unterminated comment or string, a character that is no token, and any compiler directive.
QVector<TScriptToken> ScriptTokenize(const QString& ASource, const QString& AUnitName = {});

// How a token is named in messages: "'end'", "end of script".
QString ScriptTokenDisplay(const TScriptToken& AToken);
QString ScriptTokKindDisplay(TScriptTok AKind);

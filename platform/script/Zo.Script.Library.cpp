// The standard routines of the scripts: conversions, texts, arithmetic and dates. Nothing here touches
// files, processes, the network, the clipboard or dialogs.

#include "Zo.Script.Runtime.h"

#include <cmath>

namespace {

using TVar = TScriptVariant;

// Binds a Pascal heading to the C++ body that carries it out. The body finds its arguments in C by
// their order in the heading, counted from 0, so the two must be changed together. The heading is
// read as Latin-1 and has to stay within it.
void Add(TScriptEnginePrivate& AEngine, const char* ADeclaration, TScriptHandler AHandler)
{
    AEngine.AddStandardFunction(QString::fromLatin1(ADeclaration), std::move(AHandler));
}

// Raised with the kind Aborted, unlike the run-time errors that the routines raise for bad
// arguments.
[[noreturn]] void TooLong(const TScriptCall& ACall)
{
    throw EScriptError(EScriptError::TKind::Aborted,
                       QStringLiteral("String too long: more than %1 characters").arg(ACall.MaxStringLength));
}

// Called with the length a result is about to have, in most cases before the text is built, so
// that an oversized one costs no memory. A length equal to the limit passes.
void CheckLength(const TScriptCall& ACall, qint64 ALength)
{
    if (ALength > ACall.MaxStringLength)
        TooLong(ACall);
}

// Trims characters up to the blank, as the scripts' Trim does.
QString TrimText(const QString& AText, bool ALeft, bool ARight)
{
    // The two ends close in on each other but never cross, so a text of blanks only gives an empty
    // result. Control characters such as tabs and line ends go too; a no-break space (160) stays.
    qsizetype start = 0, end = AText.size();
    if (ALeft)
        while (start < end && AText[start].unicode() <= 32)
            ++start;
    if (ARight)
        while (end > start && AText[end - 1].unicode() <= 32)
            --end;
    return AText.mid(start, end - start);
}

// Marks a day count as a date; TVar built straight from the double would be a plain real.
TVar DateValue(double ADays) { return TVar::FromDate(ADays); }

// Conversions come in up to three forms on top of the same ScriptOps parser: the plain one raises
// an error, Def returns the caller's default and Try reports success as a Boolean. Bodies use the
// Raw readers for parameters with a concrete type and the As or Is methods for Variant ones, so a
// new parameter type in a heading calls for a matching reader.
void RegisterConversions(TScriptEnginePrivate& E)
{
    Add(E, "function IntToStr(const AValue: Integer): string",
        [](TScriptCall& C) { return TVar(QString::number(C[0].RawInteger())); });
    Add(E, "function StrToInt(const S: string): Integer", [](TScriptCall& C) {
        qint64 v;
        // v has no value until the parser succeeds, so it may be read only after this test. The
        // quoted text is cut to 60 characters to keep the message short.
        if (!ScriptOps::TryStrToIntText(C[0].RawString(), v))
            throw ScriptRuntimeError(
                QStringLiteral("'%1' is not a valid integer value").arg(C[0].RawString().left(60)));
        return TVar(v);
    });
    Add(E, "function StrToIntDef(const S: string; const ADefault: Integer): Integer", [](TScriptCall& C) {
        qint64 v;
        return ScriptOps::TryStrToIntText(C[0].RawString(), v) ? TVar(v) : C[1];
    });
    Add(E, "function FloatToStr(const AValue: Double): string",
        [](TScriptCall& C) { return TVar(ScriptOps::FloatToText(C[0].RawDouble())); });
    Add(E, "function StrToFloat(const S: string): Double", [](TScriptCall& C) {
        double v;
        if (!ScriptOps::TryStrToFloatText(C[0].RawString(), v))
            throw ScriptRuntimeError(
                QStringLiteral("'%1' is not a valid floating point value").arg(C[0].RawString().left(60)));
        return TVar(v);
    });
    Add(E, "function StrToFloatDef(const S: string; const ADefault: Double): Double", [](TScriptCall& C) {
        double v;
        return ScriptOps::TryStrToFloatText(C[0].RawString(), v) ? TVar(v) : C[1];
    });
    Add(E, "function FormatFloat(const AFormat: string; const AValue: Double): string",
        [](TScriptCall& C) { return TVar(ScriptOps::FormatFloat(C[0].RawString(), C[1].RawDouble())); });
    Add(E, "function Format(const AFormat: string; const AArgs: array of const): string",
        [](TScriptCall& C) { return TVar(ScriptOps::Format(C[0].RawString(), C[1].RawArray())); });
    Add(E, "function VarToStr(const V: Variant): string", [](TScriptCall& C) { return TVar(C[0].AsString()); });
    // Only Null and Unassigned give the default; an empty string is a value and comes back as it
    // is.
    Add(E, "function VarToStrDef(const V: Variant; const ADefault: string): string",
        [](TScriptCall& C) { return C[0].IsNull() || C[0].IsUnassigned() ? C[1] : TVar(C[0].AsString()); });
    Add(E, "function DateToStr(const D: TDateTime): string",
        [](TScriptCall& C) { return TVar(ScriptOps::DateToText(C[0].RawDouble())); });
    Add(E, "function TimeToStr(const D: TDateTime): string",
        [](TScriptCall& C) { return TVar(ScriptOps::TimeToText(C[0].RawDouble())); });
    Add(E, "function DateTimeToStr(const D: TDateTime): string",
        [](TScriptCall& C) { return TVar(ScriptOps::DateTimeToText(C[0].RawDouble())); });
    Add(E, "function StrToDate(const S: string): TDateTime", [](TScriptCall& C) {
        TDateTime d;
        if (!ScriptOps::TryTextToDate(C[0].RawString(), d))
            throw ScriptRuntimeError(QStringLiteral("'%1' is not a valid date").arg(C[0].RawString().left(60)));
        return DateValue(d.Value());
    });
    Add(E, "function StrToDateDef(const S: string; const ADefault: TDateTime): TDateTime", [](TScriptCall& C) {
        TDateTime d;
        return ScriptOps::TryTextToDate(C[0].RawString(), d) ? DateValue(d.Value()) : C[1];
    });
    Add(E, "function StrToTime(const S: string): TDateTime", [](TScriptCall& C) {
        TDateTime d;
        if (!ScriptOps::TryTextToTime(C[0].RawString(), d))
            throw ScriptRuntimeError(QStringLiteral("'%1' is not a valid time").arg(C[0].RawString().left(60)));
        return DateValue(d.Value());
    });
    Add(E, "function StrToDateTime(const S: string): TDateTime", [](TScriptCall& C) {
        TDateTime d;
        if (!ScriptOps::TryTextToDateTime(C[0].RawString(), d))
            throw ScriptRuntimeError(
                QStringLiteral("'%1' is not a valid date and time").arg(C[0].RawString().left(60)));
        return DateValue(d.Value());
    });
    Add(E, "function FormatDateTime(const AFormat: string; const D: TDateTime): string", [](TScriptCall& C) {
        // The result's length isn't known beforehand, so 16 characters are allowed for each one of
        // the format. With a limit of 1600, a format of more than 100 characters is refused even
        // if its result would be short.
        CheckLength(C, C[0].RawString().size() * 16);
        return TVar(ScriptOps::FormatDateTime(C[0].RawString(), C[1].RawDouble()));
    });
    // True is written as -1 unless the words are asked for; these are always English, whatever the
    // regional settings.
    Add(E, "function BoolToStr(const B: Boolean; const AUseBoolStrs: Boolean = False): string", [](TScriptCall& C) {
        if (C[1].RawBoolean())
            return TVar(C[0].RawBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
        return TVar(C[0].RawBoolean() ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    // Wraps the text in a variant so that it is read by the same rules as a text used as a Boolean
    // elsewhere.
    Add(E, "function StrToBool(const S: string): Boolean",
        [](TScriptCall& C) { return TVar(TVar(C[0].RawString()).AsBoolean()); });
    Add(E, "function IntToHex(const AValue: Integer; const ADigits: Integer = 1): string", [](TScriptCall& C) {
        // The width is only a minimum, since rightJustified pads but doesn't cut here: 255 with 4
        // digits gives 00FF, with 1 digit FF. A negative number is written as its 64-bit pattern,
        // so -1 gives sixteen F's.
        const int digits = static_cast<int>(std::clamp<qint64>(C[1].RawInteger(), 0, 32));
        return TVar(QString::number(static_cast<quint64>(C[0].RawInteger()), 16)
                        .toUpper()
                        .rightJustified(digits, QLatin1Char('0')));
    });
    // C[1] is the var parameter, and assigning to it is how the value gets out. After a failure it
    // is left untouched, so the script's variable keeps what it had; the other Try routines do the
    // same.
    Add(E, "function TryStrToInt(const S: string; var AValue: Integer): Boolean", [](TScriptCall& C) {
        qint64 v;
        if (!ScriptOps::TryStrToIntText(C[0].RawString(), v))
            return TVar(false);
        C[1] = TVar(v);
        return TVar(true);
    });
    Add(E, "function TryStrToFloat(const S: string; var AValue: Double): Boolean", [](TScriptCall& C) {
        double v;
        if (!ScriptOps::TryStrToFloatText(C[0].RawString(), v))
            return TVar(false);
        C[1] = TVar(v);
        return TVar(true);
    });
    Add(E, "function TryStrToDate(const S: string; var AValue: TDateTime): Boolean", [](TScriptCall& C) {
        TDateTime d;
        if (!ScriptOps::TryTextToDate(C[0].RawString(), d))
            return TVar(false);
        C[1] = DateValue(d.Value());
        return TVar(true);
    });
    // Money amounts are ordinary Doubles here, so CurrToStr and StrToCurr work exactly like
    // FloatToStr and StrToFloat and round nothing to cents.
    Add(E, "function CurrToStr(const AValue: Double): string",
        [](TScriptCall& C) { return TVar(ScriptOps::FloatToText(C[0].RawDouble())); });
    Add(E, "function StrToCurr(const S: string): Double", [](TScriptCall& C) {
        double v;
        if (!ScriptOps::TryStrToFloatText(C[0].RawString(), v))
            throw ScriptRuntimeError(
                QStringLiteral("'%1' is not a valid floating point value").arg(C[0].RawString().left(60)));
        return TVar(v);
    });
    Add(E, "function VarIsNull(const V: Variant): Boolean", [](TScriptCall& C) { return TVar(C[0].IsNull()); });
    Add(E, "function VarIsEmpty(const V: Variant): Boolean", [](TScriptCall& C) { return TVar(C[0].IsUnassigned()); });
    Add(E, "function Null: Variant", [](TScriptCall&) { return TVar::Null(); });
    Add(E, "function Unassigned: Variant", [](TScriptCall&) { return TVar(); });
    // An object counts by its instance pointer; anything else is assigned unless it is Null or
    // Unassigned. Zero and the empty string therefore count as assigned.
    Add(E, "function Assigned(const P: Variant): Boolean", [](TScriptCall& C) {
        return TVar(C[0].IsObject() ? C[0].Instance() != nullptr : !(C[0].IsNull() || C[0].IsUnassigned()));
    });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which doesn't fit a handler.
    Add(E, "procedure RaiseException(const AMessage: string)",
        [](TScriptCall& C) -> TVar { throw EScriptError(EScriptError::TKind::Raised, C[0].RawString()); });
}

// Positions in these routines count from 1 as in Pascal, while QString counts from 0, hence the
// steps of one in both directions. Lengths and positions are in UTF-16 units, so a character
// outside the basic plane counts as two.
void RegisterStrings(TScriptEnginePrivate& E)
{
    // Counts the elements of an array. Any other value is measured by its text, so the number 123
    // has length 3.
    Add(E, "function Length(const S: Variant): Integer", [](TScriptCall& C) {
        if (C[0].Type() == TVar::TType::Array)
            return TVar(static_cast<qint64>(C[0].RawArray().size()));
        return TVar(static_cast<qint64>(C[0].AsString().size()));
    });
    Add(E, "function Copy(const S: string; const AIndex: Integer; const ACount: Integer = MaxInt): string",
        [](TScriptCall& C) {
            const QString& s = C[0].RawString();
            // A start below 1 is moved to 1 without shortening the count: Copy('abcdef', 0, 2)
            // gives ab.
            const qint64 index = std::max<qint64>(C[1].RawInteger(), 1);
            const qint64 count = C[2].RawInteger();
            if (index > s.size() || count <= 0)
                return TVar(QString());
            // The count is cut to the text's length so that the MaxInt default fits the index
            // type; mid itself stops at the end of the text.
            return TVar(
                s.mid(static_cast<qsizetype>(index - 1), static_cast<qsizetype>(std::min<qint64>(count, s.size()))));
        });
    Add(E, "function Pos(const ASubStr, S: string): Integer", [](TScriptCall& C) {
        // indexOf would find an empty text at the very start and the result would be 1, so this
        // case is answered first. A miss gives -1, which the added 1 turns into 0.
        if (C[0].RawString().isEmpty())
            return TVar(qint64(0));
        return TVar(static_cast<qint64>(C[1].RawString().indexOf(C[0].RawString()) + 1));
    });
    // The search starts at AOffset, but the result still counts from the start of S: PosEx('a',
    // 'banana', 3) gives 4. An offset outside the text gives 0.
    Add(E, "function PosEx(const ASubStr, S: string; const AOffset: Integer = 1): Integer", [](TScriptCall& C) {
        const qint64 offset = C[2].RawInteger();
        if (C[0].RawString().isEmpty() || offset < 1 || offset > C[1].RawString().size())
            return TVar(qint64(0));
        return TVar(
            static_cast<qint64>(C[1].RawString().indexOf(C[0].RawString(), static_cast<qsizetype>(offset - 1)) + 1));
    });
    Add(E, "procedure Delete(var S: string; const AIndex, ACount: Integer)", [](TScriptCall& C) {
        QString s = C[0].RawString();
        const qint64 index = C[1].RawInteger(), count = C[2].RawInteger();
        // A start outside the text removes nothing, where Copy would move it to 1. A count
        // reaching past the end removes the rest.
        if (index >= 1 && index <= s.size() && count > 0)
            s.remove(static_cast<qsizetype>(index - 1), static_cast<qsizetype>(std::min<qint64>(count, s.size())));
        C[0] = TVar(s);
        return TVar();
    });
    Add(E, "procedure Insert(const ASource: string; var S: string; const AIndex: Integer)", [](TScriptCall& C) {
        CheckLength(C, C[0].RawString().size() + C[1].RawString().size());
        QString s = C[1].RawString();
        // An index below 1 puts the text in front, and one past the end appends it. The upper
        // bound is the size plus one because the place after the last character is valid too.
        const qint64 index = std::clamp<qint64>(C[2].RawInteger(), 1, s.size() + 1);
        s.insert(static_cast<qsizetype>(index - 1), C[0].RawString());
        C[1] = TVar(s);
        return TVar();
    });
    Add(E, "function Trim(const S: string): string",
        [](TScriptCall& C) { return TVar(TrimText(C[0].RawString(), true, true)); });
    Add(E, "function TrimLeft(const S: string): string",
        [](TScriptCall& C) { return TVar(TrimText(C[0].RawString(), true, false)); });
    Add(E, "function TrimRight(const S: string): string",
        [](TScriptCall& C) { return TVar(TrimText(C[0].RawString(), false, true)); });
    Add(E, "function UpperCase(const S: string): string",
        [](TScriptCall& C) { return TVar(C[0].RawString().toUpper()); });
    Add(E, "function LowerCase(const S: string): string",
        [](TScriptCall& C) { return TVar(C[0].RawString().toLower()); });
    Add(E, "function AnsiUpperCase(const S: string): string",
        [](TScriptCall& C) { return TVar(C[0].RawString().toUpper()); });
    Add(E, "function AnsiLowerCase(const S: string): string",
        [](TScriptCall& C) { return TVar(C[0].RawString().toLower()); });
    Add(E, "function StringReplace(const S, AOldPattern, ANewPattern: string; const AFlags: Variant): string",
        [](TScriptCall& C) {
            // The flags are a bit mask: 1 replaces every match instead of the first, 2 ignores
            // case. A set such as [1, 2] arrives as an array and is merged to 3, a single flag may
            // come as a number, and an unassigned value means no flags.
            qint64 flags = 0;
            if (C[3].Type() == TVar::TType::Array) {
                for (const TVar& f : C[3].RawArray())
                    flags |= f.AsInteger();
            } else if (!C[3].IsUnassigned()) {
                flags = C[3].AsInteger();
            }
            const QString& s = C[0].RawString();
            const QString& from = C[1].RawString();
            const QString& to = C[2].RawString();
            // An empty pattern matches everywhere without using up a character, so the loop below
            // would never move on.
            if (from.isEmpty())
                return C[0];
            const Qt::CaseSensitivity cs = (flags & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            QString out;
            qsizetype at = 0;
            for (;;) {
                const qsizetype hit = s.indexOf(from, at, cs);
                if (hit < 0)
                    break;
                // Tested before each append, so a short pattern with a long replacement stops at
                // the limit instead of growing in memory first.
                CheckLength(C, out.size() + (hit - at) + to.size());
                out += QStringView(s).mid(at, hit - at);
                out += to;
                // The search goes on after the match in the source and never looks at the
                // replacement: every a replaced by aa turns aba into aabaa and the loop still
                // ends.
                at = hit + from.size();
                if (!(flags & 1))
                    break;
            }
            // What follows the last match is still to be copied; without any match this is the
            // whole text.
            CheckLength(C, out.size() + (s.size() - at));
            out += QStringView(s).mid(at);
            return TVar(out);
        });
    Add(E, "function QuotedStr(const S: string): string", [](TScriptCall& C) {
        QString s = C[0].RawString();
        // Quotes are doubled before the outer ones are added, so it's becomes 'it''s', which the
        // lexer reads back as the same text.
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        CheckLength(C, s.size() + 2);
        return TVar(QLatin1Char('\'') + s + QLatin1Char('\''));
    });
    Add(E, "function Chr(const ACode: Integer): Char", [](TScriptCall& C) {
        const qint64 code = C[0].RawInteger();
        // The result is a single UTF-16 unit, the same range as the # codes of the lexer.
        if (code < 0 || code > 0xFFFF)
            throw ScriptRuntimeError(QStringLiteral("Character code out of range: %1").arg(code));
        return TVar(QString(QChar(static_cast<char16_t>(code))));
    });
    // Accepts a string of exactly one character, a Boolean or an integer, which is returned as it
    // is. An empty string and a real are errors, not zero.
    Add(E, "function Ord(const AValue: Variant): Integer", [](TScriptCall& C) {
        const TVar& v = C[0];
        if (v.IsString()) {
            if (v.RawString().size() != 1)
                throw ScriptRuntimeError(
                    QStringLiteral("Ordinal type required: '%1' is not one character").arg(v.RawString().left(40)));
            return TVar(static_cast<qint64>(v.RawString()[0].unicode()));
        }
        if (v.Type() == TVar::TType::Boolean)
            return TVar(qint64(v.RawBoolean() ? 1 : 0));
        if (v.Type() == TVar::TType::Integer)
            return v;
        throw ScriptRuntimeError(QStringLiteral("Ordinal type required"));
    });
    Add(E, "function AnsiPos(const ASubStr, S: string): Integer", [](TScriptCall& C) {
        if (C[0].RawString().isEmpty())
            return TVar(qint64(0));
        return TVar(static_cast<qint64>(C[1].RawString().indexOf(C[0].RawString()) + 1));
    });
    Add(E, "function AnsiCompareText(const S1, S2: string): Integer", [](TScriptCall& C) {
        const int c = C[0].RawString().compare(C[1].RawString(), Qt::CaseInsensitive);
        // Brought down to -1, 0 or 1. CompareText and CompareStr pass on Qt's number as it is, so
        // scripts should rely on its sign only.
        return TVar(qint64(c < 0 ? -1 : (c > 0 ? 1 : 0)));
    });
    Add(E, "function AnsiSameText(const S1, S2: string): Boolean",
        [](TScriptCall& C) { return TVar(C[0].RawString().compare(C[1].RawString(), Qt::CaseInsensitive) == 0); });
    Add(E, "function CompareText(const S1, S2: string): Integer", [](TScriptCall& C) {
        return TVar(static_cast<qint64>(C[0].RawString().compare(C[1].RawString(), Qt::CaseInsensitive)));
    });
    Add(E, "function CompareStr(const S1, S2: string): Integer", [](TScriptCall& C) {
        return TVar(static_cast<qint64>(C[0].RawString().compare(C[1].RawString(), Qt::CaseSensitive)));
    });
    Add(E, "function SameText(const S1, S2: string): Boolean",
        [](TScriptCall& C) { return TVar(C[0].RawString().compare(C[1].RawString(), Qt::CaseInsensitive) == 0); });
    Add(E, "function StringOfChar(const C: Char; const ACount: Integer): string", [](TScriptCall& C) {
        // A negative count means none, and the length is checked before the text is allocated.
        // Only the first character of the first argument is repeated.
        const qint64 n = std::max<qint64>(C[1].RawInteger(), 0);
        CheckLength(C, n);
        if (C[0].RawString().isEmpty())
            return TVar(QString());
        return TVar(QString(static_cast<qsizetype>(n), C[0].RawString()[0]));
    });
    // The count is clamped because QString::left and right return the whole text for a negative
    // count, where the script is to get an empty one. RightStr does the same.
    Add(E, "function LeftStr(const S: string; const ACount: Integer): string", [](TScriptCall& C) {
        return TVar(C[0].RawString().left(
            static_cast<qsizetype>(std::clamp<qint64>(C[1].RawInteger(), 0, C[0].RawString().size()))));
    });
    Add(E, "function RightStr(const S: string; const ACount: Integer): string", [](TScriptCall& C) {
        return TVar(C[0].RawString().right(
            static_cast<qsizetype>(std::clamp<qint64>(C[1].RawInteger(), 0, C[0].RawString().size()))));
    });
}

// Routines with Variant parameters work through the ScriptOps operators or look at the type
// themselves, so integers can stay integers. Those declared Double compute in floating point and
// refuse arguments outside the domain where they test for it.
void RegisterArithmetic(TScriptEnginePrivate& E)
{
    // Goes through the scripts' own addition, so X follows the type rules of X + N and need not be
    // an integer. Dec does the same with subtraction.
    Add(E, "procedure Inc(var X: Variant; const N: Integer = 1)", [](TScriptCall& C) {
        C[0] = ScriptOps::Add(C[0], C[1]);
        return TVar();
    });
    Add(E, "procedure Dec(var X: Variant; const N: Integer = 1)", [](TScriptCall& C) {
        C[0] = ScriptOps::Subtract(C[0], C[1]);
        return TVar();
    });
    Add(E, "function Abs(const X: Variant): Variant", [](TScriptCall& C) {
        const TVar& v = C[0];
        if (v.Type() == TVar::TType::Integer) {
            // The smallest 64-bit integer has no positive counterpart, and negating it would be
            // undefined behaviour in C++.
            if (v.RawInteger() == std::numeric_limits<qint64>::min())
                throw ScriptRuntimeError(QStringLiteral("Integer overflow"));
            return TVar(v.RawInteger() < 0 ? -v.RawInteger() : v.RawInteger());
        }
        // Null passes through as Null; other values are converted to a real.
        if (v.IsNull())
            return v;
        return TVar(std::fabs(v.AsDouble()));
    });
    Add(E, "function Round(const X: Double): Integer",
        [](TScriptCall& C) { return TVar(ScriptOps::RoundToInteger(C[0].RawDouble())); });
    Add(E, "function Trunc(const X: Double): Integer",
        [](TScriptCall& C) { return TVar(ScriptOps::TruncToInteger(C[0].RawDouble())); });
    Add(E, "function Int(const X: Double): Double", [](TScriptCall& C) { return TVar(std::trunc(C[0].RawDouble())); });
    // The fraction keeps the sign of X, so Int(X) + Frac(X) gives X again: -2.75 splits into -2
    // and -0.75.
    Add(E, "function Frac(const X: Double): Double",
        [](TScriptCall& C) { return TVar(C[0].RawDouble() - std::trunc(C[0].RawDouble())); });
    // Rounds up first and then uses the conversion of Trunc to get an integer: -1.5 gives -1,
    // where Floor gives -2.
    Add(E, "function Ceil(const X: Double): Integer",
        [](TScriptCall& C) { return TVar(ScriptOps::TruncToInteger(std::ceil(C[0].RawDouble()))); });
    Add(E, "function Floor(const X: Double): Integer",
        [](TScriptCall& C) { return TVar(ScriptOps::TruncToInteger(std::floor(C[0].RawDouble()))); });
    Add(E, "function Sqrt(const X: Double): Double", [](TScriptCall& C) {
        if (C[0].RawDouble() < 0)
            throw ScriptRuntimeError(QStringLiteral("Invalid floating point operation"));
        return TVar(std::sqrt(C[0].RawDouble()));
    });
    Add(E, "function Sqr(const X: Variant): Variant", [](TScriptCall& C) { return ScriptOps::Multiply(C[0], C[0]); });
    Add(E, "function Power(const ABase, AExponent: Double): Double", [](TScriptCall& C) {
        const double r = std::pow(C[0].RawDouble(), C[1].RawDouble());
        // One test after the fact covers the different failures: an overflow, zero to a negative
        // power and a negative base with a fractional exponent all give an infinity or a NaN.
        if (!std::isfinite(r))
            throw ScriptRuntimeError(QStringLiteral("Invalid floating point operation"));
        return TVar(r);
    });
    Add(E, "function Exp(const X: Double): Double", [](TScriptCall& C) { return TVar(std::exp(C[0].RawDouble())); });
    Add(E, "function Ln(const X: Double): Double", [](TScriptCall& C) {
        if (C[0].RawDouble() <= 0)
            throw ScriptRuntimeError(QStringLiteral("Invalid floating point operation"));
        return TVar(std::log(C[0].RawDouble()));
    });
    // When the values are equal or can't be compared, the first argument is returned, and Max does
    // likewise. The result is the argument itself, with its own type.
    Add(E, "function Min(const A, B: Variant): Variant", [](TScriptCall& C) {
        int c = 0;
        return ScriptOps::TryCompare(C[0], C[1], c) && c > 0 ? C[1] : C[0];
    });
    Add(E, "function Max(const A, B: Variant): Variant", [](TScriptCall& C) {
        int c = 0;
        return ScriptOps::TryCompare(C[0], C[1], c) && c < 0 ? C[1] : C[0];
    });
    // The lowest bit also works for negative numbers, whereas the remainder of -3 by 2 is -1 in
    // C++ and would fail a test against 1.
    Add(E, "function Odd(const X: Integer): Boolean",
        [](TScriptCall& C) { return TVar((C[0].RawInteger() & 1) != 0); });
}

// Builds a date at midnight from parts that need not form a real day: 29 February 2023 raises an
// error rather than moving to March. The year limits are separate because QDate accepts years
// beyond 9999.
TDateTime EncodeChecked(int AYear, int AMonth, int ADay)
{
    const QDate d(AYear, AMonth, ADay);
    if (!d.isValid() || AYear < 1 || AYear > 9999)
        throw ScriptRuntimeError(QStringLiteral("Invalid argument to date encode"));
    return TDateTime::FromDateAndTime(d);
}

// Narrows to int without wrapping around. A plain cast would turn month 4294967297 into 1 and
// accept it; here it becomes 1000000 and fails the validity test that follows.
int Clamp(qint64 AValue) { return static_cast<int>(std::clamp<qint64>(AValue, -1000000, 1000000)); }

// A date is a count of days with the time of day as its fraction. Routines that take a date apart
// pass it through CheckedDate first, so a count that no calendar can show raises an error instead
// of giving a meaningless year or hour.
void RegisterDates(TScriptEnginePrivate& E)
{
    // Now, Date and Time each read the clock anew. A script that adds Date and Time can get
    // readings from either side of midnight, which a single Now can't.
    Add(E, "function Now: TDateTime", [](TScriptCall&) { return DateValue(TClock::Now().Value()); });
    Add(E, "function Date: TDateTime", [](TScriptCall&) { return DateValue(TClock::Now().DateOnly().Value()); });
    Add(E, "function Time: TDateTime", [](TScriptCall&) { return DateValue(TClock::Now().TimeOnly().Value()); });
    Add(E, "function EncodeDate(const AYear, AMonth, ADay: Integer): TDateTime", [](TScriptCall& C) {
        return DateValue(
            EncodeChecked(Clamp(C[0].RawInteger()), Clamp(C[1].RawInteger()), Clamp(C[2].RawInteger())).Value());
    });
    Add(E, "procedure DecodeDate(const D: TDateTime; var AYear, AMonth, ADay: Word)", [](TScriptCall& C) {
        // Checked before the var parameters are written, so they keep their old values if the date
        // is refused.
        const QDate d = TDateTime(ScriptOps::CheckedDate(C[0].RawDouble())).DatePart();
        C[1] = TVar(qint64(d.year()));
        C[2] = TVar(qint64(d.month()));
        C[3] = TVar(qint64(d.day()));
        return TVar();
    });
    Add(E, "function EncodeTime(const AHour, AMin, ASec, AMSec: Integer): TDateTime", [](TScriptCall& C) {
        const QTime t(Clamp(C[0].RawInteger()), Clamp(C[1].RawInteger()), Clamp(C[2].RawInteger()),
                      Clamp(C[3].RawInteger()));
        // QTime takes hours 0 to 23, minutes and seconds 0 to 59 and milliseconds 0 to 999, so
        // 24:00 is an error.
        if (!t.isValid())
            throw ScriptRuntimeError(QStringLiteral("Invalid argument to time encode"));
        // The time becomes a fraction of a day: 6:00 is 21600000 of 86400000 milliseconds, or
        // 0.25.
        return DateValue(t.msecsSinceStartOfDay() / TDateTime::MSecsPerDay);
    });
    Add(E, "procedure DecodeTime(const D: TDateTime; var AHour, AMin, ASec, AMSec: Word)", [](TScriptCall& C) {
        const QTime t = TDateTime(ScriptOps::CheckedDate(C[0].RawDouble())).TimePart();
        C[1] = TVar(qint64(t.hour()));
        C[2] = TVar(qint64(t.minute()));
        C[3] = TVar(qint64(t.second()));
        C[4] = TVar(qint64(t.msec()));
        return TVar();
    });
    Add(E, "function DayOfWeek(const D: TDateTime): Integer", [](TScriptCall& C) {
        // Qt counts from Monday as 1 to Sunday as 7, the scripts from Sunday as 1 to Saturday as
        // 7. The remainder turns Sunday's 7 into 0 and then 1, and Monday's 1 becomes 2.
        return TVar(qint64(TDateTime(ScriptOps::CheckedDate(C[0].RawDouble())).DatePart().dayOfWeek() % 7 + 1));
    });
    // Whole days are added to the count, so the time of day is kept. A negative number goes back.
    Add(E, "function IncDay(const D: TDateTime; const ANumberOfDays: Integer = 1): TDateTime",
        [](TScriptCall& C) { return DateValue(C[0].RawDouble() + static_cast<double>(C[1].RawInteger())); });
    Add(E, "function IncMonth(const D: TDateTime; const ANumberOfMonths: Integer = 1): TDateTime", [](TScriptCall& C) {
        const TDateTime dt(ScriptOps::CheckedDate(C[0].RawDouble()));
        // When the target month is shorter, addMonths takes its last day: 31 January plus one
        // month gives 28 or 29 February. Going a month back from there doesn't return to the 31st.
        const QDate d = dt.DatePart().addMonths(Clamp(C[1].RawInteger()));
        if (!d.isValid())
            throw ScriptRuntimeError(QStringLiteral("Invalid argument to date encode"));
        // The calendar step works on the date alone, so the time of day has to be put back.
        return DateValue(TDateTime::FromDateAndTime(d, dt.TimePart()).Value());
    });
    Add(E, "function YearOf(const D: TDateTime): Integer", [](TScriptCall& C) {
        return TVar(qint64(TDateTime(ScriptOps::CheckedDate(C[0].RawDouble())).DatePart().year()));
    });
    Add(E, "function MonthOf(const D: TDateTime): Integer", [](TScriptCall& C) {
        return TVar(qint64(TDateTime(ScriptOps::CheckedDate(C[0].RawDouble())).DatePart().month()));
    });
    Add(E, "function DayOf(const D: TDateTime): Integer", [](TScriptCall& C) {
        return TVar(qint64(TDateTime(ScriptOps::CheckedDate(C[0].RawDouble())).DatePart().day()));
    });
}

} // namespace

// The one entry point of the library. A new routine goes into the group it belongs to; a new group
// has to be called here, or scripts won't know its routines.
void RegisterStandardRoutines(TScriptEnginePrivate& AEngine)
{
    RegisterConversions(AEngine);
    RegisterStrings(AEngine);
    RegisterArithmetic(AEngine);
    RegisterDates(AEngine);
}

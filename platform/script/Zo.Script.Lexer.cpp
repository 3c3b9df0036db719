/*
 * Turns script source into a flat list of tokens and gives tokens their names for messages. Each
 * ScriptTokenize call makes one lexer, whose Run skips blanks and comments, notes the position,
 * lets Next read one token and repeats until an end-of-script token closes the list. Next chooses
 * by the first character and hands numbers and strings to their own readers. All of them share one
 * cursor and the line counters, so code that steps over a newline must report it first or later
 * positions go wrong. Input that is refused throws a compile error, and no partial list comes
 * back.
 */
#include "Zo.Script.Lexer.h"

#include "Zo.Script.Error.h"

#include <cmath>

namespace {

// Maps the lower-case spelling of a keyword to its kind, so a caller must lower the text first or
// END would pass for an identifier. The words forward, on and out have kinds in the enum but no
// entry here, so they come out as identifiers. ScriptTokKindDisplay searches the same table by
// value, which works because no kind is entered twice.
const QHash<QString, TScriptTok>& Keywords()
{
    // Built on the first call and kept. Next calls this function twice for one lookup and compares
    // the iterators, which is valid only because both calls return the same object.
    static const QHash<QString, TScriptTok> keywords{
        {QStringLiteral("and"), TScriptTok::KwAnd},
        {QStringLiteral("array"), TScriptTok::KwArray},
        {QStringLiteral("begin"), TScriptTok::KwBegin},
        {QStringLiteral("break"), TScriptTok::KwBreak},
        {QStringLiteral("case"), TScriptTok::KwCase},
        {QStringLiteral("class"), TScriptTok::KwClass},
        {QStringLiteral("const"), TScriptTok::KwConst},
        {QStringLiteral("constructor"), TScriptTok::KwConstructor},
        {QStringLiteral("continue"), TScriptTok::KwContinue},
        {QStringLiteral("div"), TScriptTok::KwDiv},
        {QStringLiteral("do"), TScriptTok::KwDo},
        {QStringLiteral("downto"), TScriptTok::KwDownto},
        {QStringLiteral("else"), TScriptTok::KwElse},
        {QStringLiteral("end"), TScriptTok::KwEnd},
        {QStringLiteral("except"), TScriptTok::KwExcept},
        {QStringLiteral("exit"), TScriptTok::KwExit},
        {QStringLiteral("finally"), TScriptTok::KwFinally},
        {QStringLiteral("for"), TScriptTok::KwFor},
        {QStringLiteral("function"), TScriptTok::KwFunction},
        {QStringLiteral("goto"), TScriptTok::KwGoto},
        {QStringLiteral("if"), TScriptTok::KwIf},
        {QStringLiteral("implementation"), TScriptTok::KwImplementation},
        {QStringLiteral("in"), TScriptTok::KwIn},
        {QStringLiteral("interface"), TScriptTok::KwInterface},
        {QStringLiteral("is"), TScriptTok::KwIs},
        {QStringLiteral("as"), TScriptTok::KwAs},
        {QStringLiteral("label"), TScriptTok::KwLabel},
        {QStringLiteral("mod"), TScriptTok::KwMod},
        {QStringLiteral("nil"), TScriptTok::KwNil},
        {QStringLiteral("not"), TScriptTok::KwNot},
        {QStringLiteral("of"), TScriptTok::KwOf},
        {QStringLiteral("or"), TScriptTok::KwOr},
        {QStringLiteral("procedure"), TScriptTok::KwProcedure},
        {QStringLiteral("program"), TScriptTok::KwProgram},
        {QStringLiteral("raise"), TScriptTok::KwRaise},
        {QStringLiteral("record"), TScriptTok::KwRecord},
        {QStringLiteral("repeat"), TScriptTok::KwRepeat},
        {QStringLiteral("shl"), TScriptTok::KwShl},
        {QStringLiteral("shr"), TScriptTok::KwShr},
        {QStringLiteral("then"), TScriptTok::KwThen},
        {QStringLiteral("to"), TScriptTok::KwTo},
        {QStringLiteral("try"), TScriptTok::KwTry},
        {QStringLiteral("type"), TScriptTok::KwType},
        {QStringLiteral("unit"), TScriptTok::KwUnit},
        {QStringLiteral("until"), TScriptTok::KwUntil},
        {QStringLiteral("uses"), TScriptTok::KwUses},
        {QStringLiteral("var"), TScriptTok::KwVar},
        {QStringLiteral("while"), TScriptTok::KwWhile},
        {QStringLiteral("with"), TScriptTok::KwWith},
        {QStringLiteral("xor"), TScriptTok::KwXor},
    };
    return keywords;
}

// Letters of any script (a user may name a variable "preço"), digits after the first character.
bool IsIdentStart(QChar c) { return c == QLatin1Char('_') || c.isLetter(); }
// A digit continues an identifier but can't start one: x2 is a single identifier, while 2x goes to
// Number, which refuses it.
bool IsIdentPart(QChar c) { return IsIdentStart(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }
// Only 0 to 9 count. QChar::isDigit would also let the digits of other scripts into number
// literals.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Reads one source once, from front to back. Nothing resets the cursor, so a second Run on the
// same object would return just the end-of-script token.
class TLexer
{
public:
    TLexer(const QString& ASource, const QString& AUnit) : FSrc(ASource), FUnit(AUnit) {}

    // For "x := 1" the result is identifier, assign, integer, end of script. The last token is
    // always EndOfScript, even for an empty source, so a reader of the list can stop on it without
    // testing the size.
    QVector<TScriptToken> Run()
    {
        QVector<TScriptToken> tokens;
        for (;;) {
            SkipBlanks();
            TScriptToken t;
            // Taken after the blanks and before Next moves the cursor, so the token and its errors
            // point at its first character.
            t.Line = FLine;
            t.Column = Col();
            if (FPos >= FSrc.size()) {
                t.Kind = TScriptTok::EndOfScript;
                tokens.push_back(t);
                return tokens;
            }
            // Next has to move the cursor by at least one character or throw; otherwise this loop
            // would never end.
            Next(t);
            tokens.push_back(std::move(t));
        }
    }

private:
    // Counts from 1 in UTF-16 units, a tab being one. In "a" newline "bc" the second line starts
    // at index 2, so the c at index 3 is in column 2.
    int Col() const { return FPos - FLineStart + 1; }
    // Looks ahead without a bounds test by the caller: past the end it gives the null character,
    // which is no digit, letter or symbol tested here. Offsets must not be negative.
    QChar At(int AOffset = 0) const
    {
        const int p = FPos + AOffset;
        return p < FSrc.size() ? FSrc[p] : QChar();
    }

    // Takes the position as arguments because the cursor is often well past the start of the
    // faulty text by now. It never returns, so callers need no return after it.
    [[noreturn]] void Fail(const QString& AMessage, int ALine, int ACol)
    {
        throw EScriptError(EScriptError::TKind::Compile, AMessage, ALine, ACol, FUnit);
    }

    // Records that the newline at APos ends a line. The cursor itself isn't moved; the caller
    // still has to step over the character.
    void NewLineAt(int APos)
    {
        ++FLine;
        FLineStart = APos + 1;
    }

    // Uses up any mix of blanks and comments in one call. A slash or parenthesis that opens no
    // comment is left for Next. A carriage return is just a blank, so lines are counted by line
    // feeds alone.
    void SkipBlanks()
    {
        while (FPos < FSrc.size()) {
            const QChar c = FSrc[FPos];
            if (c == QLatin1Char('\n')) {
                NewLineAt(FPos);
                ++FPos;
            } else if (c.isSpace() || c == QChar(0xFEFF)) {
                ++FPos;
            } else if (c == QLatin1Char('/') && At(1) == QLatin1Char('/')) {
                // Stops in front of the line feed, so that the next turn of the outer loop counts
                // the line.
                while (FPos < FSrc.size() && FSrc[FPos] != QLatin1Char('\n'))
                    ++FPos;
            } else if (c == QLatin1Char('{')) {
                SkipComment(1, QStringLiteral("}"));
            } else if (c == QLatin1Char('(') && At(1) == QLatin1Char('*')) {
                SkipComment(2, QStringLiteral("*)"));
            } else {
                return;
            }
        }
    }

    // Skips to the first matching close, so comments of one kind don't nest, and the other kind's
    // closing mark is ignored. An unterminated comment is reported where it opened, not at the end
    // of the source.
    void SkipComment(int AOpenLength, const QString& AClose)
    {
        const int line = FLine, col = Col();
        // A dollar sign directly after the opening marks a directive; with a blank between them it
        // is an ordinary comment.
        if (At(AOpenLength) == QLatin1Char('$'))
            Fail(QStringLiteral("Compiler directives are not supported"), line, col);
        // The whole opening is passed before the search for the close, so the star in "(*)"
        // doesn't serve both and the comment stays open.
        FPos += AOpenLength;
        for (;;) {
            if (FPos >= FSrc.size())
                Fail(QStringLiteral("Unterminated comment"), line, col);
            // Comments may run over several lines, and the lines inside them must be counted for
            // the tokens that follow.
            if (FSrc[FPos] == QLatin1Char('\n'))
                NewLineAt(FPos);
            if (FSrc.mid(FPos, AClose.size()) == AClose) {
                FPos += AClose.size();
                return;
            }
            ++FPos;
        }
    }

    // Expects the cursor on a character that is neither blank nor the start of a comment, as
    // SkipBlanks leaves it. Fills the kind, text and value of T, whose line and column are already
    // set, and leaves the cursor just after the token.
    void Next(TScriptToken& T)
    {
        const QChar c = FSrc[FPos];
        if (IsIdentStart(c)) {
            const int start = FPos;
            while (FPos < FSrc.size() && IsIdentPart(FSrc[FPos]))
                ++FPos;
            T.Text = FSrc.mid(start, FPos - start);
            // Only the lookup uses lower case; Text keeps the spelling of the source for messages.
            const auto it = Keywords().constFind(T.Text.toLower());
            T.Kind = it == Keywords().constEnd() ? TScriptTok::Identifier : it.value();
            return;
        }
        if (IsDigit(c)) {
            Number(T);
            return;
        }
        if (c == QLatin1Char('$')) {
            // The start lies after the dollar sign, so an unmoved cursor means that no digit
            // followed. The text is then cut from one character earlier to include the sign.
            const int start = ++FPos;
            quint64 v = 0;
            while (FPos < FSrc.size() && IsHexDigit(FSrc[FPos])) {
                // If one of the top four bits is set, multiplying by 16 would push it out of the
                // 64 bits, so the test comes before the next digit is added.
                if (v >> 60)
                    Fail(QStringLiteral("Integer constant too large"), T.Line, T.Column);
                v = v * 16 + static_cast<quint64>(QString(FSrc[FPos]).toInt(nullptr, 16));
                ++FPos;
            }
            if (FPos == start)
                Fail(QStringLiteral("Invalid hexadecimal number"), T.Line, T.Column);
            // Sixteen digits can fill all 64 bits but the value is signed: $7FFFFFFFFFFFFFFF is
            // the largest accepted, and $8000000000000000 is refused rather than turned negative.
            if (v > static_cast<quint64>(std::numeric_limits<qint64>::max()))
                Fail(QStringLiteral("Integer constant too large"), T.Line, T.Column);
            T.Kind = TScriptTok::IntLiteral;
            T.Int = static_cast<qint64>(v);
            T.Text = FSrc.mid(start - 1, FPos - start + 1);
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            String(T);
            return;
        }
        // The first character is passed here, so n is the one after it and the two-character
        // symbols need just one more step.
        ++FPos;
        const QChar n = At();
        T.Text = QString(c);
        switch (c.unicode()) {
        case '+':
            T.Kind = TScriptTok::Plus;
            return;
        case '-':
            T.Kind = TScriptTok::Minus;
            return;
        case '*':
            T.Kind = TScriptTok::Star;
            return;
        case '/':
            T.Kind = TScriptTok::Slash;
            return;
        case '=':
            T.Kind = TScriptTok::Equal;
            return;
        case ';':
            T.Kind = TScriptTok::Semicolon;
            return;
        case ',':
            T.Kind = TScriptTok::Comma;
            return;
        case '(':
            T.Kind = TScriptTok::LParen;
            return;
        case ')':
            T.Kind = TScriptTok::RParen;
            return;
        case '[':
            T.Kind = TScriptTok::LBracket;
            return;
        case ']':
            T.Kind = TScriptTok::RBracket;
            return;
        case '^':
            T.Kind = TScriptTok::Caret;
            return;
        case '@':
            T.Kind = TScriptTok::At;
            return;
        case '<':
            if (n == QLatin1Char('>')) {
                ++FPos;
                T.Kind = TScriptTok::NotEqual;
                T.Text = QStringLiteral("<>");
                return;
            }
            if (n == QLatin1Char('=')) {
                ++FPos;
                T.Kind = TScriptTok::LessEqual;
                T.Text = QStringLiteral("<=");
                return;
            }
            T.Kind = TScriptTok::Less;
            return;
        case '>':
            if (n == QLatin1Char('=')) {
                ++FPos;
                T.Kind = TScriptTok::GreaterEqual;
                T.Text = QStringLiteral(">=");
                return;
            }
            T.Kind = TScriptTok::Greater;
            return;
        case ':':
            if (n == QLatin1Char('=')) {
                ++FPos;
                T.Kind = TScriptTok::Assign;
                T.Text = QStringLiteral(":=");
                return;
            }
            T.Kind = TScriptTok::Colon;
            return;
        case '.':
            if (n == QLatin1Char('.')) {
                ++FPos;
                T.Kind = TScriptTok::DotDot;
                T.Text = QStringLiteral("..");
                return;
            }
            T.Kind = TScriptTok::Dot;
            return;
        default:
            break;
        }
        // Reached by characters that start no token, such as a closing brace without an opening
        // one. The code number helps when the character itself can't be seen.
        Fail(QStringLiteral("Illegal character in input: '%1' (#%2)").arg(QString(c), QString::number(c.unicode())),
             T.Line, T.Column);
    }

    // Reads an unsigned literal; a sign before it is a token of its own. A fraction or an exponent
    // makes it a real, even if the value is whole.
    void Number(TScriptToken& T)
    {
        const int start = FPos;
        while (FPos < FSrc.size() && IsDigit(FSrc[FPos]))
            ++FPos;
        bool isFloat = false;
        // A dot followed by a digit is a fraction; "1..5" is a range.
        if (At() == QLatin1Char('.') && IsDigit(At(1))) {
            isFloat = true;
            ++FPos;
            while (FPos < FSrc.size() && IsDigit(FSrc[FPos]))
                ++FPos;
        }
        // The exponent is taken only if a digit follows the letter and its optional sign: 2E5 is
        // the real 200000, while in 1e the letter stays unread and the check at the end refuses
        // it.
        if (At() == QLatin1Char('e') || At() == QLatin1Char('E')) {
            int k = 1;
            if (At(1) == QLatin1Char('+') || At(1) == QLatin1Char('-'))
                k = 2;
            if (IsDigit(At(k))) {
                isFloat = true;
                FPos += k;
                while (FPos < FSrc.size() && IsDigit(FSrc[FPos]))
                    ++FPos;
            }
        }
        T.Text = FSrc.mid(start, FPos - start);
        if (isFloat) {
            bool ok = false;
            T.Float = T.Text.toDouble(&ok);
            if (!ok || !std::isfinite(T.Float))
                Fail(QStringLiteral("Invalid floating point number: %1").arg(T.Text.left(40)), T.Line, T.Column);
            T.Kind = TScriptTok::FloatLiteral;
            return;
        }
        bool ok = false;
        // The largest decimal constant is 9223372036854775807.
        T.Int = T.Text.toLongLong(&ok);
        if (!ok)
            Fail(QStringLiteral("Integer constant too large"), T.Line, T.Column);
        T.Kind = TScriptTok::IntLiteral;
        // Refuses 12abc as a whole instead of splitting it into the number 12 and the identifier
        // abc.
        if (IsIdentStart(At()))
            Fail(QStringLiteral("Invalid number: '%1'").arg(T.Text.left(40) + At()), T.Line, T.Column);
    }

    // 'text' with '' for a quote, joined with #65 / #$41 character codes: 'a'#13#10'b'.
    void String(TScriptToken& T)
    {
        T.Kind = TScriptTok::StringLiteral;
        QString value;
        // Each turn reads one quoted part or one character code. Anything else ends the literal,
        // blanks included, so parts must touch to be joined.
        for (;;) {
            if (At() == QLatin1Char('\'')) {
                // Errors name the start of the faulty part, which may lie well after the start of
                // the whole literal.
                const int line = FLine, col = Col();
                ++FPos;
                for (;;) {
                    // A quoted part can't cross a line, so no line needs counting in here.
                    if (FPos >= FSrc.size() || FSrc[FPos] == QLatin1Char('\n'))
                        Fail(QStringLiteral("Unterminated string"), line, col);
                    if (FSrc[FPos] == QLatin1Char('\'')) {
                        // A quote ends the part unless another one follows: 'it''s' gives it's,
                        // and '''' gives a single quote.
                        if (At(1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    value += FSrc[FPos++];
                }
            } else if (At() == QLatin1Char('#')) {
                const int line = FLine, col = Col();
                ++FPos;
                quint32 code = 0;
                int digits = 0;
                if (At() == QLatin1Char('$')) {
                    ++FPos;
                    while (IsHexDigit(At())) {
                        code = code * 16 + static_cast<quint32>(QString(At()).toInt(nullptr, 16));
                        ++FPos;
                        // Seven hexadecimal digits take at most 28 bits, so the 32-bit code can't
                        // overflow before its range is checked.
                        if (++digits > 6)
                            break;
                    }
                } else {
                    while (IsDigit(At())) {
                        code = code * 10 + static_cast<quint32>(At().digitValue());
                        ++FPos;
                        // Stops after eight digits; 99999999 still fits in 32 bits.
                        if (++digits > 7)
                            break;
                    }
                }
                // A code stands for one UTF-16 unit, hence the limit. No digits at all, as in a
                // lone # or #$, is an error too.
                if (digits == 0 || code > 0xFFFF)
                    Fail(QStringLiteral("Invalid character code"), line, col);
                value += QChar(static_cast<char16_t>(code));
            } else {
                break;
            }
        }
        T.Text = value;
    }

    // A reference, not a copy: the source must outlive the lexer. ScriptTokenize meets this by
    // using the lexer only within its own call.
    const QString& FSrc;
    QString FUnit;
    int FPos = 0;
    int FLine = 1;
    // Index of the first character of the current line, from which Col counts.
    int FLineStart = 0;
};

} // namespace

QVector<TScriptToken> ScriptTokenize(const QString& ASource, const QString& AUnitName)
{
    return TLexer(ASource, AUnitName).Run();
}

// Names a kind when there is no token at hand, for instance one that was expected. Integers and
// reals share one name.
QString ScriptTokKindDisplay(TScriptTok AKind)
{
    switch (AKind) {
    case TScriptTok::EndOfScript:
        return QStringLiteral("end of script");
    case TScriptTok::Identifier:
        return QStringLiteral("identifier");
    case TScriptTok::IntLiteral:
    case TScriptTok::FloatLiteral:
        return QStringLiteral("number");
    case TScriptTok::StringLiteral:
        return QStringLiteral("string constant");
    case TScriptTok::Plus:
        return QStringLiteral("'+'");
    case TScriptTok::Minus:
        return QStringLiteral("'-'");
    case TScriptTok::Star:
        return QStringLiteral("'*'");
    case TScriptTok::Slash:
        return QStringLiteral("'/'");
    case TScriptTok::Equal:
        return QStringLiteral("'='");
    case TScriptTok::NotEqual:
        return QStringLiteral("'<>'");
    case TScriptTok::Less:
        return QStringLiteral("'<'");
    case TScriptTok::Greater:
        return QStringLiteral("'>'");
    case TScriptTok::LessEqual:
        return QStringLiteral("'<='");
    case TScriptTok::GreaterEqual:
        return QStringLiteral("'>='");
    case TScriptTok::Assign:
        return QStringLiteral("':='");
    case TScriptTok::Colon:
        return QStringLiteral("':'");
    case TScriptTok::Semicolon:
        return QStringLiteral("';'");
    case TScriptTok::Comma:
        return QStringLiteral("','");
    case TScriptTok::Dot:
        return QStringLiteral("'.'");
    case TScriptTok::DotDot:
        return QStringLiteral("'..'");
    case TScriptTok::LParen:
        return QStringLiteral("'('");
    case TScriptTok::RParen:
        return QStringLiteral("')'");
    case TScriptTok::LBracket:
        return QStringLiteral("'['");
    case TScriptTok::RBracket:
        return QStringLiteral("']'");
    case TScriptTok::Caret:
        return QStringLiteral("'^'");
    case TScriptTok::At:
        return QStringLiteral("'@'");
    default:
        break;
    }
    // The table is keyed by spelling, so finding the spelling of a kind takes a walk through it. A
    // kind without an entry gets the general word below.
    for (auto it = Keywords().constBegin(); it != Keywords().constEnd(); ++it)
        if (it.value() == AKind)
            return QStringLiteral("'%1'").arg(it.key());
    return QStringLiteral("token");
}

// Names a token that was actually read, by its own text where that helps. The content of a string
// literal is not shown.
QString ScriptTokenDisplay(const TScriptToken& AToken)
{
    switch (AToken.Kind) {
    case TScriptTok::EndOfScript:
        return QStringLiteral("end of script");
    case TScriptTok::StringLiteral:
        return QStringLiteral("string constant");
    case TScriptTok::Identifier:
    case TScriptTok::IntLiteral:
    case TScriptTok::FloatLiteral:
        return QStringLiteral("'%1'").arg(AToken.Text.left(40));
    default:
        // Symbols and keywords show the text as written, so END appears in capitals; a token
        // without text falls back on the name of its kind.
        return QStringLiteral("'%1'").arg(AToken.Text.isEmpty() ? ScriptTokKindDisplay(AToken.Kind) : AToken.Text);
    }
}

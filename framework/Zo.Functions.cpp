/*
 * Collects free helpers for texts, variants, emptiness tests, durations and byte sizes. Number
 * parsing goes through ParseWholeNumber, which reports bad input as an empty optional; the callers
 * decide whether that means an exception, a default or a skipped piece. Trimming and
 * case-insensitive comparison rest on TrimText and SameTextTrim, so they share one idea of blank.
 * The helpers keep no state between calls except the random generator, of which each thread has
 * its own.
 */
#include "Zo.Functions.h"

#include <QByteArray>
#include <QIODevice>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <random>

namespace {

// Control characters count as blank along with the space, but the no-break space (0x00A0) does
// not.
constexpr bool IsTrimmedChar(QChar AChar) { return AChar.unicode() <= 0x20; }

// The symbols that NormalizeText turns into blanks.
constexpr char16_t NormalizeSymbols[] = {0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x00A8, 0x0026, 0x002A, 0x0028,
                                         0x0029, 0x002D, 0x003D, 0x002B, 0x0161, 0x00A7, 0x0022, 0x0027, 0x007C,
                                         0x005C, 0x00B4, 0x0060, 0x005B, 0x007B, 0x007E, 0x005E, 0x007D, 0x005D,
                                         0x002C, 0x002E, 0x003C, 0x003E, 0x003B, 0x003A, 0x002F, 0x00B0, 0x003F};

// The accented letters that NormalizeText maps, and what each one becomes.
constexpr char16_t AccentedLetters[] = u"ãâôáéíóúçüÃÂÔÁÉÍÓÚÇÜ";
// The two arrays are paired by position: ç at index 8 becomes the c at index 8. A letter added to
// one needs its partner at the same place in the other.
constexpr char16_t PlainLetters[] = u"aaoaeioucuAAOAEIOUCU";
static_assert(std::size(AccentedLetters) == std::size(PlainLetters));

// A whole number in decimal digits with an optional sign, the text trimmed first. Nothing else is
// accepted; a number outside the 64-bit range is no number.
std::optional<qint64> ParseWholeNumber(const QString& AText)
{
    const QString text = TrimText(AText);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    // Accumulate toward the sign so that the most negative value is reachable.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (negative) {
            // Tested before the multiplication, because signed overflow is undefined. With
            // -922337203685477580 so far, a digit 8 gives exactly LLONG_MIN and passes, while a 9
            // makes the limit -922337203685477579 and is rejected.
            if (value < (LLONG_MIN + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            if (value > (LLONG_MAX - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

std::optional<int> ParseInt32(const QString& AText)
{
    const auto value = ParseWholeNumber(AText);
    // The 64-bit result is narrowed only after this check, so "3000000000" yields no value instead
    // of a wrapped one.
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::mt19937& ThreadGenerator()
{
    // Seeded once, on the first use in each thread; since no two threads share a generator, no
    // lock is needed.
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

// ---- Texts ------------------------------------------------------------------------------------------

QString TrimText(const QString& AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && IsTrimmedChar(AText[first]))
        ++first;
    while (last > first && IsTrimmedChar(AText[last - 1]))
        --last;
    // Nothing to cut: returning the text itself shares its data instead of copying it. A text of
    // blanks alone ends with first equal to last and gives an empty text below.
    if (first == 0 && last == AText.size())
        return AText;
    return AText.mid(first, last - first);
}

// Symbols and letters are replaced one for one, and only then are blanks removed or reduced.
// "São-Luís" becomes "Sao Luis", or "SaoLuis" with ARemoveBlanks. Characters in neither table stay
// as they are.
QString NormalizeText(const QString& AText, bool ARemoveBlanks)
{
    QString result = AText;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (std::find(std::begin(NormalizeSymbols), std::end(NormalizeSymbols), u) != std::end(NormalizeSymbols)) {
            c = QChar(u' ');
            continue;
        }
        // The last element of the arrays is the terminating zero.
        const auto end = std::end(AccentedLetters) - 1;
        const auto found = std::find(std::begin(AccentedLetters), end, u);
        if (found != end)
            c = QChar(PlainLetters[found - std::begin(AccentedLetters)]);
    }
    if (ARemoveBlanks)
        result.remove(QChar(u' '));
    else
        result = ReplaceText(result, QStringLiteral("  "), QStringLiteral(" "));
    return result;
}

bool SameTextTrim(const QString& AText1, const QString& AText2)
{
    if (AText1 == AText2) // the usual case (a class name against its own spelling): nothing to trim or fold
        return true;
    return QString::compare(TrimText(AText1), TrimText(AText2), Qt::CaseInsensitive) == 0;
}

// Splits at the separator, at line breaks and not inside quotes. With a comma, a,"b,c",d gives
// three pieces, the middle one still with its quotes. Empty pieces are dropped and blanks before a
// piece are skipped, but blanks after it stay. ASorted also removes duplicates.
QStringList SplitText(QChar ASeparator, const QString& AText, bool ASorted)
{
    const auto isWhiteSpace = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    const auto isSeparator = [ASeparator](QChar c) {
        return c == ASeparator || c == u'\r' || c == u'\n' || c == u'\'' || c == u'"';
    };

    QStringList pieces;
    const qsizetype size = AText.size();
    qsizetype tail = 0;
    QChar quote; // the quote that is open, or null
    while (tail < size) {
        while (tail < size && isWhiteSpace(AText[tail]))
            ++tail;
        const qsizetype head = tail;
        for (;;) {
            // Outside quotes the scan stops at a separator or at either quote; inside, only at the
            // quote that opened it, so the other quote and line breaks are plain text there. A
            // quote left open runs to the end of the text.
            while (tail < size && (quote.isNull() ? !isSeparator(AText[tail]) : AText[tail] != quote))
                ++tail;
            if (tail < size && (AText[tail] == u'\'' || AText[tail] == u'"')) {
                if (quote.isNull())
                    quote = AText[tail];
                else if (quote == AText[tail])
                    quote = QChar();
                ++tail;
            } else {
                break;
            }
        }
        if (tail > head)
            pieces.append(AText.mid(head, tail - head));
        // At the end of the text this goes one past the size, which the loop condition tolerates.
        ++tail; // past the separator
    }

    if (!ASorted)
        return pieces;

    QStringList sorted;
    const auto less = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    // Each piece goes straight to its sorted place. Of pieces that differ only in case the first
    // spelling stays: "b,A,a" gives "A" and "b".
    for (const QString& piece : pieces) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), piece, less);
        if (at != sorted.end() && QString::compare(*at, piece, Qt::CaseInsensitive) == 0)
            continue;
        sorted.insert(at, piece);
    }
    return sorted;
}

// The search is case-sensitive and goes on after each match, never inside the inserted text, so
// ANew may contain AOld without an endless loop. It is a single pass: replacing two blanks by one
// turns four blanks into two. An empty AOld would match everywhere and is turned away first.
QString ReplaceText(const QString& AText, const QString& AOld, const QString& ANew)
{
    if (AOld.isEmpty())
        return AText;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = AText.indexOf(AOld, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(AText).mid(from, at - from);
        result += ANew;
        from = at + AOld.size();
    }
    result += QStringView(AText).mid(from);
    return result;
}

QString RemoveBidiControls(const QString& AText)
{
    const auto isBidiControl = [](QChar AChar) {
        const char16_t code = AChar.unicode();
        return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
               || (code >= 0x2066 && code <= 0x2069);
    };
    // The usual text has none of these characters and is returned without a copy. Each code tested
    // fits in one QChar, so surrogate pairs pass through unchanged.
    if (std::none_of(AText.cbegin(), AText.cend(), isBidiControl))
        return AText;
    QString result;
    result.reserve(AText.size());
    for (const QChar character : AText)
        if (!isBidiControl(character))
            result.append(character);
    return result;
}

// Both ends are included: positions 2 to 4 of "abcdef" give "bcd", and 0 to 2 give "ab". The
// result is empty unless AFirst is below ALast.
QString CopyRange(const QString& AText, int AFirst, int ALast)
{
    if (AFirst >= ALast)
        return QString();
    // Positions count from 1; whatever lies outside the text is not there to copy.
    const qint64 first = std::max<qint64>(AFirst, 1);
    const qint64 last = std::min<qint64>(ALast, AText.size());
    if (first > last)
        return QString();
    return AText.mid(first - 1, last - first + 1);
}

// The first match wins, with blanks at the ends and case ignored; -1 means none.
int IndexOfText(const QString& AText, const QStringList& AValues)
{
    for (qsizetype i = 0; i < AValues.size(); ++i)
        if (SameTextTrim(AText, AValues[i]))
            return static_cast<int>(i);
    return -1;
}

// Whatever is not "1", "True" or "T" is false, including an empty text, "yes" and "2".
bool TextToBool(const QString& AText)
{
    return TrimText(AText) == u"1" || SameTextTrim(AText, QStringLiteral("True"))
           || SameTextTrim(AText, QStringLiteral("T"));
}

QString BoolToText(bool AValue) { return AValue ? QStringLiteral("True") : QStringLiteral("False"); }

QString NewGuidText(bool ACompact)
{
    const QUuid uuid = QUuid::createUuid();
    // The compact form has 32 hexadecimal digits; the other has hyphens and braces, 38 characters
    // in all.
    return uuid.toString(ACompact ? QUuid::Id128 : QUuid::WithBraces).toLower();
}

QChar RandomChar(bool ADigitsOnly)
{
    std::mt19937& generator = ThreadGenerator();
    if (ADigitsOnly)
        return QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(generator));
    // The group is drawn first, each with a chance of one in three, so a given digit comes up more
    // often (1 in 30) than a given letter (1 in 78).
    switch (std::uniform_int_distribution<int>(0, 2)(generator)) {
    case 0:
        return QChar(u'A' + std::uniform_int_distribution<int>(0, 25)(generator));
    case 1:
        return QChar(u'a' + std::uniform_int_distribution<int>(0, 25)(generator));
    default:
        return QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(generator));
    }
}

// ---- Variants ---------------------------------------------------------------------------------------

QVariant VariantIfThen(bool AFlag, const QVariant& ATrue, const QVariant& AFalse) { return AFlag ? ATrue : AFalse; }

int VariantToInt(const QVariant& AValue)
{
    // The conversion goes through the text, not the stored type: a double 3.0 reads "3" and
    // passes, but 2.5, a boolean and an invalid variant raise EConvertError.
    const QString text = AValue.toString();
    const auto value = ParseInt32(text);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

int VariantToIntDef(const QVariant& AValue, int ADefault) { return ParseInt32(AValue.toString()).value_or(ADefault); }

// ---- Empty values and emptiness tests ---------------------------------------------------------------

QString EmptyText() { return QString(); }
int ZeroInteger() { return 0; }
bool FalseBoolean() { return false; }
double ZeroFloat() { return 0.0; }
TDateTime ZeroDate() { return TDateTime(0.0); }

bool IsEmptyText(const QString& AText)
{
    for (const QChar c : AText)
        if (!IsTrimmedChar(c))
            return false;
    return true;
}
bool IsFilledText(const QString& AText) { return !IsEmptyText(AText); }
bool IsZeroInteger(qint64 AValue) { return AValue == 0; }
bool IsNonZeroInteger(qint64 AValue) { return AValue != 0; }
bool IsFalse(bool AValue) { return !AValue; }
bool IsZeroFloat(double AValue) { return AValue == 0.0; }

// The comparisons are exact, so 1.0 is empty but 1.5 is not.
bool IsEmptyDate(double AValue) { return AValue == 0.0 || AValue == -700000.0 || AValue == 1.0 || AValue == 2.0; }

bool IsEmptyDate(TDateTime AValue) { return IsEmptyDate(AValue.Value()); }

// A null pointer gives false here and in the overload below, so false does not prove that there is
// data.
bool IsEmptyStream(const QIODevice* AStream) { return AStream != nullptr && AStream->size() < 1; }
bool IsEmptyStream(const QByteArray* AStream) { return AStream != nullptr && AStream->isEmpty(); }

// ---- Numbers, durations and byte sizes --------------------------------------------------------------

double TruncDecimals(double AValue, int ADecimals)
{
    static constexpr double Factors[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // The clamp keeps the index inside the table: a negative count acts as 0, one above 9 as 9.
    // The cut is toward zero, so with two decimals 1.999 gives 1.99 and -1.999 gives -1.99.
    const double factor = Factors[std::clamp(ADecimals, 0, 9)];
    return std::trunc(AValue * factor) / factor;
}

// -3661 gives "-01:01:01". Hours are not wrapped at a day and may take more than two digits:
// 360000 gives "100:00:00".
QString SecondsToTimeText(qint64 ASeconds)
{
    // In unsigned arithmetic, so the most negative count has a magnitude too.
    const quint64 total = ASeconds < 0 ? 0 - static_cast<quint64>(ASeconds) : static_cast<quint64>(ASeconds);
    const quint64 hours = total / 3600;
    const quint64 minutes = total % 3600 / 60;
    const quint64 seconds = total % 60;
    const auto two = [](quint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    return QStringLiteral("%1%2:%3:%4")
        .arg(ASeconds < 0 ? QStringLiteral("-") : QString(), two(hours), two(minutes), two(seconds));
}

int TimeTextToSeconds(const QString& AText)
{
    const QStringList pieces = AText.split(QChar(u':'), Qt::KeepEmptyParts);
    static constexpr qint64 Weights[] = {3600, 60, 1};
    qint64 total = 0;
    // The weight depends on the position from the left: "01:02:03" is 3600 + 120 + 3 = 3723, and
    // "01:30" is an hour and a half, 5400. Pieces after the third are ignored.
    for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
        const auto value = ParseWholeNumber(pieces[i]);
        if (!value || *value <= 0)
            continue; // not a number, or a product that is not positive: counts nothing
        // Held at the 32-bit range first, so the product and the sum fit in 64 bits.
        total += std::min<qint64>(*value, INT_MAX) * Weights[i];
    }
    return static_cast<int>(std::min<qint64>(total, INT_MAX));
}

double SecondsToHours(int ASeconds, int ADecimals)
{
    // Cut, not rounded: 6000 seconds are 1.666... hours and give 1.66 with two decimals.
    return TruncDecimals(static_cast<double>(ASeconds) / 3600.0, ADecimals);
}

double SecondsToMinutes(int ASeconds, int ADecimals)
{
    return TruncDecimals(static_cast<double>(ASeconds) / 60.0, ADecimals);
}

int HoursToSeconds(double AHours)
{
    // Rounding to milliseconds first absorbs the tiny errors of binary fractions, which could
    // otherwise cost a whole second in the division below.
    const double msecs = std::round(AHours * 3600000.0);
    // Whole seconds of a 32-bit duration lie well within +-2^53 milliseconds.
    if (!std::isfinite(msecs) || std::fabs(msecs) > 9.0e15)
        throw EConvertError(QStringLiteral("Invalid duration in hours: %1").arg(AHours));
    // The check above must come first, since casting a NaN or an out-of-range double is undefined.
    // The division drops the rest of a second: 0.0005 hours are 1800 ms and give 1.
    const qint64 seconds = static_cast<qint64>(msecs) / 1000;
    if (seconds < INT_MIN || seconds > INT_MAX)
        throw EConvertError(QStringLiteral("Invalid duration in hours: %1").arg(AHours));
    return static_cast<int>(seconds);
}

int KilobyteSize() { return 1024; }
int MegabyteSize() { return 1024 * 1024; }

// 1536 bytes give 1.5, and 1000 give 0.97, since the decimals are cut.
double BytesToKB(int ABytes) { return TruncDecimals(static_cast<double>(ABytes) / KilobyteSize(), 2); }

double BytesToMB(int ABytes) { return TruncDecimals(static_cast<double>(ABytes) / MegabyteSize(), 2); }

TFieldType VariantFieldType(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return ftString;
    // The framework's date types get their ids at run time, so they cannot be case labels and are
    // compared before the switch. Types that no case lists, UInt and ULongLong among them, end as
    // ftString.
    const QMetaType type = AValue.metaType();
    if (type == QMetaType::fromType<TDateTime>() || type == QMetaType::fromType<TDate>()
        || type == QMetaType::fromType<TTime>())
        return ftDateTime;
    switch (type.id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return ftInteger;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return ftDateTime;
    case QMetaType::Bool:
        return ftBoolean;
    default:
        return ftString;
    }
}

// An exception_ptr shows its content only when rethrown, so it is thrown and caught again here.
// AException must not be null, because rethrowing a null pointer is undefined.
QString DescribeException(const std::exception_ptr& AException)
{
    try {
        std::rethrow_exception(AException);
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

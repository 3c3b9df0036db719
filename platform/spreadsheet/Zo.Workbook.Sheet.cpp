/*
 * Turns the XML of a worksheet into cells whose displayed text lies in one shared buffer, where a
 * cell holds an offset and a length. TSheetScanner walks the part, reads plain cells with
 * ReadFastCell and the rest through the tokenizer, and both ways meet in OpenCell and FinishCell.
 * Numbers are classified by their style's format kind and written by TCellTextRenderer with the
 * locale's signs and date patterns. ReadSharedStringItems has to fill the string list before a
 * scan, in the same text buffer, because cells take over the spans of shared strings unchanged.
 */
#include "Zo.Workbook.Sheet.h"

#include "Zo.Workbook.Xml.h"
#include "Zo.Workbook.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The highest row and column a cell reference may name. Column 16384 is "XFD": 24 * 676 + 6 * 26 +
// 4.
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;

inline std::string_view Trimmed(std::string_view AText)
{
    // Most texts have no blank at either end and leave here after two tests. The result is a view
    // into the caller's text, so it lives no longer than that text.
    if (AText.empty() || (!IsXmlSpace(AText.front()) && !IsXmlSpace(AText.back())))
        return AText;
    while (!AText.empty() && IsXmlSpace(AText.front()))
        AText.remove_prefix(1);
    while (!AText.empty() && IsXmlSpace(AText.back()))
        AText.remove_suffix(1);
    return AText;
}

// The first AChar from APosition, or null; for the short distances inside a cell a loop beats a call.
inline const char* FindChar(const char* APosition, const char* AEnd, char AChar)
{
    for (; APosition < AEnd; ++APosition)
        if (*APosition == AChar)
            return APosition;
    return nullptr;
}

// Digits only, without sign or blanks; false when empty, not digits or beyond AMax.
inline bool ParseSmallNumber(std::string_view AText, int AMax, int& AValue)
{
    // Ten digits at most keep the sum below 10^10, so the qint64 cannot overflow and the limit is
    // tested before the value is narrowed to int. Leading zeros count towards the ten. AValue is
    // left as it was on failure.
    if (AText.empty() || AText.size() > 10)
        return false;
    qint64 value = 0;
    for (const char c : AText) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > AMax)
        return false;
    AValue = int(value);
    return true;
}

// A plain decimal ([-]digits[.digits]) whose digits make a whole number below 2^53 and that has at most
// 22 decimals: that number and the power of ten are exact doubles, so their quotient is the correctly
// rounded value, the one std::from_chars gives. False for any other text, which from_chars decides.
inline bool ParseShortDecimal(std::string_view AText, double& AValue)
{
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t i = 0;
    const bool negative = !AText.empty() && AText[0] == '-';
    if (negative)
        ++i;
    quint64 digits = 0;
    int count = 0;
    const size_t integerStart = i;
    for (; i < AText.size() && AText[i] >= '0' && AText[i] <= '9'; ++i, ++count)
        digits = digits * 10 + quint64(AText[i] - '0');
    // At least one digit is needed before the point, and below at least one after it, so ".5" and
    // "5." are not decided here.
    if (i == integerStart)
        return false;
    int decimals = 0;
    if (i < AText.size()) {
        if (AText[i] != '.' || i + 1 == AText.size())
            return false;
        for (++i; i < AText.size() && AText[i] >= '0' && AText[i] <= '9'; ++i, ++count, ++decimals)
            digits = digits * 10 + quint64(AText[i] - '0');
        if (i != AText.size())
            return false;
    }
    // The count is tested first because 19 digits always fit into the quint64, while a longer run
    // may have wrapped round and left a small, wrong number in digits. "-12.50" arrives with
    // digits 1250 and decimals 2 and becomes -(1250 / 100) = -12.5.
    if (count > 19 || digits > (quint64(1) << 53) || decimals >= int(std::size(PowersOfTen)))
        return false;
    const double magnitude = double(digits) / PowersOfTen[decimals];
    AValue = negative ? -magnitude : magnitude;
    return true;
}

// "B12" into row 12 and column 2.
bool ParseCellReference(std::string_view AText, int& ARow, int& AColumn)
{
    size_t i = 0;
    int column = 0;
    while (i < AText.size() && AText[i] >= 'A' && AText[i] <= 'Z') {
        // Letters count in base 26 without a zero, A being 1: "AB" is 1 * 26 + 2 = 28. The limit
        // is tested after each letter, so a long run of letters stops before the int can overflow.
        column = column * 26 + (AText[i] - 'A' + 1);
        if (column > MaxSheetColumns)
            return false;
        ++i;
    }
    // Letters alone or digits alone are no reference. Lower case letters and "$" end the letter
    // loop and fail as well, here or in the row number.
    if (i == 0 || i == AText.size())
        return false;
    int row = 0;
    if (!ParseSmallNumber(AText.substr(i), MaxSheetRows, row) || row < 1)
        return false;
    ARow = row;
    AColumn = column;
    return true;
}

// The rectangle a worksheet part declares for its cells ("A1:J100", or "B2" for a single cell), as the
// cells' expected place: no larger than the cells allowed, nor than a cell for every byte of the part.
// A dimension that names no rectangle is passed over; the cells decide the used range either way.
void ExpectDimension(std::string_view ARef, qint64 APartSize, qint64 AMaxCells, TSheetCells& ACells)
{
    // Without a colon the substr below takes the whole text, and the single cell is both corners
    // of the rectangle.
    const size_t colon = ARef.find(':');
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    if (!ParseCellReference(ARef.substr(0, colon), firstRow, firstColumn))
        return;
    if (colon == std::string_view::npos) {
        lastRow = firstRow;
        lastColumn = firstColumn;
    } else if (!ParseCellReference(ARef.substr(colon + 1), lastRow, lastColumn)) {
        return;
    }
    const qint64 rows = qint64(lastRow) - firstRow + 1;
    const qint64 columns = qint64(lastColumn) - firstColumn + 1;
    // Corners in the wrong order give a count of zero or less and are passed over. The product is
    // taken in 64 bits since a full sheet has 1048576 * 16384, about 17 billion cells; a short
    // part that declares such a range does not get it announced to ACells.
    if (rows <= 0 || columns <= 0 || rows * columns > std::min(AMaxCells, APartSize))
        return;
    ACells.Expect(firstRow, firstColumn, int(rows), int(columns));
}

// One <c> element of the common shape, read in one go: attributes without references, then at most
// a formula (skipped) and a value without references. Anything else is left to the tokenizer.
struct TFastCell
{
    // The texts are views into the bytes of the part, with nothing decoded or trimmed. An
    // attribute that is absent leaves an empty view, while HasValue tells an empty <v></v> from no
    // <v> at all.
    std::string_view Reference;
    std::string_view Type;
    std::string_view Style;
    std::string_view Value;
    bool HasValue = false;
};

// Returns the position just behind the cell, or null when the text has another shape. Null is no
// error: the caller's position has not moved, so the tokenizer reads the same bytes from the
// start. ACell may be half filled then and must not be used.
const char* ReadFastCell(const char* APosition, const char* AEnd, TFastCell& ACell)
{
    const char* q = APosition;
    while (q < AEnd && IsXmlSpace(*q))
        ++q;
    // The character after the c has to end the name, otherwise an element such as <col> would pass
    // for a cell. Four characters is the length of the shortest form, <c/>.
    if (AEnd - q < 4 || q[0] != '<' || q[1] != 'c' || !(IsXmlSpace(q[2]) || q[2] == '>' || q[2] == '/'))
        return nullptr;
    q += 2;
    ACell = TFastCell();
    for (;;) {
        while (q < AEnd && IsXmlSpace(*q))
            ++q;
        if (q >= AEnd)
            return nullptr;
        if (*q == '/') {
            // A self-closed cell is complete here. It has no value, so FinishCell will drop it.
            return q + 1 < AEnd && q[1] == '>' ? q + 2 : nullptr;
        }
        if (*q == '>') {
            ++q;
            break;
        }
        const char* name = q;
        while (q < AEnd && *q != '=' && !IsXmlSpace(*q) && *q != '>' && *q != '/')
            ++q;
        // The length test comes first so that q[1] can be read. A blank beside the equals sign
        // also ends the quick way.
        if (q + 2 > AEnd || *q != '=' || (q[1] != '"' && q[1] != '\''))
            return nullptr;
        const std::string_view attribute(name, size_t(q - name));
        const char quote = q[1];
        const char* value = q + 2;
        const char* close = value;
        while (close < AEnd && *close != quote) {
            if (*close == '&' || *close == '<')
                return nullptr; // references are left to the tokenizer
            ++close;
        }
        if (close >= AEnd)
            return nullptr;
        const std::string_view text(value, size_t(close - value));
        // The attributes that matter all have one-letter names; others are stepped over, but their
        // values have been checked for references like the rest.
        if (attribute.size() == 1) {
            if (attribute[0] == 'r')
                ACell.Reference = text;
            else if (attribute[0] == 't')
                ACell.Type = text;
            else if (attribute[0] == 's')
                ACell.Style = text;
        }
        q = close + 1;
    }
    for (;;) {
        while (q < AEnd && IsXmlSpace(*q))
            ++q;
        if (AEnd - q < 4 || *q != '<')
            return nullptr;
        if (q[1] == '/') {
            return q[2] == 'c' && q[3] == '>' ? q + 4 : nullptr;
        }
        // A second <v> fails this test, matches nothing below and sends the cell to the tokenizer.
        if (q[1] == 'v' && q[2] == '>' && !ACell.HasValue) {
            const char* text = q + 3;
            const char* lt = text;
            while (lt < AEnd && *lt != '<') {
                if (*lt == '&')
                    return nullptr;
                ++lt;
            }
            // The value must be followed directly by its end tag; markup inside it, such as a
            // comment, is left to the tokenizer.
            if (AEnd - lt < 4 || lt[1] != '/' || lt[2] != 'v' || lt[3] != '>')
                return nullptr;
            ACell.Value = std::string_view(text, size_t(lt - text));
            ACell.HasValue = true;
            q = lt + 4;
            continue;
        }
        if (q[1] == 'f' && (IsXmlSpace(q[2]) || q[2] == '>' || q[2] == '/')) {
            const char* gt = FindChar(q, AEnd, '>');
            if (!gt)
                return nullptr;
            // A formula element without content, <f .../>, has no end tag to look for. Reading
            // gt[-1] stays inside the cell because gt lies behind the "<f".
            if (gt[-1] == '/') {
                q = gt + 1;
                continue;
            }
            // The formula's own text is not kept, so references in it do no harm here; it just has
            // to run up to </f> without other markup.
            const char* lt = FindChar(gt, AEnd, '<');
            if (!lt || AEnd - lt < 4 || lt[1] != '/' || lt[2] != 'f' || lt[3] != '>')
                return nullptr;
            q = lt + 4;
            continue;
        }
        // Other children, an inline string <is> among them, need the depth tracking of the
        // tokenizer path.
        return nullptr;
    }
}

} // namespace

// Classifies a format by its number alone, for formats that have no code to look at. A number
// outside the listed ranges counts as a plain number; NumberFormatCodeKind judges a format by its
// code instead.
TNumberFormatKind BuiltInNumberFormatKind(int ANumFmtId)
{
    if ((ANumFmtId >= 14 && ANumFmtId <= 17) || (ANumFmtId >= 27 && ANumFmtId <= 36)
        || (ANumFmtId >= 50 && ANumFmtId <= 58))
        return TNumberFormatKind::Date;
    if ((ANumFmtId >= 18 && ANumFmtId <= 21) || ANumFmtId == 45 || ANumFmtId == 47)
        return TNumberFormatKind::Time;
    if (ANumFmtId == 46)
        return TNumberFormatKind::Duration; // [h]:mm:ss
    if (ANumFmtId == 22)
        return TNumberFormatKind::DateTime;
    return TNumberFormatKind::Number;
}

// Works in two passes, because an m cannot be judged before its neighbours are known. "dd/mm/yyyy
// hh:mm" is first reduced to the fields "dmyhm"; then the m between d and y is a month, the m
// behind h is minutes, and the result is DateTime. "mm:ss" gives "ms" and so Time.
TNumberFormatKind NumberFormatCodeKind(const QString& AFormatCode)
{
    // The date and time fields of the first section in order, one letter a field ("dd" is one d),
    // upper case for an elapsed field ([h]); then an m is minutes beside an hour or before seconds.
    QString fields;
    bool amPm = false;
    const QString& code = AFormatCode;
    // A letter equal to the last field adds nothing, so runs like "yyyy" count once, also when
    // separators or quoted text stand between the letters. Upper and lower case differ here, which
    // keeps [h] apart from h.
    const auto add = [&](QChar AField) {
        if (fields.isEmpty() || fields.back() != AField)
            fields += AField;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break; // the first section decides
        // Quoted text must be jumped over as a whole, since letters in it such as the d in "days"
        // would count as fields. An unclosed quote ends the scan, and the fields found so far
        // decide.
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // These three characters take the next one with them, so the d of "\d" is not a day.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // A bracket counts as elapsed time when it holds one of the three letters repeated,
            // such as [h] or [mm]. "[Red]" fails because its first letter does not make up the
            // whole text.
            if (!inner.isEmpty() && inner.count(inner.front()) == inner.size()
                && (inner.front() == u'h' || inner.front() == u'm' || inner.front() == u's'))
                add(inner.front().toUpper()); // elapsed time; colours, locales and conditions are skipped
            i = close;
        } else if (code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            // The marker is consumed in one step; read letter by letter, its M would be added as a
            // month or minutes. The loop's own step adds the last character.
            amPm = true;
            i += 4;
        } else if (code.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            amPm = true;
            i += 2;
        } else {
            const QChar lower = c.toLower();
            // An e is taken as a year. The e in "0.00E+00" does not get this far, because the
            // leading 0 has already decided for Number, and the one in "General" is forestalled by
            // the test for the whole word at its G.
            if (lower == u'd' || lower == u'y' || lower == u'e')
                add(lower == u'e' ? u'y' : lower);
            else if (lower == u'h' || lower == u'm' || lower == u's')
                add(lower);
            else if (lower == u'0' || lower == u'#' || lower == u'?') {
                // A digit placeholder before any date field means a number format, as in
                // "#,##0.00". After a field, as in "ss.000", it belongs to the seconds and nothing
                // behind it is looked at.
                if (fields.isEmpty())
                    return TNumberFormatKind::Number;
                break; // fractions of a second
            } else if (code.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0 && fields.isEmpty())
                return TNumberFormatKind::Number;
        }
    }
    bool date = false;
    bool time = amPm;
    bool elapsed = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QChar field = fields.at(i);
        if (field.isUpper()) {
            elapsed = true;
        } else if (field == u'd' || field == u'y') {
            date = true;
        } else if (field == u'h' || field == u's') {
            time = true;
        } else {
            // The neighbours are lowered so that the elapsed hour of "[h]:mm" also turns the
            // following m into minutes. At either end the neighbour is a null character, which
            // matches neither letter.
            const QChar before = i > 0 ? fields.at(i - 1).toLower() : QChar();
            const QChar after = i + 1 < fields.size() ? fields.at(i + 1).toLower() : QChar();
            if (before == u'h' || after == u's')
                time = true; // minutes
            else
                date = true; // a month
        }
    }
    // An elapsed field outweighs the others, whatever date or time fields stand beside it. A code
    // without any field, such as "@", falls through to Number.
    if (elapsed)
        return TNumberFormatKind::Duration;
    if (date && time)
        return TNumberFormatKind::DateTime;
    if (date)
        return TNumberFormatKind::Date;
    if (time)
        return TNumberFormatKind::Time;
    return TNumberFormatKind::Number;
}

// Converts a file's serial into days since 1899-12-30, the count the renderer works with. False
// means that the serial names no day up to 9999-12-31, and Cell then shows it as a number. ADays
// may have been written even so.
bool SerialToDays(double ASerial, bool ADate1904, double& ADays)
{
    if (!std::isfinite(ASerial) || ASerial < 0 || ASerial >= 2958466.0)
        return false;
    // Serial 0 of the 1904 system is 1904-01-01, which lies 1462 days after 1899-12-30. In the
    // other system serial 1 becomes day 2, 1900-01-01, and serial 59 becomes day 60, 1900-02-28;
    // from 61 on the two counts agree. A serial below 1 is a time of day and is not shifted.
    if (ADate1904)
        ADays = ASerial + 1462.0;
    else if (ASerial >= 1.0 && ASerial < 60.0)
        ADays = ASerial + 1.0; // before the phantom 1900-02-29 the serials run one day ahead
    else
        ADays = ASerial; // 60, the phantom day, reads as 1900-02-28
    // Tested again because the 1904 shift can carry a serial that passed the first test beyond the
    // last day.
    return ADays < 2958466.0;
}

// The inverse of the letter part of ParseCellReference. One is taken off before each division
// since the letters have no zero: 28 gives B from 27 % 26 = 1, then 27 / 26 = 1 gives A, so "AB".
// Zero or less gives an empty text.
QString ColumnLetters(int AColumn)
{
    QString result;
    while (AColumn > 0) {
        result.prepend(QChar(u'A' + (AColumn - 1) % 26));
        AColumn = (AColumn - 1) / 26;
    }
    return result;
}

QString CellName(int ARow, int AColumn) { return ColumnLetters(AColumn) + QString::number(ARow); }

// Replaces each _xHHHH_ by the UTF-16 unit it names, so "_x000D_" becomes a carriage return.
// Decoded characters are not looked at again: "_x005F_x000D_" gives an underscore followed by
// "x000D_", which is how a file writes the literal text "_x000D_".
QString DecodeOoxmlEscapes(const QString& AText)
{
    if (!AText.contains(u"_x"))
        return AText;
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (AText.at(i) == u'_' && i + 6 < AText.size() && AText.at(i + 1) == u'x' && AText.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = AText.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                result += QChar(char16_t(code));
                // Six here and one from the loop step over the seven characters of the escape.
                // When the four digits are not hexadecimal, the underscore is copied and the
                // search goes on with the next character.
                i += 6;
                continue;
            }
        }
        result += AText.at(i);
    }
    return result;
}

namespace {

// Whole days and the time of day of a day count, rounded to the second.
void SplitDays(double ADays, QDate& ADate, QTime& ATime)
{
    // Floor rather than truncation keeps the time of day positive before the epoch: -0.25 is day
    // -1 plus 0.75, so 1899-12-29 18:00.
    double whole = std::floor(ADays);
    qint64 seconds = std::llround((ADays - whole) * 86400.0);
    // Rounding can reach a full day: 0.999999 * 86400 is 86399.91 and rounds to 86400. Without the
    // carry the time would fall back to midnight of the same day.
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    ADate = QDate(1899, 12, 30).addDays(qint64(whole));
    ATime = QTime(0, 0).addSecs(int(seconds));
}

// The calendar fields of a day count, as SplitDays and QDate give them.
struct TDayParts
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// SplitDays by arithmetic alone, for the day counts from 1899-12-30 to well past 9999 (the proleptic
// Gregorian calendar, as QDate counts it there); false outside them.
bool SplitDays(double ADays, TDayParts& AParts)
{
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(ADays >= 0 && ADays < 3000000.0))
        return false;
    double whole = std::floor(ADays);
    qint64 seconds = std::llround((ADays - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    // Days since 0000-03-01, then 400-year eras, years of the era from March, days of that year.
    const qint64 days = qint64(whole) + 693899;
    // Day 60 as an example: 60 + 693899 = 693959 gives era 4 and day 109571 of it, then year 299
    // and day 364 of that year. The month from March is 11 and the day 28, so the result is
    // 1900-02-28.
    const qint64 era = days / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The corrections take out the leap days, so that a plain division by 365 gives the year: one
    // in 1460 days, less the century years, and the last day of the era, which would otherwise
    // open a year 400.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counting from March puts the leap day at the end of the year, so the lengths of the months
    // before it follow one linear formula, with 153 days in five months.
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    AParts.Day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    AParts.Month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    AParts.Year = int(yearOfEra + era * 400 + (AParts.Month <= 2 ? 1 : 0));
    AParts.Hour = int(seconds / 3600);
    AParts.Minute = int(seconds / 60 % 60);
    AParts.Second = int(seconds % 60);
    return true;
}

// Digits of at least AWidth (at most 12) places, zeros in front, a minus before them.
inline char* WriteDigits(char* AOut, int AValue, int AWidth)
{
    // The short way for days, months and times. A value of 10 or more writes both digits even when
    // the width is 1.
    if (AValue >= 0 && AValue < 100 && AWidth <= 2) {
        if (AValue >= 10 || AWidth == 2)
            *AOut++ = char('0' + AValue / 10);
        *AOut++ = char('0' + AValue % 10);
        return AOut;
    }
    char digits[16];
    if (AValue < 0) {
        *AOut++ = '-';
        AValue = -AValue;
    }
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, AValue);
    // The width counts digits without the sign, so -5 at width 4 is "-0005". With the limit of 12
    // a call writes at most 13 characters, which the buffers of AppendDigits and TTextPiece rely
    // on.
    for (int pad = std::min(AWidth, 12) - int(end - digits); pad > 0; --pad)
        *AOut++ = '0';
    std::memcpy(AOut, digits, size_t(end - digits));
    return AOut + (end - digits);
}

inline void AppendDigits(std::string& AOut, int AValue, int AWidth)
{
    char buffer[32];
    AOut.append(buffer, size_t(WriteDigits(buffer, AValue, AWidth) - buffer));
}

// A short text gathered on the stack and appended in one piece.
class TTextPiece
{
public:
    explicit TTextPiece(std::string& AOut) : FOut(AOut) {}
    TTextPiece(const TTextPiece&) = delete;
    TTextPiece& operator=(const TTextPiece&) = delete;
    // The last characters reach the output string here, so the string is complete only once the
    // piece has gone out of scope.
    ~TTextPiece() { Flush(); }

    void Append(const std::string& AText)
    {
        // What was gathered earlier has to go out first to keep the order. A text longer than the
        // whole buffer is then appended directly; any other fits the emptied buffer.
        if (AText.size() > sizeof FBuffer - FUsed) {
            Flush();
            if (AText.size() > sizeof FBuffer) {
                FOut += AText;
                return;
            }
        }
        std::memcpy(FBuffer + FUsed, AText.data(), AText.size());
        FUsed += AText.size();
    }
    void Digits(int AValue, int AWidth)
    {
        // Sixteen free characters cover the longest text WriteDigits can produce, so it can write
        // without a bounds check.
        if (sizeof FBuffer - FUsed < 16)
            Flush();
        FUsed = size_t(WriteDigits(FBuffer + FUsed, AValue, AWidth) - FBuffer);
    }

private:
    void Flush()
    {
        FOut.append(FBuffer, FUsed);
        FUsed = 0;
    }

    std::string& FOut;
    char FBuffer[64];
    size_t FUsed = 0;
};

// A decimal as the file wrote it that is already the shortest text of its value, in plain notation:
// at most 15 significant digits (so no shorter text names the same double), no exponent, no
// superfluous zeros or signs.
bool IsCanonicalDecimal(std::string_view AText)
{
    size_t i = 0;
    if (i < AText.size() && AText[i] == '-')
        ++i;
    const size_t integerStart = i;
    while (i < AText.size() && AText[i] >= '0' && AText[i] <= '9')
        ++i;
    const size_t integerDigits = i - integerStart;
    // Refuses an empty number and superfluous zeros such as "007", but lets the single zero of
    // "0.5" pass.
    if (integerDigits == 0 || (integerDigits > 1 && AText[integerStart] == '0'))
        return false;
    size_t significant = AText[integerStart] == '0' ? 0 : integerDigits;
    // A whole number ends here. "0" is accepted, while "-0" is refused because the renderer shows
    // zero without a sign.
    if (i == AText.size())
        return significant <= 15 && !(integerDigits == 1 && AText[integerStart] == '0' && integerStart == 1);
    if (AText[i] != '.')
        return false;
    ++i;
    const size_t fractionStart = i;
    // Zeros directly behind "0." place the number but are not significant: "0.0012" has two
    // significant digits, "10.05" has four.
    bool leading = significant == 0;
    while (i < AText.size() && AText[i] >= '0' && AText[i] <= '9') {
        if (!(leading && AText[i] == '0')) {
            leading = false;
            ++significant;
        }
        ++i;
    }
    // Refuses "1." and "1.50", whose shortest texts are "1" and "1.5", as well as anything that
    // follows the decimals.
    return i == AText.size() && i > fractionStart && AText.back() != '0' && significant <= 15 && significant > 0;
}

// The shortest fixed-notation text of a positive value that a few decimals name exactly (1.25,
// 1000000.001), without the general shortest-digits search: the value is c / 10^k for the least k at which
// the whole number c nearest to value * 10^k reads back as the value (c and 10^k exact doubles, so the
// division rounds as reading the text does). Below 2^50 the product is off by at most 1/16 and the values
// that read back as the value lie within 1/8 of it, so that c is the only candidate of k decimals: the
// general search answers the same. The decimal separator is APoint. Null when no k up to six decimals
// names the value: the general search decides.
char* FewDecimals(char* AOut, double AMagnitude, char APoint)
{
    constexpr double Scales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    constexpr double SingleCandidateBelow = 1125899906842624.0; // 2^50
    // Starts at one decimal because Number has dealt with whole numbers before; a 3 would come out
    // as "3.0" here. For 1.25 the first step gives 12, and 12 / 10 is not 1.25; the second gives
    // 125, and 125 / 100 is.
    for (int k = 1; k < int(std::size(Scales)); ++k) {
        const double scaled = AMagnitude * Scales[k];
        // A larger k only makes the product larger, so there is no point in going on.
        if (scaled >= SingleCandidateBelow)
            return nullptr;
        const double nearest = std::nearbyint(scaled);
        if (nearest / Scales[k] != AMagnitude)
            continue;
        const auto scale = quint64(Scales[k]);
        const auto whole = quint64(nearest);
        AOut = std::to_chars(AOut, AOut + 20, whole / scale).ptr;
        *AOut++ = APoint;
        quint64 fraction = whole % scale;
        // Filled from the right over exactly k places, which keeps the zeros behind the point:
        // 1.05 has the fraction 5 and is written as "05".
        for (int digit = k - 1; digit >= 0; --digit) {
            AOut[digit] = char('0' + fraction % 10);
            fraction /= 10;
        }
        return AOut + k;
    }
    return nullptr;
}

} // namespace

// Offsets and lengths have 32 bits, so a text that would end beyond that is refused before
// anything is appended. On false both AText and ASpan are unchanged.
bool AppendSpan(std::string& AText, std::string_view AValue, TWorksheet::TSpan& ASpan)
{
    if (AText.size() + AValue.size() > 0xFFFFFFFFu)
        return false;
    ASpan.Offset = quint32(AText.size());
    ASpan.Length = quint32(AValue.size());
    AText.append(AValue);
    return true;
}

// Patterns are compiled and the am and pm texts converted to UTF-8 once, so that rendering a cell
// need not go through QLocale. A pattern that Compile gives up on still does.
TCellTextRenderer::TCellTextRenderer(const QLocale& ALocale)
    : FLocale(ALocale),
      FAmUpper(ALocale.amText().toUpper().toStdString()),
      FAmLower(ALocale.amText().toLower().toStdString()),
      FPmUpper(ALocale.pmText().toUpper().toStdString()),
      FPmLower(ALocale.pmText().toLower().toStdString()),
      FDate(Compile(TWorkbookText::DateFormat(ALocale))),
      FTime(Compile(TWorkbookText::TimeFormat(ALocale))),
      FDateTime(Compile(TWorkbookText::DateTimeFormat(ALocale)))
{
    FDecimalPoint = ALocale.decimalPoint().toStdString();
    FMinus = ALocale.negativeSign().toStdString();
    // The fast way writes the digits 0 to 9, so a locale with digits of its own goes through
    // QLocale for each number.
    FFastNumbers = ALocale.zeroDigit() == u"0" && !FDecimalPoint.empty() && !FMinus.empty();
    // Sizes are counted in UTF-8 bytes, not characters. A locale whose minus is U+2212 takes three
    // bytes and cannot have it written over a "-" in place.
    FSingleCharSigns = FDecimalPoint.size() == 1 && FMinus.size() == 1;
    // Matches the fast way, which writes no group separators, so both ways give numbers without
    // them.
    FLocale.setNumberOptions(FLocale.numberOptions() | QLocale::OmitGroupSeparator);
}

void TCellTextRenderer::Number(std::string& AOut, double AValue) const
{
    // Whole numbers below 2^53 (every one of them a double holds exactly) show all their digits: long
    // codes typed as numbers come back as typed, not as 1E+15.
    constexpr double WholeDigitsBelow = 9007199254740992.0;
    // Needed before the general call below, whose shortest form may choose an exponent for a long
    // whole number. The cast to qint64 is exact in this range.
    if (!FFastNumbers && std::fabs(AValue) < WholeDigitsBelow && AValue == std::trunc(AValue)) {
        AOut += FLocale.toString(qint64(AValue)).toStdString();
        return;
    }
    if (!FFastNumbers || !std::isfinite(AValue)) {
        AOut += FLocale.toString(AValue, 'g', QLocale::FloatingPointShortest).toStdString();
        return;
    }
    char buffer[64];
    char* end = buffer;
    const double magnitude = std::fabs(AValue);
    // Minus zero compares equal to zero and so comes out as "0" too.
    if (AValue == 0) {
        AOut += '0';
        return;
    }
    if (magnitude < WholeDigitsBelow && AValue == std::trunc(AValue)) {
        end = std::to_chars(buffer, buffer + sizeof buffer, qint64(AValue)).ptr;
        if (FSingleCharSigns) {
            // A negative whole number other than zero has its "-" from to_chars in the first
            // place, where the locale's sign replaces it.
            if (AValue < 0)
                buffer[0] = FMinus[0];
            AOut.append(buffer, size_t(end - buffer));
            return;
        }
    } else if (magnitude >= 1e-4 && magnitude < 1e15) {
        if (FSingleCharSigns) {
            // The usual case: the locale's signs written in place, the text goes out in one piece.
            if (AValue < 0)
                *end++ = FMinus[0];
            char* const digits = end;
            end = FewDecimals(digits, magnitude, FDecimalPoint[0]);
            // The general search gives the same digits but always with a ".", which is then
            // exchanged; FewDecimals has already written the locale's separator.
            if (!end) {
                end = std::to_chars(digits, buffer + sizeof buffer, magnitude, std::chars_format::fixed).ptr;
                if (char* point = static_cast<char*>(std::memchr(digits, '.', size_t(end - digits))))
                    *point = FDecimalPoint[0];
            }
            AOut.append(buffer, size_t(end - buffer));
            return;
        }
        end = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::fixed).ptr;
    } else {
        // Sizes below 1e-4 and those too large for the branches above get an exponent: 1e20 is
        // written as "1e+20", and AppendLocalised makes the e upper case.
        end = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::scientific).ptr;
    }
    // Shortest round-trip digits; the locale contributes its signs and decimal separator.
    AppendLocalised(AOut, buffer, end);
}

// Prefers the file's own text, which spares the search for the shortest digits, and falls back to
// the value when that text is not already in the form Number would write.
void TCellTextRenderer::Number(std::string& AOut, double AValue, std::string_view ASource) const
{
    if (!SourceNumber(AOut, ASource))
        Number(AOut, AValue);
}

bool TCellTextRenderer::SourceNumber(std::string& AOut, std::string_view ASource) const
{
    // A canonical decimal names a finite number below 1e15 (it has at most 15 digits before the point);
    // below 1e-4 (four zeros after "0.") the number is shown with an exponent.
    if (!FFastNumbers || ASource.size() > 64 || !IsCanonicalDecimal(ASource))
        return false;
    const std::string_view magnitude = ASource[0] == '-' ? ASource.substr(1) : ASource;
    // Keeps the result equal to that of Number, which changes to an exponent below 1e-4: "0.0001"
    // is copied, while "0.00001" is refused here and becomes "1E-05".
    if (magnitude.size() > 5 && magnitude.substr(0, 6) == "0.0000")
        return false;
    if (FSingleCharSigns) {
        // A canonical decimal has at most a leading minus and one point: both changed in place.
        const size_t start = AOut.size();
        AOut.append(ASource);
        char* const text = AOut.data() + start;
        if (text[0] == '-')
            text[0] = FMinus[0];
        if (char* point = static_cast<char*>(std::memchr(text, '.', ASource.size())))
            *point = FDecimalPoint[0];
        return true;
    }
    // The length test at the start makes the text fit. The copy is needed because AppendLocalised
    // may change its input, and ASource belongs to the caller.
    char buffer[64];
    std::memcpy(buffer, ASource.data(), ASource.size());
    AppendLocalised(AOut, buffer, buffer + ASource.size());
    return true;
}

// Puts the locale's signs into a number as to_chars writes it. The characters from ABegin to AEnd
// may be changed, so they must be a buffer of the caller's own.
void TCellTextRenderer::AppendLocalised(std::string& AOut, char* ABegin, char* AEnd) const
{
    if (FSingleCharSigns) {
        // The usual case: the text changes in place and goes out in one piece.
        for (char* p = ABegin; p < AEnd; ++p) {
            if (*p == '.')
                *p = FDecimalPoint[0];
            else if (*p == '-')
                *p = FMinus[0];
            else if (*p == 'e')
                *p = 'E';
        }
        AOut.append(ABegin, size_t(AEnd - ABegin));
        return;
    }
    for (const char* p = ABegin; p < AEnd; ++p) {
        switch (*p) {
        case '.':
            AOut += FDecimalPoint;
            break;
        case '-':
            AOut += FMinus;
            break;
        case 'e':
            AOut += 'E';
            break;
        default:
            AOut += *p;
        }
    }
}

// Splits a date pattern into pieces that Render can write without QLocale. "h:mm AP" becomes an
// hour of twelve, ":", minutes of two places, a blank and the am or pm text. On anything it does
// not know it returns early with Compiled still unset; Render then ignores the pieces gathered so
// far and uses Pattern.
TCellTextRenderer::TFormat TCellTextRenderer::Compile(const QString& APattern)
{
    TFormat format;
    format.Pattern = APattern;
    // Looked up in advance because the am or pm marker usually stands behind the h whose meaning
    // it changes.
    const bool twelveHours = APattern.contains(u'A') || APattern.contains(u'a');
    for (qsizetype i = 0; i < APattern.size();) {
        const QChar c = APattern.at(i);
        qsizetype run = 1;
        while (i + run < APattern.size() && APattern.at(i + run) == c)
            ++run;
        TPiece piece{TPiece::Literal, 0, {}};
        if (c == u'\'') {
            const qsizetype close = APattern.indexOf(u'\'', i + 1);
            // An unclosed quote and a doubled one, which stands for the quote character itself,
            // are not handled as pieces.
            if (close < 0 || close == i + 1)
                return format; // left to QLocale
            piece.Text = APattern.mid(i + 1, close - i - 1).toStdString();
            format.Pieces.push_back(piece);
            i = close + 1;
            continue;
        }
        if (c == u'd' && run <= 2)
            piece = {TPiece::Day, std::uint8_t(run), {}};
        else if (c == u'M' && run <= 2)
            piece = {TPiece::Month, std::uint8_t(run), {}};
        else if (c == u'y' && run == 2)
            piece = {TPiece::Year2, 2, {}};
        else if (c == u'y' && run == 4)
            piece = {TPiece::Year4, 4, {}};
        else if (c == u'H' && run <= 2)
            piece = {TPiece::Hour24, std::uint8_t(run), {}};
        else if (c == u'h' && run <= 2)
            piece = {twelveHours ? TPiece::Hour12 : TPiece::Hour24, std::uint8_t(run), {}};
        else if (c == u'm' && run <= 2)
            piece = {TPiece::Minute, std::uint8_t(run), {}};
        else if (c == u's' && run <= 2)
            piece = {TPiece::Second, std::uint8_t(run), {}};
        else if ((c == u'A' || c == u'a') && run == 1) {
            // For this kind the width is no width: 1 asks for the lower case text, 0 for the upper
            // case one. A following p belongs to the marker and is consumed with it.
            const bool withP = i + 1 < APattern.size() && APattern.at(i + 1).toLower() == u'p';
            piece = {TPiece::AmPm, std::uint8_t(c == u'a' ? 1 : 0), {}};
            if (withP)
                run = 2;
        } else if (c.isLetter()) {
            return format; // names of days and months, zones, milliseconds: left to QLocale
        } else {
            piece.Text = QString(run, c).toStdString();
        }
        format.Pieces.push_back(piece);
        i += run;
    }
    format.Compiled = true;
    return format;
}

void TCellTextRenderer::Render(std::string& AOut, const TFormat& AFormat, double ADays) const
{
    TDayParts parts;
    // Two different reasons lead into the slow part. An uncompiled pattern is written by QLocale
    // as a whole; a day count outside the arithmetic's range, such as a negative one, gets its
    // fields from QDate and then goes through the same pieces as the others.
    if (!AFormat.Compiled || !SplitDays(ADays, parts)) {
        QDate date;
        QTime time;
        SplitDays(ADays, date, time);
        if (!AFormat.Compiled) {
            AOut += FLocale.toString(QDateTime(date, time, Qt::UTC), AFormat.Pattern).toStdString();
            return;
        }
        date.getDate(&parts.Year, &parts.Month, &parts.Day);
        parts.Hour = time.hour();
        parts.Minute = time.minute();
        parts.Second = time.second();
    }
    TTextPiece out(AOut);
    for (const TPiece& piece : AFormat.Pieces) {
        switch (piece.Kind) {
        case TPiece::Literal:
            out.Append(piece.Text);
            break;
        case TPiece::Day:
            out.Digits(parts.Day, piece.Width);
            break;
        case TPiece::Month:
            out.Digits(parts.Month, piece.Width);
            break;
        case TPiece::Year2:
            // The remainder of a negative year is negative, so a hundred is added before the
            // second remainder.
            out.Digits(((parts.Year % 100) + 100) % 100, 2);
            break;
        case TPiece::Year4:
            out.Digits(parts.Year, 4);
            break;
        case TPiece::Hour24:
            out.Digits(parts.Hour, piece.Width);
            break;
        case TPiece::Hour12:
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            out.Digits(parts.Hour % 12 == 0 ? 12 : parts.Hour % 12, piece.Width);
            break;
        case TPiece::Minute:
            out.Digits(parts.Minute, piece.Width);
            break;
        case TPiece::Second:
            out.Digits(parts.Second, piece.Width);
            break;
        case TPiece::AmPm:
            out.Append(parts.Hour < 12 ? (piece.Width ? FAmLower : FAmUpper) : (piece.Width ? FPmLower : FPmUpper));
            break;
        }
    }
}

void TCellTextRenderer::Date(std::string& AOut, double ADays) const { Render(AOut, FDate, ADays); }

void TCellTextRenderer::Time(std::string& AOut, double ADays) const { Render(AOut, FTime, ADays); }

void TCellTextRenderer::DateTime(std::string& AOut, double ADays) const { Render(AOut, FDateTime, ADays); }

// Writes elapsed time as hours, minutes and seconds, with hours that do not wrap at 24: 1.5 days
// are 129600 seconds and give "36:00:00". A value that is not finite or is too large for this is
// written as a number.
void TCellTextRenderer::Duration(std::string& AOut, double ADays) const
{
    const double seconds = std::round(std::fabs(ADays) * 86400.0);
    if (!std::isfinite(seconds) || seconds > 1e15) {
        Number(AOut, ADays);
        return;
    }
    const qint64 total = qint64(seconds);
    // The sign is decided after rounding, so a tiny negative value gives "00:00:00" without a
    // minus.
    if (ADays < 0 && total > 0)
        AOut += FMinus;
    const qint64 hours = total / 3600;
    if (hours < 10)
        AOut += '0';
    AOut += std::to_string(hours);
    AOut += ':';
    AppendDigits(AOut, int(total / 60 % 60), 2);
    AOut += ':';
    AppendDigits(AOut, int(total % 60), 2);
}

void TCellTextRenderer::Cell(std::string& AOut, double AValue, TNumberFormatKind AKind, bool ADate1904,
                             std::string_view ASource) const
{
    // Durations are taken before SerialToDays, which would refuse negative ones and shift others
    // by the date system.
    if (AKind == TNumberFormatKind::Duration) {
        Duration(AOut, AValue);
        return;
    }
    double days = 0;
    // A date format on a value that names no day, a negative one for instance, falls through to
    // the number branches and shows the bare value.
    if (AKind != TNumberFormatKind::Number && SerialToDays(AValue, ADate1904, days)) {
        if (AKind == TNumberFormatKind::Date)
            Date(AOut, days);
        else if (AKind == TNumberFormatKind::Time)
            Time(AOut, days);
        else
            DateTime(AOut, days);
    } else if (ASource.empty()) {
        Number(AOut, AValue);
    } else {
        Number(AOut, AValue, ASource);
    }
}

// The text of an error cell by its numeric code. An unknown code gives an empty text, not null,
// and the results are literals that need no freeing.
const char* BiffErrorText(int ACode)
{
    switch (ACode) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    case 0x2B:
        return "#GETTING_DATA";
    default:
        return "";
    }
}

void DecodeOoxmlEscapes(std::string& AText)
{
    // The search on the bytes spares texts without an escape the way through UTF-16 and back.
    if (AText.find("_x") == std::string::npos)
        return;
    AText = DecodeOoxmlEscapes(QString::fromUtf8(AText.data(), qsizetype(AText.size()))).toStdString();
}

TSheetScanner::TSheetScanner(const std::vector<TWorksheet::TSpan>& AStrings,
                             const std::vector<TNumberFormatKind>& AStyles, bool ADate1904, const QLocale& ALocale,
                             qint64 AMaxCells)
    : FStrings(AStrings), FStyles(AStyles), FDate1904(ADate1904), FRenderer(ALocale), FMaxCells(AMaxCells)
{}

// Appends to AText and ACells and returns false with FError set at the first thing it cannot read;
// what was added before that stays. The position and the open cell are reset at the start, so an
// earlier scan that broke off inside a cell leaves no trace in them.
bool TSheetScanner::Scan(const QByteArray& AXml, std::string& AText, TSheetCells& ACells)
{
    TXmlTokenizer xml(AXml, QStringLiteral("worksheet"));
    // Both reserves are guesses from the size of the part, one cell for 40 bytes and a quarter of
    // the bytes as text. A wrong guess costs memory or time, not correctness.
    ACells.ReserveList(size_t(std::min<qint64>(AXml.size() / 40, FMaxCells)));
    AText.reserve(AText.size() + size_t(AXml.size() / 4));
    FAt = TPosition();
    FCell = TCell();

    TFastCell fast;
    for (;;) {
        // Directly inside a row, the common cells are read without the tokenizer.
        if (FAt.Row >= 0 && !FCell.Open && xml.OpenElements() == FAt.Row) {
            // FAt.Row is the depth of the open row, so as many open elements as that means that
            // nothing inside the row is open and a <c> may come next.
            const char* position = xml.Position();
            const char* next = position ? ReadFastCell(position, xml.End(), fast) : nullptr;
            if (next) {
                int style = 0;
                // A style that cannot be read becomes -1, which AppendNumber treats as a plain
                // number format. StartCell does the same.
                if (!fast.Style.empty() && !ParseSmallNumber(fast.Style, 0x7FFFFFFF, style))
                    style = -1;
                if (!OpenCell(!fast.Reference.empty(), fast.Reference, fast.Type, style))
                    return false;
                FCell.HasValue = fast.HasValue;
                FCell.Value = fast.Value;
                if (!FinishCell(AText, ACells))
                    return false;
                // The tokenizer has not seen this cell, so it must be moved behind it; otherwise
                // Next would deliver the cell a second time.
                xml.SkipTo(next);
                continue;
            }
        }
        switch (xml.Next()) {
        case TXmlTokenizer::EndOfDocument:
            return true;
        case TXmlTokenizer::Failed:
            return Fail(xml.Error());
        case TXmlTokenizer::Text:
            if (!ReadText(xml))
                return false;
            break;
        case TXmlTokenizer::EndElement:
            if (!EndTag(xml.Depth(), AText, ACells))
                return false;
            break;
        default:
            if (!StartTag(xml, AXml.size(), ACells))
                return false;
            break;
        }
    }
}

// Returns false so that a caller can store the message and give up in one statement.
bool TSheetScanner::Fail(const QString& AMessage)
{
    FError = AMessage;
    return false;
}

// A start tag; the root is at depth 1.
bool TSheetScanner::StartTag(TXmlTokenizer& AXml, qint64 APartSize, TSheetCells& ACells)
{
    const int depth = AXml.Depth();
    const std::string_view local = AXml.LocalName();
    // Outside the cell data two elements matter, both directly below the root. A <dimension> takes
    // effect only when it comes before the cells, as a hint of their place.
    if (FAt.SheetData < 0) {
        std::string_view reference;
        if (depth == 2 && SameName(local, "sheetData")) {
            FAt.SheetData = depth;
            FAt.RowNumber = 0;
        } else if (depth == 2 && SameName(local, "dimension") && AXml.Attribute("ref", reference)) {
            ExpectDimension(Trimmed(reference), APartSize, FMaxCells, ACells);
        }
        return true;
    }
    // Depths are compared as well as names, so that an element called "row" or "c" deeper inside a
    // cell's extensions is not mistaken for one of the grid.
    if (depth == FAt.SheetData + 1 && SameName(local, "row"))
        return StartRow(AXml, depth);
    if (depth == FAt.SheetData + 2 && SameName(local, "c"))
        return StartCell(AXml);
    if (FCell.Open && depth == FAt.SheetData + 3 && SameName(local, "v")) {
        FCell.HasValue = true;
        FCell.Value = {};
        FAt.Value = depth;
    } else if (FCell.Open && depth == FAt.SheetData + 3 && SameName(local, "is")) {
        FCell.HasInline = true;
        FAt.Inline = depth;
    } else if (FAt.Inline >= 0 && FAt.Phonetic < 0 && SameName(local, "rPh")) {
        // Phonetic runs hold a reading aid for the text beside them. While one is open its <t> is
        // not taken, or the reading would end up in the cell's text.
        FAt.Phonetic = depth;
    } else if (FAt.Inline >= 0 && FAt.Phonetic < 0 && FAt.Text < 0 && SameName(local, "t")) {
        FAt.Text = depth;
    }
    return true;
}

bool TSheetScanner::StartRow(TXmlTokenizer& AXml, int ADepth)
{
    std::string_view attribute;
    if (AXml.Attribute("r", attribute)) {
        int number = 0;
        const std::string_view digits = Trimmed(attribute);
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || number < 1 || number > MaxSheetRows)
            return Fail(QStringLiteral("The worksheet has an invalid row number \"%1\"")
                            .arg(QString::fromUtf8(digits.data(), qsizetype(digits.size()))));
        // A row's own number is taken as it stands, without a check that it lies above the last
        // one. A row without a number follows the last: after row 7 comes 8.
        FAt.RowNumber = number;
    } else {
        if (FAt.RowNumber >= MaxSheetRows)
            return Fail(QStringLiteral("The worksheet has more rows than a worksheet can hold"));
        ++FAt.RowNumber;
    }
    FAt.Column = 0;
    FAt.Row = ADepth;
    return true;
}

bool TSheetScanner::StartCell(TXmlTokenizer& AXml)
{
    std::string_view reference;
    std::string_view type;
    std::string_view attribute;
    const bool hasReference = AXml.Attribute("r", reference);
    if (!AXml.Attribute("t", type))
        type = {};
    int style = 0;
    if (AXml.Attribute("s", attribute)) {
        // The whole attribute must be a number; a partly read one such as "3x" counts as no style
        // instead of style 3.
        const auto [ptr, ec] = std::from_chars(attribute.data(), attribute.data() + attribute.size(), style);
        if (ec != std::errc() || ptr != attribute.data() + attribute.size())
            style = -1;
    }
    if (!OpenCell(hasReference, reference, type, style))
        return false;
    // The buffer is shared by the cells of the scan and collects several <t> pieces, so it must be
    // empty before the first of them.
    FInlineText.clear();
    return true;
}

bool TSheetScanner::FailCellReference(std::string_view AReference)
{
    return Fail(QStringLiteral("The worksheet has an invalid cell reference \"%1\"")
                    .arg(QString::fromUtf8(AReference.data(), qsizetype(AReference.size()))));
}

bool TSheetScanner::FailRowFull()
{
    return Fail(QStringLiteral("Row %1 has more cells than a worksheet can hold").arg(FAt.RowNumber));
}

// A cell without a reference follows the row's last one.
inline bool TSheetScanner::OpenCell(bool AHasReference, std::string_view AReference, std::string_view AType, int AStyle)
{
    if (AHasReference) {
        // With a reference the cell's row comes from it and not from the enclosing row element.
        if (!ParseCellReference(Trimmed(AReference), FCell.Row, FCell.Column))
            return FailCellReference(AReference);
    } else {
        if (FAt.Column >= MaxSheetColumns)
            return FailRowFull();
        // The number is 0 as long as no row has been opened; a <c> at the right depth under some
        // other element then counts as being in row 1.
        FCell.Row = FAt.RowNumber == 0 ? 1 : FAt.RowNumber;
        FCell.Column = FAt.Column + 1;
    }
    // Also set from a reference, so that after "D5" a cell without one lands in column 5, E.
    FAt.Column = FCell.Column;
    FCell.Type = AType;
    FCell.Style = AStyle;
    FCell.HasValue = false;
    FCell.HasInline = false;
    FCell.Value = {};
    FCell.Open = true;
    return true;
}

// The text of a <v> stays where it stands in the part when it comes in one plain piece.
bool TSheetScanner::ReadText(TXmlTokenizer& AXml)
{
    if (FAt.Value >= 0) {
        std::string_view plain;
        // The usual case keeps a view and copies nothing. It holds for the first piece only, since
        // the view cannot grow.
        if (FCell.Value.empty() && AXml.PlainText(plain)) {
            FCell.Value = plain;
            return true;
        }
        // A further piece moves the value into FValue, where it can be extended. For a cell
        // without earlier text the view is empty and not FValue's, so the assignment also clears
        // what an earlier cell left there; from the third piece on the buffer already holds the
        // text and is kept.
        if (FCell.Value.data() != FValue.data())
            FValue.assign(FCell.Value);
        if (!AXml.AppendText(FValue))
            return Fail(AXml.Error());
        // Set anew after each append, because growing may have moved the buffer and the length has
        // changed.
        FCell.Value = FValue;
    } else if (FAt.Text >= 0 && FAt.Phonetic < 0) {
        if (!AXml.AppendText(FInlineText))
            return Fail(AXml.Error());
    }
    return true;
}

bool TSheetScanner::EndTag(int ADepth, std::string& AText, TSheetCells& ACells)
{
    // A depth of -1 means "not open" and matches no tag. Elements that were never recorded match
    // nothing here and are simply left.
    if (ADepth == FAt.Value)
        FAt.Value = -1;
    else if (ADepth == FAt.Text)
        FAt.Text = -1;
    else if (ADepth == FAt.Phonetic)
        FAt.Phonetic = -1;
    else if (ADepth == FAt.Inline)
        FAt.Inline = -1;
    else if (FCell.Open && ADepth == FAt.SheetData + 2)
        return FinishCell(AText, ACells);
    else if (ADepth == FAt.Row)
        FAt.Row = -1;
    else if (ADepth == FAt.SheetData)
        FAt.SheetData = -1;
    return true;
}

inline bool TSheetScanner::FinishCell(std::string& AText, TSheetCells& ACells)
{
    FCell.Open = false;
    // A cell that carries only a style is dropped and does not count against the limit of cells.
    if (!FCell.HasValue && !FCell.HasInline)
        return true;
    if (ACells.Count() >= FMaxCells)
        return Fail(QStringLiteral("The worksheet holds more than %1 cells").arg(FMaxCells));
    const std::string_view type = FCell.Type;
    // An inline string wins over a <v> in the same cell.
    const std::string_view raw = FCell.HasInline ? std::string_view(FInlineText) : FCell.Value;
    const bool text = SameName(type, "inlineStr") || SameName(type, "str") || SameName(type, "e");
    // Text types are exempt: a formula result that is the empty string is still added, as a cell
    // with a text of length 0.
    if (!FCell.HasInline && !text && Trimmed(raw).empty())
        return true; // an empty <v/> of a number, boolean or shared string holds nothing
    if (SameName(type, "s"))
        return AddSharedString(Trimmed(raw), ACells);
    const size_t start = AText.size();
    TNumberTexts::TEntry* known = nullptr; // where a number's text is kept for its value
    if (text) {
        // Copied because the escapes are decoded in place, while raw may point into the part
        // itself.
        FScratch.assign(raw);
        DecodeOoxmlEscapes(FScratch);
        AText += FScratch;
    } else if (SameName(type, "b")) {
        if (!AppendBoolean(Trimmed(raw), AText))
            return false;
    } else if (SameName(type, "d")) {
        if (!AppendIsoDate(raw, AText))
            return false;
    } else if (type.empty() || SameName(type, "n")) {
        bool added = false;
        if (!AppendNumber(Trimmed(raw), AText, ACells, known, added))
            return false;
        // The cell has been added with an earlier cell's text and nothing was appended, so going
        // on to AddRendered would add it twice.
        if (added)
            return true;
    } else {
        return Fail(
            QStringLiteral("Cell %1 has an unknown type \"%2\"")
                .arg(CellName(FCell.Row, FCell.Column), QString::fromUtf8(type.data(), qsizetype(type.size()))));
    }
    return AddRendered(start, known, AText, ACells);
}

inline bool TSheetScanner::AddSharedString(std::string_view AIndex, TSheetCells& ACells)
{
    long long index = -1;
    const auto [ptr, ec] = std::from_chars(AIndex.data(), AIndex.data() + AIndex.size(), index);
    if (ec != std::errc() || ptr != AIndex.data() + AIndex.size() || index < 0 || index >= qint64(FStrings.size()))
        return Fail(
            QStringLiteral("Cell %1 refers to shared string %2, which does not exist")
                .arg(CellName(FCell.Row, FCell.Column), QString::fromUtf8(AIndex.data(), qsizetype(AIndex.size()))));
    // No text is copied: cells with the same index share one span. It is stored just like the span
    // of a rendered text, with nothing to tell them apart, so both must refer to the same buffer.
    ACells.Add(FCell.Row, FCell.Column, FStrings[size_t(index)]);
    return true;
}

// Accepts the two digits and the lower case words, and writes the English words whatever the
// locale.
bool TSheetScanner::AppendBoolean(std::string_view AFlag, std::string& AText)
{
    if (AFlag == "1" || AFlag == "true")
        AText += "TRUE";
    else if (AFlag == "0" || AFlag == "false")
        AText += "FALSE";
    else
        return Fail(QStringLiteral("Cell %1 holds an invalid boolean").arg(CellName(FCell.Row, FCell.Column)));
    return true;
}

// An ISO 8601 date, date-time or time of day.
bool TSheetScanner::AppendIsoDate(std::string_view ARaw, std::string& AText)
{
    const QString iso = QString::fromUtf8(ARaw.data(), qsizetype(ARaw.size())).trimmed();
    const QDateTime stamp = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // A date alone parses as a stamp at midnight, so what fails here is either a time alone or
    // invalid. "06:00:00" becomes 21600000 / 86400000 = 0.25 of a day.
    if (!stamp.isValid()) {
        const QTime timeOnly = QTime::fromString(iso, Qt::ISODateWithMs);
        if (!timeOnly.isValid())
            return Fail(QStringLiteral("Cell %1 holds an invalid date").arg(CellName(FCell.Row, FCell.Column)));
        FRenderer.Time(AText, timeOnly.msecsSinceStartOfDay() / 86400000.0);
        return true;
    }
    const double days =
        double(QDate(1899, 12, 30).daysTo(stamp.date())) + stamp.time().msecsSinceStartOfDay() / 86400000.0;
    // The text itself decides whether a time is shown, since "2024-03-05" and
    // "2024-03-05T00:00:00" give the same day count. The cell's number format plays no part.
    if (iso.contains(u'T'))
        FRenderer.DateTime(AText, days);
    else
        FRenderer.Date(AText, days);
    return true;
}

// A number in its cell's format. A plain number the file wrote in its shortest form is its own text;
// a value rendered before in the same format takes the earlier cell's text (AAdded: the cell is added).
inline bool TSheetScanner::AppendNumber(std::string_view ANumber, std::string& AText, TSheetCells& ACells,
                                        TNumberTexts::TEntry*& AKnown, bool& AAdded)
{
    // A style beyond the list is no error; the value is shown as a plain number.
    const TNumberFormatKind kind = FCell.Style >= 0 && size_t(FCell.Style) < FStyles.size()
                                       ? FStyles[size_t(FCell.Style)]
                                       : TNumberFormatKind::Number;
    if (kind == TNumberFormatKind::Number && FRenderer.SourceNumber(AText, ANumber))
        return true;
    double serial = 0;
    if (!ParseShortDecimal(ANumber, serial)) {
        const auto [ptr, ec] = std::from_chars(ANumber.data(), ANumber.data() + ANumber.size(), serial);
        // from_chars stops at the first character it does not know and also reads "inf" and "nan",
        // so the end of the text and finiteness are both tested.
        if (ec != std::errc() || ptr != ANumber.data() + ANumber.size() || ANumber.empty() || !std::isfinite(serial))
            return Fail(QStringLiteral("Cell %1 holds an invalid number").arg(CellName(FCell.Row, FCell.Column)));
    }
    // Rendered texts are remembered by the bits of the value together with the kind, because one
    // serial reads differently as a date and as a time. A hit reuses the earlier span, so repeated
    // values take no further room in the text.
    if (TNumberTexts::Worth(serial, kind)) {
        const quint64 bits = TNumberTexts::Bits(serial);
        AKnown = &FNumberTexts.Entry(bits, kind);
        if (AKnown->Holds(bits, kind)) {
            ACells.Add(FCell.Row, FCell.Column, AKnown->Text);
            AAdded = true;
            return true;
        }
        *AKnown = {bits, {}, kind, false}; // its text once it is known to fit
    }
    // The source text is not handed on: for a plain number SourceNumber has just refused it.
    FRenderer.Cell(AText, serial, kind, FDate1904);
    return true;
}

// The cell's text is what was appended to AText since AStart.
inline bool TSheetScanner::AddRendered(size_t AStart, TNumberTexts::TEntry* AKnown, const std::string& AText,
                                       TSheetCells& ACells)
{
    // Tested after the text was appended, so on failure the buffer keeps it, but no cell refers to
    // it and the scan ends.
    if (AText.size() > 0xFFFFFFFFu)
        return Fail(QStringLiteral("The worksheet holds more text than can be read"));
    const TWorksheet::TSpan text{quint32(AStart), quint32(AText.size() - AStart)};
    // The entry becomes usable only now that its span is known to fit into 32 bits; until then
    // Used is false.
    if (AKnown) {
        AKnown->Text = text;
        AKnown->Used = true;
    }
    ACells.Add(FCell.Row, FCell.Column, text);
    return true;
}

// Gives one span for each <si> in the order of the part, because cells name a string by its
// position. The <t> pieces of a rich text are joined into one string and their formatting is lost.
// On false AError is set and the strings read so far stay in the list.
bool ReadSharedStringItems(const QByteArray& AXml, const QString& APart, std::string& AText,
                           std::vector<TWorksheet::TSpan>& AStrings, QString& AError)
{
    TXmlTokenizer xml(AXml, APart);
    int itemDepth = -1;
    int phoneticDepth = -1;
    int textDepth = -1;
    std::string text;
    for (;;) {
        const TXmlTokenizer::TToken token = xml.Next();
        if (token == TXmlTokenizer::EndOfDocument)
            return true;
        if (token == TXmlTokenizer::Failed) {
            AError = xml.Error();
            return false;
        }
        const int depth = xml.Depth();
        if (token == TXmlTokenizer::Text) {
            if (textDepth >= 0 && !xml.AppendText(text)) {
                AError = xml.Error();
                return false;
            }
        } else if (token == TXmlTokenizer::StartElement) {
            if (depth == 2 && SameName(xml.LocalName(), "si")) {
                itemDepth = depth;
                text.clear();
            } else if (itemDepth >= 0 && phoneticDepth < 0 && SameName(xml.LocalName(), "rPh")) {
                phoneticDepth = depth;
            } else if (itemDepth >= 0 && phoneticDepth < 0 && textDepth < 0 && SameName(xml.LocalName(), "t")) {
                textDepth = depth;
            }
        } else if (depth == textDepth) {
            textDepth = -1;
        } else if (depth == phoneticDepth) {
            phoneticDepth = -1;
        } else if (depth == itemDepth) {
            itemDepth = -1;
            // Decoded once the item is complete, so that an escape is recognised even when its
            // characters come from two text pieces.
            DecodeOoxmlEscapes(text);
            TWorksheet::TSpan span;
            if (!AppendSpan(AText, text, span)) {
                AError = QStringLiteral("The part \"%1\" holds more text than can be read").arg(APart);
                return false;
            }
            // An item without text is added too, with length 0; leaving it out would shift the
            // index of all strings behind it.
            AStrings.push_back(span);
        }
    }
}

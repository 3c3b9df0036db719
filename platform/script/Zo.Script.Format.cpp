// Texts of numbers and dates: reading them by the regional settings, and FloatToStr, DateToStr,
// FormatDateTime, FormatFloat and Format as the scripts' run time writes them.

#include "Zo.Script.Format.h"

#include "Zo.Script.Variant.h"

#include <QLocale>

#include <cmath>

namespace {

// Built anew from the current settings on each call, so a changed LocaleName takes effect with the
// next date that is formatted.
QLocale ScriptLocale() { return QLocale(TScriptFormatSettings::Global().LocaleName); }

// Groups the digits of a whole-number text with the thousand separator.
QString GroupDigits(const QString& ADigits)
{
    QString out;
    const int n = ADigits.size();
    for (int i = 0; i < n; ++i) {
        // n - i is the count of digits still to come, so the groups are counted from the right: in
        // "1234567" separators go in before i = 1 (6 left) and i = 4 (3 left). The test on i keeps
        // one from leading the text.
        if (i > 0 && (n - i) % 3 == 0)
            out += TScriptFormatSettings::Global().ThousandSeparator;
        out += ADigits[i];
    }
    return out;
}

// Fixed notation with the regional decimal separator; optional digit grouping.
QString FixedText(double AValue, int ADecimals, bool AGroup)
{
    // The digits are made from the absolute value and the sign is added last, so grouping never
    // has to step over a minus.
    QString text = QString::number(std::fabs(AValue), 'f', ADecimals);
    QString whole = text, frac;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = text.left(dot);
        frac = text.mid(dot + 1);
    }
    QString out = AGroup ? GroupDigits(whole) : whole;
    if (!frac.isEmpty())
        out += TScriptFormatSettings::Global().DecimalSeparator + frac;
    // The sign depends on the rounded digits, not on the value alone: -0.004 with two decimals has
    // only zeros left and is written without a minus.
    bool allZero = true;
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    if (AValue < 0 && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

// One piece of a FormatFloat section.
struct TMaskItem
{
    enum TKind { Literal, IntDigit, Point, FracDigit } Kind;
    QString Text; // the literal, or "0" / "#" for a digit placeholder
};

// Writes the digits of a number into a FormatFloat section: the integer digits fill the placeholders
// from the right (digits beyond them go before the first one, a "0" with no digit left writes 0), the
// decimals fill them from the left, and literal text is written where it stands.
QString FillMask(const std::vector<TMaskItem>& AMask, const QString& AWhole, const QString& AFrac, bool AGroup)
{
    const TScriptFormatSettings& fs = TScriptFormatSettings::Global();
    int intSlots = 0;
    for (const TMaskItem& m : AMask)
        if (m.Kind == TMaskItem::IntDigit)
            ++intSlots;
    // The integer digits each placeholder writes, left to right.
    std::vector<QString> ints(static_cast<size_t>(intSlots));
    // With the mask "000" and the digits "12", k = 0 takes "2", k = 1 takes "1" and k = 2 finds no
    // digit and writes "0", giving "012". A "#" in that place would stay empty.
    int k = 0; // counts the placeholders from the right
    for (auto it = AMask.rbegin(); it != AMask.rend(); ++it) {
        if (it->Kind != TMaskItem::IntDigit)
            continue;
        const qsizetype at = AWhole.size() - 1 - k;
        QString& digit = ints[static_cast<size_t>(intSlots - 1 - k)];
        if (at >= 0)
            digit = AWhole[at];
        else if (it->Text == QLatin1String("0"))
            digit = QStringLiteral("0");
        ++k;
    }
    // Digits that exceed the placeholders are never dropped. For 12345 in "00-00" the four slots
    // take 2, 3, 4 and 5, and the extra "1" joins the first slot, giving "123-45".
    const QString extra = AWhole.size() > intSlots ? AWhole.left(AWhole.size() - intSlots) : QString();
    if (intSlots > 0)
        ints[0].prepend(extra);
    // Counts the digits that will really be written, padding zeros included and empty "#" slots
    // left out, because putDigits places the thousand separators by how many digits are still to
    // come.
    qsizetype total = 0;
    for (const QString& d : ints)
        total += d.size();
    if (intSlots == 0)
        total = extra.size();
    qsizetype written = 0;
    // The count in written runs on across calls, so grouping stays right even when literal text
    // splits the integer digits over several placeholders.
    auto putDigits = [&](QString& AOut, const QString& ADigits) {
        for (QChar c : ADigits) {
            AOut += c;
            const qsizetype left = total - ++written;
            if (AGroup && left > 0 && left % 3 == 0)
                AOut += fs.ThousandSeparator;
        }
    };
    QString out;
    int slot = 0, decimal = 0;
    bool extraWritten = intSlots > 0;
    for (const TMaskItem& m : AMask) {
        switch (m.Kind) {
        case TMaskItem::Literal:
            out += m.Text;
            break;
        case TMaskItem::IntDigit:
            putDigits(out, ints[static_cast<size_t>(slot++)]);
            break;
        case TMaskItem::Point:
            // A mask such as ".00" has no integer placeholder, so the whole part is written just
            // before the point: 12.5 becomes 12, the separator and 50.
            if (!extraWritten) {
                putDigits(out, extra);
                extraWritten = true;
            }
            // FormatFloat has already cut optional zeros from the decimals. When none are left the
            // separator goes too, so 5 in "0.##" is written as "5".
            if (!AFrac.isEmpty())
                out += fs.DecimalSeparator;
            break;
        case TMaskItem::FracDigit:
            // A "#" whose zero was cut off finds no digit here and writes nothing.
            if (decimal < AFrac.size())
                out += AFrac[decimal];
            ++decimal;
            break;
        }
    }
    return out;
}

} // namespace

TScriptFormatSettings& TScriptFormatSettings::Global()
{
    // One set of settings is shared by all the routines here, which read it at the time of each
    // call. A change through the returned reference therefore affects every later conversion in
    // both directions.
    static TScriptFormatSettings settings;
    return settings;
}

namespace ScriptOps {

// Reads an optional sign, then an optional "$" or "0x" for hexadecimal, then digits up to the end
// of the trimmed text. The sign comes before the prefix, so "-$FF" is -255. AResult is written
// only on success.
bool TryTextToInteger(const QString& AText, qint64& AResult)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == QLatin1Char('0')
               && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X')))
    {
        base = 16;
        i += 2;
    }
    // Refuses a text that ends after its sign or prefix, such as "-" or "$", which would otherwise
    // pass as 0.
    if (i >= t.size())
        return false;
    quint64 value = 0;
    // The negative range reaches one further than the positive one, so the limit on the magnitude
    // depends on the sign.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < t.size(); ++i) {
        const int digit = t[i].isDigit() ? t[i].digitValue()
                                         : (base == 16 && QStringLiteral("abcdefABCDEF").contains(t[i])
                                                ? t[i].toLower().unicode() - 'a' + 10
                                                : -1);
        if (digit < 0 || digit >= base)
            return false;
        // Tested before multiplying, so value cannot overflow. After 922337203685477580 a last
        // digit 7 still fits a positive number, while 8 lowers the quotient to 922337203685477579
        // and is refused.
        if (value > (limit - static_cast<quint64>(digit)) / static_cast<quint64>(base))
            return false;
        value = value * static_cast<quint64>(base) + static_cast<quint64>(digit);
    }
    // The negation is done on the unsigned value, since a magnitude of 2^63 has no positive qint64
    // to negate.
    AResult = negative ? static_cast<qint64>(0 - value) : static_cast<qint64>(value);
    return true;
}

// Copies the text into a plain form with "." as decimal point and leaves the conversion to Qt.
// Point and comma both count as the decimal mark whatever the regional settings say, and only one
// may occur, so a grouped number such as "1.234,5" is refused.
bool TryTextToDouble(const QString& AText, double& AResult)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    QByteArray normal;
    normal.reserve(t.size());
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        normal += static_cast<char>(t[0].unicode());
        ++i;
    }
    int digits = 0;
    bool point = false, exponent = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit() also accepts digits of other scripts, which would not survive the cast to
        // char, hence the limit to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            normal += static_cast<char>(c.unicode());
            ++digits;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point && !exponent) {
            normal += '.';
            point = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits > 0 && !exponent) {
            normal += 'e';
            exponent = true;
            // The exponent's sign is consumed here, because the loop itself takes no sign. The
            // check that follows then refuses an exponent without digits, as in "1e" or "1e+".
            if (i + 1 < t.size() && (t[i + 1] == QLatin1Char('+') || t[i + 1] == QLatin1Char('-')))
                normal += static_cast<char>(t[++i].unicode());
            if (i + 1 >= t.size())
                return false;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double d = QString::fromLatin1(normal).toDouble(&ok);
    // A number too large for a double, such as "1e999", counts as unreadable and does not become
    // infinity.
    if (!ok || !std::isfinite(d))
        return false;
    AResult = d;
    return true;
}

bool TryStrToIntText(const QString& AText, qint64& AResult)
{
    // The trimming in TryTextToInteger would hide trailing blanks, so they are refused first: "
    // 42" is read, "42 " is not.
    if (!AText.isEmpty() && AText.back().unicode() <= 32)
        return false;
    return TryTextToInteger(AText, AResult);
}

bool TryStrToFloatText(const QString& AText, double& AResult)
{
    // TryTextToDouble accepts either decimal mark, so the one that is not regional is refused
    // here. With a comma as separator "1,5" is read and "1.5" is not.
    const QChar separator = TScriptFormatSettings::Global().DecimalSeparator;
    const QChar other = separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    if (AText.contains(other))
        return false;
    return TryTextToDouble(AText, AResult);
}

namespace {

// Day, month and year positions of the short date format.
void DateOrder(int& ADay, int& AMonth, int& AYear)
{
    // Ranks the parts by where their first letter stands in the format: "yyyy-mm-dd" has y at 0, m
    // at 5 and d at 8, giving year 0, month 1 and day 2. A letter that is missing gets a small
    // default place.
    const QString f = TScriptFormatSettings::Global().ShortDateFormat.toLower();
    const int d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('m')), y = f.indexOf(QLatin1Char('y'));
    QList<std::pair<int, int*>> order{{d < 0 ? 0 : d, &ADay}, {m < 0 ? 1 : m, &AMonth}, {y < 0 ? 2 : y, &AYear}};
    std::sort(order.begin(), order.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (int i = 0; i < 3; ++i)
        *order[i].second = i;
}

bool AllDigits(const QString& AText)
{
    // Nine digits are the most that surely fit an int, so the callers can use toInt() without
    // checking for overflow.
    if (AText.isEmpty() || AText.size() > 9)
        return false;
    for (QChar c : AText)
        if (!c.isDigit() || c.unicode() >= 128)
            return false;
    return true;
}

} // namespace

// Splits the text at any of the usual separators or the regional one. Leading, trailing or doubled
// separators leave an empty part, which AllDigits refuses, as it does an empty text.
bool TryTextToDate(const QString& AText, TDateTime& AResult)
{
    const QString t = AText.trimmed();
    QStringList parts;
    QString current;
    for (QChar c : t) {
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')
            || c == TScriptFormatSettings::Global().DateSeparator)
        {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    for (const QString& p : parts)
        if (!AllDigits(p))
            return false;
    int day, month, year;
    // Four digits in front are taken as year, month, day whatever the regional order is, so
    // "2024-03-05" means 5 March everywhere.
    if (parts.size() == 3 && parts[0].size() == 4) {
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
    } else if (parts.size() == 3 || parts.size() == 2) {
        int di, mi, yi;
        DateOrder(di, mi, yi);
        if (parts.size() == 2) {
            // Day and month of the current year, in the order of the format.
            const int a = di < mi ? 0 : 1;
            // With a day-first format "5/3" is 5 March; with a month-first one a is 1 and the same
            // text is 3 May.
            day = parts[a].toInt();
            month = parts[1 - a].toInt();
            year = TDateTime::Now().DatePart().year();
        } else {
            day = parts[di].toInt();
            month = parts[mi].toInt();
            year = parts[yi].toInt();
            // Years of one or two digits fall between 1950 and 2049: 49 becomes 2049 and 50
            // becomes 1950. A longer year is taken as written.
            if (parts[yi].size() <= 2)
                year += year < 50 ? 2000 : 1900;
        }
    } else {
        return false;
    }
    // QDate refuses days that do not exist, such as 30 February. The year range matches the one
    // that CheckedDate lets through when the date is written again.
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1 || year > 9999)
        return false;
    AResult = TDateTime::FromDateAndTime(date);
    return true;
}

bool TryTextToTime(const QString& AText, TDateTime& AResult)
{
    QString t = AText.trimmed();
    bool pm = false, am = false;
    if (t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) {
        pm = t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive);
        am = !pm;
        t = t.left(t.size() - 2).trimmed();
    }
    // The fraction is cut off before the split at the colons, so it may follow the minutes as
    // well: "10:30.5" is 10:30:00.500.
    QString fracText;
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        fracText = t.mid(dot + 1);
        t = t.left(dot);
        if (!AllDigits(fracText) || fracText.size() > 3)
            return false;
    }
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const QString& p : parts)
        if (!AllDigits(p))
            return false;
    int h = parts[0].toInt();
    const int m = parts[1].toInt();
    const int s = parts.size() > 2 ? parts[2].toInt() : 0;
    // Digits after the point are decimals of a second, so they are filled up on the right: "5"
    // means 500 ms and "05" means 50 ms.
    const int ms = fracText.isEmpty() ? 0 : fracText.leftJustified(3, QLatin1Char('0')).toInt();
    if (am || pm) {
        if (h < 1 || h > 12)
            return false;
        // The remainder turns 12 into 0 before the afternoon is added: 12 am is 0, 12 pm is 12 and
        // 1 pm is 13.
        h = h % 12 + (pm ? 12 : 0);
    }
    const QTime time(h, m, s, ms);
    if (!time.isValid())
        return false;
    AResult = TDateTime(time.msecsSinceStartOfDay() / TDateTime::MSecsPerDay);
    return true;
}

bool TryTextToDateTime(const QString& AText, TDateTime& AResult)
{
    QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    // The length test comes first, because it makes the characters at 4 and 10 safe to read. Only
    // the form with a "T" goes this way; an ISO date followed by a space is split below.
    if (t.size() > 10 && t[4] == QLatin1Char('-') && (t[10] == QLatin1Char('T') || t[10] == QLatin1Char('t')))
        return TDateTime::TryFromIsoText(t, AResult);
    const int space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        if (t.contains(QLatin1Char(':')))
            return TryTextToTime(t, AResult);
        return TryTextToDate(t, AResult);
    }
    // Only the first space divides the text, so the time may hold one itself, as in "05/03/2024
    // 10:30 pm". Both halves go into locals, which leaves AResult untouched if either fails.
    TDateTime date, time;
    if (!TryTextToDate(t.left(space), date) || !TryTextToTime(t.mid(space + 1), time))
        return false;
    // In a negative date value the fraction still counts forward from midnight, so the time is
    // taken away from it: day -2 at 6:00 is -2.25, where adding would give -1.75, a time on day
    // -1.
    AResult = TDateTime(date.Value() >= 0 ? date.Value() + time.Value() : date.Value() - time.Value());
    return true;
}

// Fifteen significant digits hide the noise of binary fractions: the sum of 0.1 and 0.2 is written
// as 0.3, with the regional separator.
QString FloatToText(double AValue) { return GeneralText(AValue, 15); }

// Lets Qt round once in exponent form, then lays out the digits itself in fixed or exponent
// notation. Not-a-number, infinity and zero leave early, as they have no usable first digit; a
// negative zero is thus written as "0".
QString GeneralText(double AValue, int APrecision)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (AValue == 0.0)
        return QStringLiteral("0");
    // Keeps at least one digit, which a "%.0g" in Format would otherwise take away.
    const int precision = std::clamp(APrecision, 1, 18);
    // The significant digits, rounded once, and the decimal exponent of the first one.
    const QString e = QString::number(std::fabs(AValue), 'e', precision - 1);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(at + 1).toInt();
    QString digits = e.left(at);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const QChar separator = TScriptFormatSettings::Global().DecimalSeparator;
    QString out = AValue < 0 ? QStringLiteral("-") : QString();
    // With 15 digits, 1E15 and above and values below 0.00001 use exponent notation. Fixed
    // notation would need filler zeros for the large ones that look like known digits.
    if (exponent >= precision || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1)
            out += separator + digits.mid(1);
        return out + QLatin1Char('E') + QString::number(exponent);
    }
    // For 0.00012 the digits are "12" and the exponent is -4, so three zeros go between the
    // separator and the digits.
    if (exponent < 0)
        return out + QLatin1Char('0') + separator + QString(-exponent - 1, QLatin1Char('0')) + digits;
    // A whole number: 1200 has the digits "12" and the exponent 3, so two zeros bring back the
    // places that were stripped.
    if (digits.size() <= exponent + 1)
        return out + digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    return out + digits.left(exponent + 1) + separator + digits.mid(exponent + 1);
}

// The format setting must not be empty or hold "ddddd" or "c", because FormatDateTime turns those
// back into a call of this function.
QString DateToText(double AValue) { return FormatDateTime(TScriptFormatSettings::Global().ShortDateFormat, AValue); }

QString TimeToText(double AValue) { return FormatDateTime(TScriptFormatSettings::Global().LongTimeFormat, AValue); }

QString DateTimeToText(double AValue)
{
    const TDateTime dt(CheckedDate(AValue));
    // Midnight is written as a date alone and a value without a day part as a time alone. The time
    // is tested first, so the value 0 gives a date.
    if (dt.TimeOnly().Value() == 0.0)
        return DateToText(AValue);
    if (dt.DateOnly().Value() == 0.0)
        return TimeToText(AValue);
    return DateToText(AValue) + QLatin1Char(' ') + TimeToText(AValue);
}

double CheckedDate(double AValue)
{
    // 0001-01-01 and 9999-12-31 23:59:59.999 as day counts.
    if (!std::isfinite(AValue) || AValue < -693593.0 || AValue >= 2958466.0)
        throw ScriptRuntimeError(QStringLiteral("Invalid date value: %1").arg(FloatToText(AValue)));
    return AValue;
}

QString FormatDateTime(const QString& AFormat, double AValue)
{
    const TDateTime dt(CheckedDate(AValue));
    const QDate date = dt.DatePart();
    const QTime time = dt.TimePart();
    const TScriptFormatSettings& fs = TScriptFormatSettings::Global();
    const QLocale locale = ScriptLocale();
    // An "am/pm" anywhere switches the hours to the 12-hour clock.
    const bool twelve = AFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                        || AFormat.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    const QString f = AFormat.isEmpty() ? QStringLiteral("c") : AFormat;
    // Decides what "m" means: one or two of them after an hour are minutes, otherwise the month.
    // So "hh:mm" writes minutes and "dd/mm" a month.
    bool lastWasHour = false;
    int i = 0;
    const int n = f.size();
    // Length of the run of one letter from i on, in either case. The branches choose their form by
    // it.
    auto count = [&](QChar c) {
        int k = 0;
        while (i + k < n && f[i + k].toLower() == c)
            ++k;
        return k;
    };
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = f.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the format as text. The branch leaves
            // lastWasHour alone, so in "hh'h'mm" the "mm" still means minutes.
            out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                if (f[i].isUpper())
                    out = out.left(out.size() - 2) + (time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
                i += 5;
                continue;
            }
            if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
                i += 3;
                continue;
            }
        }
        // k is the number of format characters used up. Branches that cap it leave the rest of a
        // long run for the next round, so "hhh" is read as "hh" followed by "h".
        int k = 1;
        bool hour = false;
        if (lc == QLatin1Char('d')) {
            k = count(QLatin1Char('d'));
            if (k == 1)
                out += QString::number(date.day());
            else if (k == 2)
                out += pad(date.day(), 2);
            else if (k == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (k == 5)
                out += DateToText(AValue);
            else {
                out += locale.toString(date, QLocale::LongFormat);
                k = std::min(k, 6);
            }
        } else if (lc == QLatin1Char('m')) {
            k = count(QLatin1Char('m'));
            if (lastWasHour && k <= 2)
                out += k == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            else if (k == 1)
                out += QString::number(date.month());
            else if (k == 2)
                out += pad(date.month(), 2);
            else if (k == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
                k = std::min(k, 4);
            }
        } else if (lc == QLatin1Char('y')) {
            k = count(QLatin1Char('y'));
            out += k <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
        } else if (lc == QLatin1Char('h')) {
            k = count(QLatin1Char('h'));
            int h = time.hour();
            if (twelve) {
                // On the 12-hour clock 0 and 12 both become 12, and 13 becomes 1.
                h = h % 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : pad(h, 2);
            k = std::min(k, 2);
            hour = true;
        } else if (lc == QLatin1Char('n')) {
            k = count(QLatin1Char('n'));
            out += k == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            k = std::min(k, 2);
        } else if (lc == QLatin1Char('s')) {
            k = count(QLatin1Char('s'));
            out += k == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            k = std::min(k, 2);
        } else if (lc == QLatin1Char('z')) {
            k = count(QLatin1Char('z'));
            out += k >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            k = k >= 3 ? 3 : 1;
        } else if (lc == QLatin1Char('t')) {
            k = count(QLatin1Char('t'));
            // The nested call has its own position and hour flag, so it does not disturb the scan
            // of the outer format.
            out += k == 1 ? FormatDateTime(QStringLiteral("hh:nn"), AValue) : TimeToText(AValue);
            k = std::min(k, 2);
        } else if (lc == QLatin1Char('c')) {
            out += DateTimeToText(AValue);
        } else if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
        } else if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
            // A colon hands the hour flag on; without this the "mm" in "hh:mm" would be read as a
            // month.
            hour = lastWasHour;
        } else {
            out += c;
            hour = lastWasHour && c == QLatin1Char(' ') ? false : false;
        }
        lastWasHour = hour;
        i += k;
    }
    return out;
}

QString FormatFloat(const QString& AFormat, double AValue)
{
    if (AFormat.isEmpty())
        return FloatToText(AValue);
    if (!std::isfinite(AValue))
        return FloatToText(AValue);
    // Sections: positive;negative;zero.
    QStringList sections;
    {
        // Splits at semicolons outside quotes. The quotes stay in the sections, because the scan
        // further down needs them to tell literal text from placeholders.
        QString current;
        QChar quote;
        for (QChar c : AFormat) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                current += c;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                current += c;
            } else if (c == QLatin1Char(';')) {
                sections << current;
                current.clear();
            } else {
                current += c;
            }
        }
        sections << current;
    }
    QString section = sections[0];
    bool useSign = true;
    // A negative section of its own shows the sign in its own way, so no minus is added: -5 in
    // "0.00;(0.00)" becomes (5.00). If that section is empty, the first one is used with a minus.
    if (AValue < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        useSign = false;
    }
    // Looks at the value before rounding, so 0.001 does not get the zero section even where it is
    // written as 0.00.
    if (AValue == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];

    QString prefix, suffix;
    int intZeros = 0, intHashes = 0, decZeros = 0, decHashes = 0, expDigits = 0;
    bool point = false, group = false, seenDigit = false, scientific = false, expPlus = false;
    // The section in order, for fixed notation: literal text stays where it stands between the digits.
    std::vector<TMaskItem> mask;
    auto literal = [&](const QString& AText) {
        (seenDigit ? suffix : prefix) += AText;
        if (!mask.empty() && mask.back().Kind == TMaskItem::Literal)
            mask.back().Text += AText;
        else
            mask.push_back({TMaskItem::Literal, AText});
    };
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = section.indexOf(c, i + 1);
            literal(section.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (scientific) {
                ++expDigits;
            } else {
                seenDigit = true;
                suffix.clear();
                mask.push_back({point ? TMaskItem::FracDigit : TMaskItem::IntDigit, QString(c)});
                if (point)
                    (c == QLatin1Char('0') ? decZeros : decHashes)++;
                else
                    (c == QLatin1Char('0') ? intZeros : intHashes)++;
            }
        } else if (c == QLatin1Char('.') && !point && !scientific) {
            point = true;
            seenDigit = true;
            suffix.clear();
            mask.push_back({TMaskItem::Point, {}});
        } else if (c == QLatin1Char(',') && !point && !scientific) {
            // A comma before the point writes nothing itself. Wherever it stands, it turns on
            // grouping for the whole integer part.
            group = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenDigit && i + 1 < section.size()
                   && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-')))
        {
            // From here on digit placeholders count as the least number of exponent digits. An "E"
            // without a sign after it, or before any placeholder, is plain text.
            scientific = true;
            expPlus = section[i + 1] == QLatin1Char('+');
            ++i;
        } else {
            literal(QString(c));
        }
    }
    // A section without placeholders or point writes just its text, with neither number nor minus.
    if (!seenDigit)
        return prefix + suffix;
    const int maxDec = decZeros + decHashes;
    double value = std::fabs(AValue);
    QString body;
    if (scientific) {
        // For 12345 in "0.00E+00" the logarithm gives 4 and the mantissa 1.2345, written as
        // 1.23E+04. With two integer placeholders the exponent drops to 3 and the mantissa becomes
        // 12.345.
        int exponent = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(value)));
        const int intDigits = std::max(1, intZeros + intHashes);
        exponent -= intDigits - 1;
        double mant = value / std::pow(10.0, exponent);
        QString m = QString::number(mant, 'f', maxDec);
        // 9.999 in "0.00E+0" first rounds to "10.00", one integer digit too many. Raising the
        // exponent and formatting 0.9999 gives "1.00" with exponent 1.
        if (m.startsWith(QString::number(std::pow(10.0, intDigits), 'f', 0))) { // rounding carried a digit
            ++exponent;
            m = QString::number(value / std::pow(10.0, exponent), 'f', maxDec);
        }
        const int dot = m.indexOf(QLatin1Char('.'));
        QString whole = dot < 0 ? m : m.left(dot), frac = dot < 0 ? QString() : m.mid(dot + 1);
        while (frac.size() > decZeros && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        body = whole + (frac.isEmpty() ? QString() : TScriptFormatSettings::Global().DecimalSeparator + frac);
        QString e = QString::number(std::abs(exponent)).rightJustified(std::max(1, expDigits), QLatin1Char('0'));
        body +=
            QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : (expPlus ? QStringLiteral("+") : QString())) + e;
    } else {
        // Half away from zero, as the display rounding does.
        const double scale = std::pow(10.0, maxDec);
        double rounded = std::round(value * scale) / scale;
        if (maxDec > 15)
            rounded = value;
        QString text = QString::number(rounded, 'f', std::min(maxDec, 15));
        const int dot = text.indexOf(QLatin1Char('.'));
        QString whole = dot < 0 ? text : text.left(dot), frac = dot < 0 ? QString() : text.mid(dot + 1);
        // Zeros are cut only as far as the "0" placeholders allow: 1.5 in "0.0##" starts as
        // "1.500" and ends as "1.5".
        while (frac.size() > decZeros && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        // Without a "0" before the point the zero in front is not wanted, so 0.5 in "#.00" starts
        // with the separator.
        if (whole == QLatin1String("0") && intZeros == 0)
            whole.clear();
        body = FillMask(mask, whole, frac, group);
        // FillMask has already written the literal text in its place, so keeping these would write
        // it twice.
        prefix.clear();
        suffix.clear();
        // A negative value whose written digits are all zero loses its minus: -0.001 in "0.00"
        // gives 0.00.
        bool nonZero = false;
        for (QChar c : body)
            if (c.isDigit() && c != QLatin1Char('0'))
                nonZero = true;
        if (!nonZero)
            useSign = useSign && false;
    }
    // The minus goes in front of literal text too, so -5 in "R$ 0.00" is written as -R$ followed
    // by the number.
    return (AValue < 0 && useSign ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

QString Format(const QString& AFormat, const TScriptArray& AArgs)
{
    QString out;
    int argIndex = 0;
    const int n = AFormat.size();
    auto fail = [&]() -> EScriptError {
        return ScriptRuntimeError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(AFormat.left(60)));
    };
    // Arguments are taken in order, and each use moves on by one. The bound is tested here, so an
    // index such as "%9:d" with too few arguments ends in the format error.
    auto nextArg = [&]() -> const TScriptVariant& {
        if (argIndex >= AArgs.size())
            throw fail();
        return AArgs[argIndex++];
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = AFormat[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n)
            throw fail();
        if (AFormat[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // A number, or "*" for the next argument (an integer).
        auto readNumber = [&](int& AValue) -> bool {
            if (i < n && AFormat[i] == QLatin1Char('*')) {
                const TScriptVariant& arg = nextArg();
                if (arg.Type() != TScriptVariant::TType::Integer)
                    throw fail();
                AValue = static_cast<int>(std::clamp<qint64>(arg.RawInteger(), -4096, 4096));
                ++i;
                return true;
            }
            bool any = false;
            AValue = 0;
            while (i < n && AFormat[i].isDigit()) {
                // The cap keeps the sum from overflowing an int and limits how much padding a
                // format can ask for.
                AValue = std::min(AValue * 10 + AFormat[i].digitValue(), 4096);
                ++i;
                any = true;
            }
            return any;
        };
        // "%1:d" picks the argument by its index.
        const int start = i;
        int number = 0;
        while (i < n && AFormat[i].isDigit())
            number = std::min(number * 10 + AFormat[i++].digitValue(), 4096);
        // Digits are an index only if a colon follows; otherwise i goes back and they are read
        // again as the width, as in "%5d". After "%1:d" the next plain placeholder takes argument
        // 2.
        if (i > start && i < n && AFormat[i] == QLatin1Char(':'))
            ++i;
        else
            i = start, number = -1;
        if (number >= 0)
            argIndex = number;
        bool left = false;
        if (i < n && AFormat[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0, precision = -1;
        // Each "*" takes its argument before the value is fetched, so "%*.*f" uses up width,
        // precision and value in that order.
        readNumber(width);
        if (width < 0) { // a negative width from "*" aligns to the left
            left = true;
            width = -width;
        }
        if (i < n && AFormat[i] == QLatin1Char('.')) {
            ++i;
            // A point without a number means precision 0, while a negative one from "*" counts as
            // not given.
            if (!readNumber(precision))
                precision = 0;
            if (precision < 0)
                precision = -1;
        }
        if (i >= n)
            throw fail();
        const QChar type = AFormat[i].toLower();
        const TScriptVariant& arg = nextArg();
        QString text;
        const bool isInt = arg.Type() == TScriptVariant::TType::Integer || arg.Type() == TScriptVariant::TType::Boolean;
        if (type == QLatin1Char('d') || type == QLatin1Char('u')) {
            if (!isInt)
                throw fail();
            const qint64 v = arg.AsInteger();
            // The lowest qint64 has no positive counterpart, so 1 is added before negating and put
            // back in unsigned arithmetic.
            text = QString::number(v < 0 ? -(v + 1) + quint64(1) : static_cast<quint64>(v));
            // Here the precision is a least number of digits. The zeros go in before the sign, so
            // -5 with "%.3d" is -005.
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            if (v < 0)
                text.prepend(QLatin1Char('-'));
        } else if (type == QLatin1Char('x')) {
            if (!isInt)
                throw fail();
            // A negative number shows its 64-bit two's complement, so -1 gives sixteen F's.
            text = QString::number(static_cast<quint64>(arg.AsInteger()), 16).toUpper();
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
        } else if (type == QLatin1Char('s')) {
            text = arg.AsString();
            if (precision >= 0)
                text = text.left(precision);
        } else if (type == QLatin1Char('f') || type == QLatin1Char('n') || type == QLatin1Char('m')) {
            if (!arg.IsNumeric() && arg.Type() != TScriptVariant::TType::Date)
                throw fail();
            const int decimals = std::min(precision < 0 ? 2 : precision, 18);
            text = FixedText(arg.AsDouble(), decimals, type != QLatin1Char('f'));
            // The minus belongs before the currency sign, so it is taken off the number and
            // written first.
            if (type == QLatin1Char('m'))
                text = text.startsWith(QLatin1Char('-')) ? QStringLiteral("-R$ ") + text.mid(1)
                                                         : QStringLiteral("R$ ") + text;
        } else if (type == QLatin1Char('e')) {
            if (!arg.IsNumeric())
                throw fail();
            // The precision counts all significant digits, the one before the point included,
            // hence digits - 1 decimals for Qt.
            const int digits = std::clamp(precision < 0 ? 15 : precision, 1, 18);
            QString t = QString::number(arg.AsDouble(), 'e', digits - 1).toUpper();
            const int e = t.indexOf(QLatin1Char('E'));
            // Skips the "E" and its sign and fills the exponent up to three digits: 1234.5 with
            // "%.3e" ends in E+003.
            QString exp = t.mid(e + 2).rightJustified(3, QLatin1Char('0'));
            text = t.left(e).replace(QLatin1Char('.'), TScriptFormatSettings::Global().DecimalSeparator)
                   + QLatin1Char('E') + t[e + 1] + exp;
        } else if (type == QLatin1Char('g')) {
            if (!arg.IsNumeric())
                throw fail();
            text = GeneralText(arg.AsDouble(), precision < 0 ? 15 : precision);
        } else {
            throw fail();
        }
        // The width only ever adds blanks; a longer text is written in full.
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

} // namespace ScriptOps

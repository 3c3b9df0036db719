/*
 * Turns numbers and dates into text from format strings, with Brazilian Portuguese separators and
 * names. For a number, FormatFloat splits the format into sections, picks one by the sign of the
 * value and lets FormatSection lay out the digits between the literal texts; the sign is added
 * only at the end. For a date, FormatDateTime walks the format once from left to right and
 * replaces each run of a known letter.
 */
#include "Zo.DataSet.Format.h"

#include <QLocale>

#include <cmath>

namespace ZoFormat {

namespace {

const QLocale& Locale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Splits at semicolons outside quotes. The quotes stay in the pieces, since FormatSection still
// has to tell literals from placeholders. There is always at least one piece, so FormatFloat may
// take the first without a test.
QStringList Sections(const QString& AFormat)
{
    QStringList result;
    QString current;
    QChar quote;
    for (QChar c : AFormat) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            result << current;
            current.clear();
        } else {
            current += c;
        }
    }
    result << current;
    return result;
}

bool IsPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Drops the enclosing quotes and keeps the rest; a quote of the other kind inside them is ordinary
// text.
QString Literal(const QString& AText)
{
    QString result;
    QChar quote;
    for (QChar c : AText) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                result += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            result += c;
        }
    }
    return result;
}

// Example: "#,##0.00" with 1234.5 has at least one whole digit, exactly two decimals and grouping.
// The digits "1234.50" are split at the point, a separator goes in before the last three whole
// digits, and the result is "1.234,50". A point or comma meant as literal text must be quoted, or
// it counts as a placeholder.
QString FormatSection(const QString& ASection, double AValue)
{
    // Split into literal prefix, the placeholder run and the literal suffix (quotes respected).
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < ASection.size(); ++i) {
        const QChar c = ASection.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (IsPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return Literal(ASection);
    const QString pattern = ASection.mid(first, last - first + 1);
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int maxFrac = static_cast<int>(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minFrac = static_cast<int>(fracPart.count(QLatin1Char('0')));

    // Works on the absolute value, so the sign is left to FormatFloat. This also rounds to the
    // largest number of decimals allowed.
    QString digits = QString::number(std::fabs(AValue), 'f', maxFrac);
    QString whole = digits, frac;
    if (const int dot = static_cast<int>(digits.indexOf(QLatin1Char('.'))); dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    // Optional decimals lose their trailing zeros: "0.0##" turns 2.5 into "2.500" and then into
    // "2,5".
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without a 0 before the point a lone zero is not shown: "#.##" gives ",5" for 0.5, and "#"
    // gives an empty text for 0.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        const QString sep = Locale().groupSeparator();
        // Runs from right to left, so a separator already inserted does not shift the places still
        // to come: 1234567 gets one at 4 and then one at 1. Zeros added as padding are grouped
        // too.
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, sep);
    }
    QString number = whole;
    if (!frac.isEmpty())
        number += Locale().decimalPoint() + frac;
    return Literal(ASection.left(first)) + number + Literal(ASection.mid(last + 1));
}

} // namespace

QString FormatFloat(const QString& AFormat, double AValue)
{
    if (AFormat.isEmpty())
        return Locale().toString(AValue, 'g', 15);
    const QStringList sections = Sections(AFormat);
    // Only an exact zero takes the third section; 0.001 is still formatted by the first, even if
    // it rounds to zero. An empty section falls back to the first one.
    if (AValue == 0.0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return FormatSection(sections.at(2), AValue);
    // A section for negatives shows the sign in its own way and gets no minus: "0.00;(0.00)" turns
    // -5 into "(5,00)".
    if (AValue < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return FormatSection(sections.at(1), AValue);
    const QString text = FormatSection(sections.at(0), AValue);
    // With "0.00", -1.5 gives "-1,50", but -0.001 gives "0,00" without a minus. The minus goes
    // before any literal prefix.
    if (AValue < 0) {
        // Only when something non-zero is shown.
        bool nonZero = false;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                nonZero = true;
        if (nonZero)
            return QLatin1Char('-') + text;
    }
    return text;
}

QString FormatDateTime(const QString& AFormat, TDateTime AValue)
{
    const QDate date = AValue.DatePart();
    const QTime time = AValue.TimePart();
    const QString f = AFormat;
    QString out;
    // Tells whether an m means minutes. In "dd/mm hh:mm" the first mm comes before any hour and is
    // the month; the second follows hh, with only a colon between, and is the minute.
    bool afterHour = false;
    const auto count = [&](int i, QChar c) {
        int n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote that is never closed takes the whole rest of the format as literal text.
            const int end = static_cast<int>(f.indexOf(c, i + 1));
            out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? static_cast<int>(f.size()) : end + 1;
            continue;
        }
        const int n = count(i, lc);
        if (lc == QLatin1Char('y')) {
            // One or two letters give the last two digits of the year, more give at least four:
            // 2024 becomes "24" or "2024".
            out += n <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else if (lc == QLatin1Char('m')) {
            // Three or more letters name the month even after an hour. Once the minutes are
            // written the flag is cleared, so a later m is a month again.
            if (afterHour && n <= 2) {
                out += n == 2 ? QString::number(time.minute()).rightJustified(2, QLatin1Char('0'))
                              : QString::number(time.minute());
                afterHour = false;
            } else if (n >= 4) {
                out += Locale().monthName(date.month(), QLocale::LongFormat);
            } else if (n == 3) {
                out += Locale().monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += n == 2 ? QString::number(date.month()).rightJustified(2, QLatin1Char('0'))
                              : QString::number(date.month());
            }
        } else if (lc == QLatin1Char('d')) {
            if (n >= 4)
                out += Locale().dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += Locale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += n == 2 ? QString::number(date.day()).rightJustified(2, QLatin1Char('0'))
                              : QString::number(date.day());
        } else if (lc == QLatin1Char('h')) {
            out += n >= 2 ? QString::number(time.hour()).rightJustified(2, QLatin1Char('0'))
                          : QString::number(time.hour());
            afterHour = true;
            i += n;
            // Skips the reset at the end of the loop, which would clear the flag just set.
            continue;
        } else if (lc == QLatin1Char('n')) {
            out += n >= 2 ? QString::number(time.minute()).rightJustified(2, QLatin1Char('0'))
                          : QString::number(time.minute());
        } else if (lc == QLatin1Char('s')) {
            out += n >= 2 ? QString::number(time.second()).rightJustified(2, QLatin1Char('0'))
                          : QString::number(time.second());
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0'))
                          : QString::number(time.msec());
        } else {
            out += QString(n, c);
            // A colon or a space keeps the hour in force, so "hh mm" also gives minutes; any other
            // literal ends it.
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                afterHour = false;
            i += n;
            continue;
        }
        // The hour branch never gets here, so for a year, day, n, second or z run this clears the
        // flag. In "hh:ss:mm" the mm is therefore the month.
        if (lc != QLatin1Char('m'))
            afterHour = afterHour && (lc == QLatin1Char('h'));
        i += n;
    }
    return out;
}

} // namespace ZoFormat

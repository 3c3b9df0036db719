/*
 * Date and time arithmetic on a double that counts days from 1899-12-30: the whole part is the
 * day, and the size of the fraction is the time of day, even below zero. Split takes such a value
 * apart to the millisecond and FromDateAndTime puts one together; ISO text and shifts build on
 * these two. The current time comes from a replaceable function, guarded by a mutex, or else from
 * the system clock.
 */
#include "Zo.DateTime.h"

#include <QMutex>
#include <QTimeZone>

#include <cmath>

namespace {

const qint64 EpochJulianDay = QDate(1899, 12, 30).toJulianDay();
constexpr qint64 MSecsPerDayInt = 86400000;

// Day offset and milliseconds of the day, with the millisecond rounding carried into the next day.
void Split(double AValue, qint64& ADays, qint64& AMSecs)
{
    // Truncation, not floor: -1.25 is day -1 with 0.25 as its time, so 1899-12-29 06:00.
    const double whole = std::trunc(AValue);
    ADays = static_cast<qint64>(whole);
    AMSecs = std::llround(std::fabs(AValue - whole) * TDateTime::MSecsPerDay);
    // A fraction just under 1 can round to 86400000 ms, which is no valid QTime; it becomes 0 ms
    // of the next day.
    if (AMSecs >= MSecsPerDayInt) {
        AMSecs -= MSecsPerDayInt;
        ADays += 1;
    }
}

QMutex ClockMutex;
TClock::TNowFunction ClockFunction;

} // namespace

QDate TDateTime::DatePart() const
{
    qint64 days, msecs;
    Split(FValue, days, msecs);
    return QDate::fromJulianDay(EpochJulianDay + days);
}

QTime TDateTime::TimePart() const
{
    qint64 days, msecs;
    Split(FValue, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

TDateTime TDateTime::DateOnly() const { return TDateTime(std::trunc(FValue)); }

TDateTime TDateTime::TimeOnly() const { return TDateTime(std::fabs(FValue - std::trunc(FValue))); }

QDateTime TDateTime::ToQDateTime() const { return QDateTime(DatePart(), TimePart(), QTimeZone::utc()); }

// Takes the fields as they stand, with no zone conversion; an invalid value gives a default
// TDateTime.
TDateTime TDateTime::FromQDateTime(const QDateTime& AValue)
{
    if (!AValue.isValid())
        return TDateTime();
    return FromDateAndTime(AValue.date(), AValue.time());
}

TDateTime TDateTime::FromDateAndTime(const QDate& ADate, const QTime& ATime)
{
    if (!ADate.isValid())
        return TDateTime();
    const double days = static_cast<double>(ADate.toJulianDay() - EpochJulianDay);
    const double frac = ATime.isValid() ? ATime.msecsSinceStartOfDay() / MSecsPerDay : 0.0;
    // Below zero the time is subtracted, the reverse of Split: day -1 at 06:00 is -1 - 0.25 =
    // -1.25.
    return TDateTime(days >= 0 ? days + frac : days - frac);
}

TDateTime TDateTime::Encode(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMSec)
{
    return FromDateAndTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute, ASecond, AMSec));
}

QString TDateTime::ToIsoText() const
{
    return DatePart().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
           + TimePart().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool TDateTime::TryFromIsoText(const QString& AText, TDateTime& AResult)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // A plain date is a date-time at midnight.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return false;
        AResult = FromDateAndTime(date);
        return true;
    }
    // Offsets are converted to UTC; "Z" and texts without a designator keep their fields.
    if (parsed.timeSpec() == Qt::OffsetFromUTC)
        parsed = parsed.toUTC();
    AResult = FromDateAndTime(parsed.date(), parsed.time());
    return true;
}

qint64 TDateTime::SecondsTo(const TDateTime& AOther) const
{
    // Rounding to milliseconds first removes binary noise; the division then drops part seconds
    // toward zero, 1999 ms giving 1 and -1999 ms giving -1.
    const qint64 msecs = std::llround((AOther.FValue - FValue) * MSecsPerDay);
    return msecs / 1000;
}

TDateTime TDateTime::AddSeconds(qint64 ASeconds) const
{
    // Goes through QDateTime because adding to the raw value fails below zero: 0.25 added to -1.25
    // gives -1.0, midnight, where noon is -1.5.
    const QDateTime shifted = ToQDateTime().addSecs(ASeconds);
    return FromQDateTime(shifted);
}

TDateTime TDateTime::AddDays(int ADays) const { return FromDateAndTime(DatePart().addDays(ADays), TimePart()); }

TDateTime TDateTime::Now() { return TClock::Now(); }

QString TDate::ToText() const { return ToQDate().toString(QStringLiteral("yyyy-MM-dd")); }

bool TDate::TryFromText(const QString& AText, TDate& AResult)
{
    TDateTime value;
    if (!TDateTime::TryFromIsoText(AText, value))
        return false;
    // The time is dropped after an offset has been converted to UTC: "2024-05-01T23:00:00-03:00"
    // gives 2024-05-02.
    AResult = TDate(value.DateOnly().Value());
    return true;
}

TTime TTime::FromQTime(const QTime& ATime)
{
    return TTime(ATime.isValid() ? ATime.msecsSinceStartOfDay() / TDateTime::MSecsPerDay : 0.0);
}

QString TTime::ToText() const { return ToQTime().toString(QStringLiteral("HH:mm:ss")); }

bool TTime::TryFromText(const QString& AText, TTime& AResult)
{
    const QString text = AText.trimmed();
    QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(text, Qt::ISODate);
    if (!time.isValid()) {
        TDateTime value;
        if (!TDateTime::TryFromIsoText(text, value))
            return false;
        AResult = TTime(value.TimeOnly().Value());
        return true;
    }
    AResult = FromQTime(time);
    return true;
}

TDateTime TClock::Now()
{
    {
        // The lock is held while the function runs, so it must not call Now or SetNowFunction,
        // which would wait for the same mutex.
        QMutexLocker lock(&ClockMutex);
        if (ClockFunction)
            return ClockFunction();
    }
    return TDateTime::FromQDateTime(QDateTime::currentDateTime());
}

// An empty function brings back the system clock.
void TClock::SetNowFunction(TNowFunction AFunction)
{
    QMutexLocker lock(&ClockMutex);
    ClockFunction = std::move(AFunction);
}

#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>

#include <functional>

// Date-times are wall-clock values kept as a day count since 1899-12-30 00:00: the integer part is the
// day, the fraction (taken in absolute value) the time of day. They are never converted between time
// zones; Qt date types appear only at the edges (display, editors, ISO text), always as naive UTC values.
class TDateTime
{
public:
    static constexpr double MSecsPerDay = 86400000.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double AValue) : FValue(AValue) {}

    constexpr double Value() const { return FValue; }
    constexpr bool IsZero() const { return FValue == 0.0; }

    // Whole days and the time of day, split the way the day count is read (time counts in absolute value).
    QDate DatePart() const;
    QTime TimePart() const;
    TDateTime DateOnly() const;
    TDateTime TimeOnly() const;

    QDateTime ToQDateTime() const;                           // naive, Qt::UTC
    static TDateTime FromQDateTime(const QDateTime& AValue); // takes the fields as they are
    static TDateTime FromDateAndTime(const QDate& ADate, const QTime& ATime = QTime(0, 0));
    static TDateTime Encode(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0,
                            int AMSec = 0);

    // "yyyy-MM-ddThh:mm:ss.zzzZ" from the wall-clock value.
    QString ToIsoText() const;
    // Reads ISO 8601: a text marked "Z" or without designator is taken as it is, one with an offset is
    // converted to UTC. Returns false for text that is not a date-time.
    static bool TryFromIsoText(const QString& AText, TDateTime& AResult);

    // Whole seconds from this value to AOther (rounded to milliseconds first, so day fractions never drift).
    qint64 SecondsTo(const TDateTime& AOther) const;
    TDateTime AddSeconds(qint64 ASeconds) const;
    TDateTime AddDays(int ADays) const;

    // The local wall clock, through the one clock of the process (replaceable in tests).
    static TDateTime Now();

    friend constexpr bool operator==(TDateTime A, TDateTime B) { return A.FValue == B.FValue; }
    friend constexpr auto operator<=>(TDateTime A, TDateTime B) { return A.FValue <=> B.FValue; }

private:
    double FValue = 0.0;
};

// A calendar date; travels as "yyyy-MM-dd".
class TDate
{
public:
    constexpr TDate() = default;
    constexpr explicit TDate(double AValue) : FValue(AValue) {}
    constexpr double Value() const { return FValue; }
    TDateTime ToDateTime() const { return TDateTime(FValue); }
    QDate ToQDate() const { return TDateTime(FValue).DatePart(); }
    static TDate FromQDate(const QDate& ADate) { return TDate(TDateTime::FromDateAndTime(ADate).Value()); }
    QString ToText() const;
    static bool TryFromText(const QString& AText, TDate& AResult);
    friend constexpr bool operator==(TDate A, TDate B) { return A.FValue == B.FValue; }
    friend constexpr auto operator<=>(TDate A, TDate B) { return A.FValue <=> B.FValue; }

private:
    double FValue = 0.0;
};

// A time of day; travels as "hh:mm:ss" (milliseconds dropped). Midnight is 0.
class TTime
{
public:
    constexpr TTime() = default;
    constexpr explicit TTime(double AValue) : FValue(AValue) {}
    constexpr double Value() const { return FValue; }
    TDateTime ToDateTime() const { return TDateTime(FValue); }
    QTime ToQTime() const { return TDateTime(FValue).TimePart(); }
    static TTime FromQTime(const QTime& ATime);
    QString ToText() const;
    static bool TryFromText(const QString& AText, TTime& AResult);
    friend constexpr bool operator==(TTime A, TTime B) { return A.FValue == B.FValue; }
    friend constexpr auto operator<=>(TTime A, TTime B) { return A.FValue <=> B.FValue; }

private:
    double FValue = 0.0;
};

// The one clock of the process. Everything that needs "now" asks it, so tests can fix the time.
class TClock
{
public:
    using TNowFunction = std::function<TDateTime()>;
    static TDateTime Now();
    // Replaces the clock; an empty function restores the system's local wall clock.
    static void SetNowFunction(TNowFunction AFunction);
};

Q_DECLARE_METATYPE(TDateTime)
Q_DECLARE_METATYPE(TDate)
Q_DECLARE_METATYPE(TTime)

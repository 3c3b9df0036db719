/*
 * Qt Test cases that pin how day-count date values turn into ISO text and back, and how date
 * arithmetic, time and date texts and a replaceable clock behave. The functions ending in _data
 * fill tables, and Qt Test runs the matching slot once per row. Most checks compare through
 * ToIsoText, so a formatting error can also surface in the parsing and arithmetic tests.
 */
#include "Zo.DateTime.h"

#include <QTest>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void isoText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0.0 << "1899-12-30T00:00:00.000Z";
        // The whole part counts days and the fraction is added as a positive time: -1 gives
        // 1899-12-29 and .25 gives 06:00, not 18:00 two days before the epoch.
        QTest::newRow("before epoch: time in absolute value") << -1.25 << "1899-12-29T06:00:00.000Z";
        QTest::newRow("noon") << 45000.5 << "2023-03-15T12:00:00.000Z";
        // The value is about 9 microseconds short of midnight, so rounding to milliseconds must
        // carry into the date rather than print 24:00 or the old day.
        QTest::newRow("milliseconds round into the next day") << 45000.0 + 0.9999999999 << "2023-03-16T00:00:00.000Z";
    }
    void isoText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TDateTime(value).ToIsoText(), text);
    }

    void readIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utc kept") << "2023-03-15T12:34:56.789Z"
                                  << "2023-03-15T12:34:56.789Z";
        QTest::newRow("no designator kept") << "2023-03-15T12:34:56"
                                            << "2023-03-15T12:34:56.000Z";
        // Noon at three hours behind UTC is 15:00 UTC; text without an offset keeps its digits.
        QTest::newRow("offset converted") << "2023-03-15T12:00:00-03:00"
                                          << "2023-03-15T15:00:00.000Z";
        QTest::newRow("date only") << "2023-03-15"
                                   << "2023-03-15T00:00:00.000Z";
    }
    void readIso()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TDateTime value;
        QVERIFY(TDateTime::TryFromIsoText(text, value));
        QCOMPARE(value.ToIsoText(), expected);
    }

    void badIsoIsRefused()
    {
        // The 5.0 is a marker: a failed parse must leave the output argument untouched.
        TDateTime value(5.0);
        QVERIFY(!TDateTime::TryFromIsoText(QStringLiteral("not a date"), value));
        QVERIFY(!TDateTime::TryFromIsoText(QString(), value));
        QCOMPARE(value.Value(), 5.0);
    }

    void midnightInBrazilianDstIsKept()
    {
        // 2018-11-04 00:00 did not exist in local time in Sao Paulo; a wall-clock value keeps it.
        const TDateTime value = TDateTime::Encode(2018, 11, 4);
        QCOMPARE(value.ToIsoText(), QStringLiteral("2018-11-04T00:00:00.000Z"));
        QCOMPARE(TDateTime::FromQDateTime(value.ToQDateTime()), value);
    }

    void secondsBetweenValuesDoNotDrift()
    {
        const TDateTime a = TDateTime::Encode(2024, 1, 1, 8, 0, 0);
        const TDateTime b = TDateTime::Encode(2024, 1, 1, 8, 0, 1);
        // One second is 1/86400 of a day, which binary fractions can't hold exactly, so truncating
        // the difference could give 0.
        QCOMPARE(a.SecondsTo(b), 1);
        QCOMPARE(b.SecondsTo(a), -1);
        QCOMPARE(a.AddSeconds(3600).ToIsoText(), QStringLiteral("2024-01-01T09:00:00.000Z"));
    }

    void timeAndDateTexts()
    {
        QCOMPARE(TTime(0.0).ToText(), QStringLiteral("00:00:00"));
        QCOMPARE(TTime(0.5).ToText(), QStringLiteral("12:00:00"));
        TTime t;
        QVERIFY(TTime::TryFromText(QStringLiteral("06:30:15"), t));
        QCOMPARE(t.ToText(), QStringLiteral("06:30:15"));
        TDate d;
        QVERIFY(TDate::TryFromText(QStringLiteral("2024-02-29"), d));
        QCOMPARE(d.ToText(), QStringLiteral("2024-02-29"));
    }

    void clockCanBeFixed()
    {
        const TDateTime fixed = TDateTime::Encode(2026, 12, 16, 10, 0, 0);
        TClock::SetNowFunction([fixed] { return fixed; });
        QCOMPARE(TDateTime::Now(), fixed);
        // An empty function removes the override, so Now() must stop returning the fixed value.
        TClock::SetNowFunction({});
        QVERIFY(TDateTime::Now() != fixed);
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"

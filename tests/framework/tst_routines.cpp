/*
 * Checks the free helper functions for text, numbers, dates, durations and sizes against fixed
 * expected values, with most rows placed at a limit or on a rule that is easy to break. Qt Test
 * calls a slot ending in `_data` first to fill a table, then runs the slot of the same name once
 * per row, where QFETCH reads the columns by name. The class has no fields and no setup or cleanup
 * slots, so a slot can run alone or in a different order. A failed QCOMPARE or QVERIFY returns
 * from the slot at once, which skips its remaining checks for that row.
 */
#include "Zo.Functions.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <climits>
#include <cmath>
#include <limits>

// To add a table, pair a slot with one of the same name plus `_data`. The name and type in each
// QFETCH must match an addColumn of that table, or the run aborts instead of reporting a failed
// row.
class TestRoutines : public QObject
{
    Q_OBJECT

private slots:
    void trimText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << "  a b  "
                                << "a b";
        // Trimming here is not QString::trimmed(), which would leave U+0001 and U+001F in place
        // and strip the no-break space of the next row. Replacing one with the other changes both
        // results.
        QTest::newRow("control characters go") << QString("\x01\t a\r\n\x1f") << "a";
        QTest::newRow("no-break space stays")
            << QString::fromUtf16(u"\u00a0a\u00a0") << QString::fromUtf16(u"\u00a0a\u00a0");
        QTest::newRow("only blanks") << " \t "
                                     << "";
    }
    void trimText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TrimText(text), expected);
    }

    void normalizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("removeBlanks");
        QTest::addColumn<QString>("expected");
        // A symbol turns into a blank, then pairs of blanks shrink to one in a single pass. The
        // comma and the blank after it make two blanks, which become one; the final "!" becomes
        // the blank at the end of the result.
        QTest::newRow("symbols and accents") << u8"Ação, já!" << false << "Acao ja ";
        QTest::newRow("symbols and accents, no blanks") << u8"Ação, já!" << true << "Acaoja";
        QTest::newRow("accent in the last position") << u8"Maçã" << false << "Maca";
        QTest::newRow("upper-case accents") << u8"ÃÂÔÁÉÍÓÚÇÜ" << false << "AAOAEIOUCU";
        QTest::newRow("unlisted accents stay") << u8"àõê" << false << u8"àõê";
        // The pass over the blanks is not repeated until none are doubled: three are one pair plus
        // one, so two remain, and four are two pairs, so two remain as well.
        QTest::newRow("three blanks become two") << "a   b" << false << "a  b";
        QTest::newRow("four blanks become two") << "a    b" << false << "a  b";
        // Blanks are removed here so that the ones put in place of the symbols vanish too and the
        // result can be empty. U+0161 is a letter, yet it is dropped with the symbols instead of
        // being turned into "s".
        QTest::newRow("every symbol") << QString::fromUtf16(
            u"!@#$%\u00a8&*()-=+\u0161\u00a7\"'|\\\u00b4`[{~^}],.<>;:/\u00b0?")
                                      << true << "";
        QTest::newRow("letters and digits kept") << "Ab1 2" << true << "Ab12";
    }
    void normalizeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, removeBlanks);
        QFETCH(QString, expected);
        QCOMPARE(NormalizeText(text, removeBlanks), expected);
    }

    void sameTextTrim_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("expected");
        // Case is ignored beyond ASCII as well: "ç" and "ã" must match "Ç" and "Ã".
        QTest::newRow("case and blanks") << " Produção\t" << u8"PRODUÇÃO" << true;
        QTest::newRow("different") << "abc"
                                   << "abd" << false;
        QTest::newRow("both empty") << ""
                                    << "  " << true;
        QTest::newRow("no-break space is not trimmed") << QString::fromUtf16(u"a\u00a0") << "a" << false;
    }
    void sameTextTrim()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, expected);
        QCOMPARE(SameTextTrim(a, b), expected);
    }

    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "a;b;c" << false << QStringList{"a", "b", "c"};
        QTest::newRow("empty pieces dropped") << ";;a;;b;" << false << QStringList{"a", "b"};
        // Blanks are skipped only where a piece begins, so "  a ; b" gives "a " with its last
        // blank, then "b".
        QTest::newRow("leading blanks skipped, trailing kept") << "  a ; b" << false << QStringList{"a ", "b"};
        QTest::newRow("line breaks separate") << "a\r\nb\nc;d" << false << QStringList{"a", "b", "c", "d"};
        // The quotes stay in the piece, and a closing quote does not end it: the text runs on to
        // the next separator, so the "e" belongs to the second piece.
        QTest::newRow("quotes protect separators") << "'a;b';\"c;d\"e" << false << QStringList{"'a;b'", "\"c;d\"e"};
        // Only the quote character that opened a section closes it, so the apostrophe neither ends
        // the section nor starts another, and the semicolon after it stays protected.
        QTest::newRow("other quote inside a quote") << "\"it's;ok\";x" << false << QStringList{"\"it's;ok\"", "x"};
        QTest::newRow("unclosed quote runs to the end") << "a;'b;c" << false << QStringList{"a", "'b;c"};
        QTest::newRow("empty text") << "" << false << QStringList{};
        // Of the pieces that differ only in case the first one met is kept: "A" comes before "a"
        // and "b" before "B", so the result holds "A" and "b".
        QTest::newRow("sorted, duplicates without case dropped") << "b;A;a;c;B" << true << QStringList{"A", "b", "c"};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(bool, sorted);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitText(QChar(u';'), text, sorted), expected);
    }

    void replaceText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oldPart");
        QTest::addColumn<QString>("newPart");
        QTest::addColumn<QString>("expected");
        // The search goes on after the matched part: "aa" at the start becomes "b", and the single
        // "a" left is no match.
        QTest::newRow("no rescan of the rest") << "aaa"
                                               << "aa"
                                               << "b"
                                               << "ba";
        // Searching the inserted "aa" again would find "a" each time and never end.
        QTest::newRow("inserted text not seen again") << "ab"
                                                      << "a"
                                                      << "aa"
                                                      << "aab";
        QTest::newRow("case-sensitive") << "Aa"
                                        << "a"
                                        << "x"
                                        << "Ax";
        // An empty part would match at every position, so the text comes back unchanged.
        QTest::newRow("empty old part") << "abc"
                                        << ""
                                        << "x"
                                        << "abc";
        QTest::newRow("at both ends") << "xax"
                                      << "x"
                                      << ""
                                      << "a";
    }
    void replaceText()
    {
        QFETCH(QString, text);
        QFETCH(QString, oldPart);
        QFETCH(QString, newPart);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceText(text, oldPart, newPart), expected);
    }

    void copyRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("expected");
        // Positions count from 1 and both ends are included, so 2 to 4 of "abcdef" is "bcd". Equal
        // positions are the exception, as the next row shows: they give an empty text, not one
        // character.
        QTest::newRow("2 to 4") << 2 << 4 << "bcd";
        QTest::newRow("3 to 3") << 3 << 3 << "";
        QTest::newRow("4 to 2") << 4 << 2 << "";
        QTest::newRow("past the end") << 5 << 100 << "ef";
        QTest::newRow("beyond the text") << 10 << 20 << "";
        // A start below 1 is moved to 1 without shifting the end, so the result is "ab", the
        // characters at 1 and 2.
        QTest::newRow("before the start") << -5 << 2 << "ab";
        // The distance between these two positions does not fit in an int, so the limits have to
        // be applied before any length is computed from them.
        QTest::newRow("extreme positions") << INT_MIN << INT_MAX << "abcdef";
    }
    void copyRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, expected);
        QCOMPARE(CopyRange("abcdef", first, last), expected);
    }

    void indexOfText()
    {
        const QStringList values{"Alpha", " beta ", "BETA"};
        // The first match wins, even over a closer one: " beta " at index 1 equals "BETA" once
        // blanks and case are ignored, so the exact "BETA" at index 2 is not reached.
        QCOMPARE(IndexOfText("BETA", values), 1);
        QCOMPARE(IndexOfText("alpha ", values), 0);
        QCOMPARE(IndexOfText("gamma", values), -1);
        QCOMPARE(IndexOfText("x", {}), -1);
    }

    void textToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one with blanks") << " 1 " << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("T") << "T" << true;
        QTest::newRow("t") << "t" << true;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        // The whole trimmed text has to match; beginning with "1" is not enough.
        QTest::newRow("11") << "11" << false;
    }
    void textToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TextToBool(text), expected);
        QCOMPARE(BoolToText(true), QString("True"));
        QCOMPARE(BoolToText(false), QString("False"));
    }

    void newGuidText()
    {
        const QString full = NewGuidText(false);
        QVERIFY2(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                     .match(full)
                     .hasMatch(),
                 qPrintable(full));
        // The compact form is the 32 hexadecimal digits without braces and hyphens; both forms use
        // lower case.
        const QString compact = NewGuidText(true);
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(compact).hasMatch(), qPrintable(compact));
        QVERIFY(NewGuidText(true) != compact);
    }

    void randomChar()
    {
        // Every class is reached and nothing outside the classes appears.
        QSet<QChar> seen;
        bool upper = false, lower = false, digit = false;
        for (int i = 0; i < 2000; ++i) {
            const QChar c = RandomChar(false);
            QVERIFY(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
            upper |= c.isUpper();
            lower |= c.isLower();
            digit |= c.isDigit();
            seen.insert(c);
            const QChar d = RandomChar(true);
            QVERIFY(d >= u'0' && d <= u'9');
        }
        // With 62 possible characters and 2000 draws, missing a whole class by chance is
        // practically impossible for an even generator, so a failure here points to the ranges and
        // not to bad luck.
        QVERIFY(upper && lower && digit);
        // Calls in quick succession do not repeat one character.
        QVERIFY(seen.size() > 40);
    }

    void randomCharOnThreads()
    {
        // Each thread draws from its own generator: no race for the sanitizers to find.
        QList<QThread*> threads;
        // The even and odd turns use both modes of RandomChar. The drawn characters are not
        // checked; without a sanitizer this slot proves only that the threads finish.
        for (int t = 0; t < 4; ++t)
            threads.append(QThread::create([] {
                for (int i = 0; i < 5000; ++i)
                    (void)RandomChar(i % 2 == 0);
            }));
        // Starting the threads after all of them have been created makes their loops more likely
        // to overlap.
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            // The wait has to come before the delete, because destroying a QThread that is still
            // running ends the program.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
    }

    void variants()
    {
        QCOMPARE(VariantIfThen(true, 1, "x"), QVariant(1));
        QCOMPARE(VariantIfThen(false, 1, "x"), QVariant("x"));
        QCOMPARE(VariantToInt(QVariant("42")), 42);
        QCOMPARE(VariantToInt(QVariant(" -7 ")), -7);
        QCOMPARE(VariantToInt(QVariant(12)), 12);
        // The smallest int must convert, while 2147483648, one above the largest, counts as no
        // number and gives the default below.
        QCOMPARE(VariantToInt(QVariant("-2147483648")), INT_MIN);
        QCOMPARE(VariantToIntDef(QVariant("abc"), 5), 5);
        QCOMPARE(VariantToIntDef(QVariant("2147483648"), 5), 5);
        QCOMPARE(VariantToIntDef(QVariant(), 9), 9);
        // A fraction is refused rather than cut to 1, so the default comes back.
        QCOMPARE(VariantToIntDef(QVariant("1.5"), 9), 9);
        // Caught by hand because the message is compared too; the text that failed has to appear
        // in it between quotes.
        try {
            VariantToInt(QVariant("12a"));
            QFAIL("no error raised");
        } catch (const EConvertError& e) {
            QCOMPARE(e.Message(), QString("'12a' is not a valid integer value"));
        }
    }

    void emptyValues()
    {
        QVERIFY(EmptyText().isEmpty());
        QCOMPARE(ZeroInteger(), 0);
        QCOMPARE(FalseBoolean(), false);
        QCOMPARE(ZeroFloat(), 0.0);
        QVERIFY(ZeroDate().IsZero());
        QVERIFY(IsEmptyText(" \t\r\n"));
        // The no-break space counts as content, in line with TrimText, which keeps it.
        QVERIFY(!IsEmptyText(QString::fromUtf16(u"\u00a0")));
        QVERIFY(IsFilledText(" a "));
        QVERIFY(IsZeroInteger(0) && !IsZeroInteger(1));
        QVERIFY(IsNonZeroInteger(-1) && !IsNonZeroInteger(0));
        QVERIFY(IsFalse(false) && !IsFalse(true));
        // Negative zero compares equal to zero, but there is no tolerance: even 1e-300 is not
        // zero.
        QVERIFY(IsZeroFloat(0.0) && IsZeroFloat(-0.0) && !IsZeroFloat(1e-300));
    }

    void isEmptyDate_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("0") << 0.0 << true;
        QTest::newRow("1.0") << 1.0 << true;
        QTest::newRow("2.0") << 2.0 << true;
        QTest::newRow("-700000.0") << -700000.0 << true;
        QTest::newRow("3.0") << 3.0 << false;
        // Values are matched exactly, not as a range: one millisecond, 1/86400000 of a day, past
        // the empty value 1.0 is already a date.
        QTest::newRow("1.0 plus a millisecond") << 1.0 + 1.0 / 86400000.0 << false;
        QTest::newRow("a real date") << 45000.5 << false;
    }
    void isEmptyDate()
    {
        QFETCH(double, value);
        QFETCH(bool, expected);
        // Both overloads, for TDateTime and for a plain double, must agree on each row.
        QCOMPARE(IsEmptyDate(TDateTime(value)), expected);
        QCOMPARE(IsEmptyDate(value), expected);
    }

    void isEmptyStream()
    {
        // A null pointer is reported as not empty, so a false result does not prove that there is
        // an object to read. The cast selects the overload, since a bare nullptr would fit both.
        QVERIFY(!IsEmptyStream(static_cast<const QIODevice*>(nullptr)));
        QBuffer empty;
        QVERIFY(IsEmptyStream(&empty));
        QByteArray data("x");
        // QBuffer works on the given array without copying it, so `data` must outlive `filled`.
        // Neither buffer is opened: the answer must not depend on the device being open.
        QBuffer filled(&data);
        QVERIFY(!IsEmptyStream(&filled));
        QVERIFY(!IsEmptyStream(static_cast<const QByteArray*>(nullptr)));
        const QByteArray none;
        QVERIFY(IsEmptyStream(&none));
        QVERIFY(!IsEmptyStream(&data));
    }

    void truncDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.999 at 2") << 2.999 << 2 << 2.99;
        // In binary 1.15 lies slightly below its decimal value, so times 100 it gives 114.999...,
        // which is cut to 114. Adding a rounding step before the cut would turn this into 1.15.
        QTest::newRow("1.15 at 2: the product is 114.999...") << 1.15 << 2 << 1.14;
        QTest::newRow("negative cut toward zero") << -1.239 << 2 << -1.23;
        QTest::newRow("0 decimals") << 7.9 << 0 << 7.0;
        // The scaled value, 1e302, fits no integer type, so the cut has to be made in floating
        // point.
        QTest::newRow("huge value, no integer overflow") << 1e300 << 2 << 1e300;
        QTest::newRow("9 decimals") << 0.1234567891 << 9 << 0.123456789;
    }
    void truncDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a relative difference of about 1e-12, so the last bits of the
        // division back do not matter.
        QCOMPARE(TruncDecimals(value, decimals), expected);
    }

    void secondsToTimeText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "00:00:00";
        QTest::newRow("3661") << 3661 << "01:01:01";
        QTest::newRow("90000: hours not wrapped") << 90000 << "25:00:00";
        QTest::newRow("360000: three-digit hours") << 360000 << "100:00:00";
        QTest::newRow("-3661") << -3661 << "-01:01:01";
        // 596523 hours are 2147482800 seconds; the remaining 847 are 14 minutes and 7 seconds.
        QTest::newRow("INT_MAX") << INT_MAX << "596523:14:07";
        // The magnitude, 2147483648, does not fit in an int, so the sign cannot be dropped by
        // negating the value as an int.
        QTest::newRow("INT_MIN") << INT_MIN << "-596523:14:08";
    }
    void secondsToTimeText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        QCOMPARE(SecondsToTimeText(seconds), expected);
    }

    void timeTextToSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("01:30") << "01:30" << 5400;
        QTest::newRow("1:2:3") << "1:2:3" << 3723;
        QTest::newRow("2") << "2" << 7200;
        // Empty pieces count 0 but keep their place, so 30 is still the seconds. SplitText, which
        // drops empty pieces, would make it the hours.
        QTest::newRow("::30") << "::30" << 30;
        // Only the hours become 0; the 30 minutes still count, giving 1800. A negative text from
        // SecondsToTimeText therefore does not convert back to its number.
        QTest::newRow("negative hours count 0") << "-1:30:00" << 1800;
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("bad piece counts 0") << "1:x:5" << 3605;
        QTest::newRow("pieces after the third ignored") << "0:0:1:99" << 1;
        QTest::newRow("round trip of INT_MAX") << "596523:14:07" << INT_MAX;
        QTest::newRow("huge hours held at the largest value") << "999999999:00:00" << INT_MAX;
        // This many hours still fits in 64 bits, also when multiplied by 3600, so it is a valid
        // number held at the limit. In the next row the hours cannot be read at all and count 0,
        // which leaves the 7 seconds.
        QTest::newRow("hours beyond 32 bits held too") << "99999999999999:00:00" << INT_MAX;
        QTest::newRow("hours beyond 64 bits are no number") << "99999999999999999999:00:07" << 7;
    }
    void timeTextToSeconds()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(TimeTextToSeconds(text), expected);
    }

    void durations()
    {
        QCOMPARE(SecondsToHours(5400, 2), 1.5);
        // The result is cut, not rounded: 60 / 3600 is 0.01666..., which gives 0.01 and not 0.02.
        QCOMPARE(SecondsToHours(60, 2), 0.01);
        QCOMPARE(SecondsToHours(INT_MIN, 2), -596523.23);
        QCOMPARE(SecondsToMinutes(90, 1), 1.5);
        QCOMPARE(SecondsToMinutes(59, 2), 0.98);
    }

    void hoursToSeconds_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("expected");
        QTest::newRow("1.5") << 1.5 << 5400;
        // The order of the two steps matters: cutting the seconds directly would lose a whole
        // second to a tiny error in the fraction.
        QTest::newRow("rounded to milliseconds first") << 0.0002777777 << 1; // 0.99999972 s -> 1000 ms
        QTest::newRow("then cut toward zero") << 0.0002775 << 0;             // 999 ms
        QTest::newRow("negative") << -1.5 << -5400;
    }
    void hoursToSeconds()
    {
        QFETCH(double, hours);
        QFETCH(int, expected);
        QCOMPARE(HoursToSeconds(hours), expected);
    }

    void hoursToSecondsErrors_data()
    {
        QTest::addColumn<double>("hours");
        // NaN makes every ordered comparison false, so a check that only asks whether the value is
        // too large or too small would let it through.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        // A million hours are 3600000000 seconds, above the int limit of 2147483647. Unlike
        // TimeTextToSeconds, which holds such values at the limit, this conversion raises an
        // error.
        QTest::newRow("beyond 32-bit seconds") << 1e6;
        QTest::newRow("far beyond") << -1e300;
    }
    void hoursToSecondsErrors()
    {
        QFETCH(double, hours);
        QVERIFY_THROWS_EXCEPTION(EConvertError, HoursToSeconds(hours));
    }

    void sizes()
    {
        QCOMPARE(KilobyteSize(), 1024);
        QCOMPARE(MegabyteSize(), 1048576);
        QCOMPARE(BytesToKB(1536), 1.5);
        // One byte short of a megabyte is 0.999999..., cut to 0.99, so a size is not shown as a
        // full megabyte before it reaches one.
        QCOMPARE(BytesToMB(1048575), 0.99);
        QCOMPARE(BytesToMB(INT_MAX), 2047.99);
        QCOMPARE(BytesToKB(-1536), -1.5);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it
// supplies the meta-object code, which is needed here because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"

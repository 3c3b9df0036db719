/*
 * Tests the script engine from outside: a script is compiled, run, and judged by its log, by a
 * captured value or by the error it leaves. Most tests build a fresh TWorld, which ties an engine
 * to a sheet, two datasets and some host functions, so no state passes from one row to the next.
 * Compile reports failure through its result and LastError, while Execute throws, and the tests
 * check the two paths apart. Table-driven tests take their rows from the function of the same name
 * ending in _data. The clock is fixed for the whole run, so results that use the current time can
 * be compared as text.
 */
#include "ScriptFixtures.h"
#include "Zo.Script.Engine.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// These words are part of the format of the .expected files, so changing one means changing the
// files that contain it.
QString KindName(EScriptError::TKind AKind)
{
    switch (AKind) {
    case EScriptError::TKind::Compile:
        return QStringLiteral("compile");
    case EScriptError::TKind::Runtime:
        return QStringLiteral("runtime");
    case EScriptError::TKind::Raised:
        return QStringLiteral("raised");
    case EScriptError::TKind::Aborted:
        return QStringLiteral("aborted");
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point here when a kind is added.
    return {};
}

// Builds the failure line the case files end with, such as "!error compile 2:3 Undeclared
// identifier: 'x'". It takes the bare message because the full one already carries the position.
// The message is filled in last, so a "%1" inside it is not taken for a placeholder.
QString ErrorLine(const EScriptError& AError)
{
    return QStringLiteral("!error %1 %2:%3 %4")
        .arg(KindName(AError.Kind()))
        .arg(AError.Line())
        .arg(AError.Column())
        .arg(AError.BareMessage());
}

// A null string means the file could not be opened, while an empty file gives an empty string that
// is not null. cases_data relies on the difference to tell a missing .expected file from a case
// that logs nothing.
QString ReadText(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    return text.isNull() ? QStringLiteral("") : text;
}

// Explains a failed Compile inside QVERIFY2, which wants a const char*; QByteArray converts to
// that. It also copes with an engine that has no error, giving empty bytes.
QByteArray Why(const TScriptEngine& AEngine)
{
    return AEngine.LastError() ? AEngine.LastError()->Message().toUtf8() : QByteArray();
}

// A type of its own lets a test catch precisely this class, which shows that an exception from a
// handler is not wrapped or replaced on its way through the engine.
class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The world every case script sees: a sheet as XLS, a dataset as odsMaster with a nested odsItems, the
// import classes, Log, and a few host functions for calls with defaults, var parameters and failures.
struct TWorld
{
    // The engine is handed the addresses of the members below, and one handler captures this, so a
    // TWorld must stay in place while its engine is in use.
    TScriptEngine Engine;
    QStringList Log;
    TFakeSheet Sheet;
    TFakeDataSet Master;
    TFakeDataSet Items;
    // Set by the Capture procedure, so a test can look at a value with its type, which the text in
    // Log would lose.
    TScriptVariant Captured;

    TWorld()
    {
        // The first row holds headings, so data starts at row 2. The cells mix real numbers and
        // dates with their text forms ("7", "2,25", "15/02/2024", an ISO date with time), an empty
        // text and a Null, to make the typed getters convert. Case files depend on these values.
        Sheet.Rows = {
            {TScriptVariant("Code"), TScriptVariant("Name"), TScriptVariant("Qty"), TScriptVariant("Price"),
             TScriptVariant("When")},
            {TScriptVariant("A1"), TScriptVariant("Bolt"), TScriptVariant(10), TScriptVariant(1.5),
             TScriptVariant(TDateTime::Encode(2024, 1, 31))},
            {TScriptVariant("A2"), TScriptVariant("Nut"), TScriptVariant("7"), TScriptVariant("2,25"),
             TScriptVariant("15/02/2024")},
            {TScriptVariant("A3"), TScriptVariant(""), TScriptVariant::Null(), TScriptVariant(0.1),
             TScriptVariant("2024-03-01 08:30:00")},
        };
        // Master starts without records and with Current at -1, so a script has to insert before
        // it can edit or read a record.
        Master.Name = QStringLiteral("odsMaster");
        Master.Fields = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Price"),
                         QStringLiteral("When")};
        Items.Name = QStringLiteral("odsItems");
        Items.Fields = {QStringLiteral("Code"), QStringLiteral("Sequence")};
        Items.Records = {{TScriptVariant("X"), TScriptVariant(1)}, {TScriptVariant("Y"), TScriptVariant(2)}};
        // Filling Records directly does not move the cursor, and the default of -1 would leave the
        // dataset without a current record.
        Items.Current = 0;
        RegisterImportClasses(Engine);
        RegisterLog(Engine, &Log);
        Engine.AddObject(QStringLiteral("XLS"), QStringLiteral("TSpreadsheet"), &Sheet);
        Engine.AddObject(QStringLiteral("odsMaster"), QStringLiteral("TClientDataSet"), &Master);
        Engine.AddObject(QStringLiteral("odsItems"), QStringLiteral("TObjectDataSet"), &Items);
        // The Raw readers are used on purpose: the engine must already have converted the
        // arguments to the declared types and filled in the default factor. Twice('2', '4') giving
        // 8 depends on that.
        Engine.AddFunction(
            QStringLiteral("function Twice(const AValue: Double; const AFactor: integer = 2): Double"),
            [](TScriptCall& C) { return TScriptVariant(C[0].RawDouble() * static_cast<double>(C[1].RawInteger())); });
        // The return type is spelled out because a lambda that just throws would be deduced as
        // returning void, which does not fit a handler.
        Engine.AddFunction(QStringLiteral("procedure HostFail(const AMessage: string)"),
                           [](TScriptCall& C) -> TScriptVariant { throw HostError(C[0].AsString().toStdString()); });
        // The parameters are declared var, so exchanging the two argument slots has to change the
        // variables of the calling script.
        Engine.AddFunction(QStringLiteral("procedure Swap(var A, B: Variant)"), [](TScriptCall& C) {
            std::swap(C[0], C[1]);
            return TScriptVariant(0);
        });
        Engine.AddFunction(QStringLiteral("procedure Capture(const AValue: Variant)"), [this](TScriptCall& C) {
            Captured = C[0];
            return TScriptVariant(0);
        });
    }

    // The log, then "!error ..." when the script failed.
    QString Run(const QString& ASource)
    {
        // A failed compile runs nothing, and its error becomes the last line of the result.
        // LastError may be dereferenced here because Compile has just returned false.
        if (!Engine.Compile(ASource))
            return (Log + QStringList{ErrorLine(*Engine.LastError())}).join(QLatin1Char('\n'));
        try {
            Engine.Execute();
        } catch (const EScriptError& e) {
            // Script errors have their own clause, placed first, so they keep their kind and
            // position. Lines logged before the failure stay in front of the error line.
            Log << ErrorLine(e);
        } catch (const std::exception& e) {
            // Exceptions from the host side have no script position, so they get a different
            // prefix and just their text.
            Log << QStringLiteral("!host %1").arg(QString::fromUtf8(e.what()));
        }
        return Log.join(QLatin1Char('\n'));
    }
};

// A Friday afternoon with milliseconds. The expressions using Now, Date and Time spell out this
// moment, so changing it breaks their expected texts.
TDateTime FixedNow() { return TDateTime::Encode(2024, 3, 15, 13, 45, 30, 250); }

} // namespace

// Qt Test calls the private slots itself: initTestCase once before the tests and cleanupTestCase
// once after them. A slot ending in _data fills the table, and its partner then runs once for each
// row.
class TestScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The clock is global, not part of an engine, so it is set once here and holds for engines
        // created in any test.
        TClock::SetNowFunction([] { return FixedNow(); });
    }
    // An empty function takes the fixed clock away again, so the setting does not outlast this
    // class.
    void cleanupTestCase() { TClock::SetNowFunction({}); }

    // Every cases/<name>.pas runs against the world above; cases/<name>.expected holds its log lines
    // and, when it fails, a last line "!error <kind> <line>:<col> <message>".
    void cases_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        const QDir dir(QStringLiteral(VW_SCRIPT_CASES_DIR));
        const QStringList files = dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
        // Without this check, a wrong or empty folder would leave cases() with nothing to compare
        // and no sign of it.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files) {
            // Drops the four characters of ".pas"; the rest names both the .expected file and the
            // test row.
            const QString base = f.left(f.size() - 4);
            const QString expected = ReadText(dir.filePath(base + QStringLiteral(".expected")));
            QVERIFY2(!expected.isNull(), qPrintable(base + QStringLiteral(".expected missing")));
            // Expected text is trimmed, so a newline at the end of the file does not matter. The
            // output of Run is compared as it is, so a case should not log blanks or empty lines
            // at the very start or end.
            QTest::newRow(qPrintable(base)) << ReadText(dir.filePath(f)) << expected.trimmed();
        }
    }
    void cases()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        TWorld world;
        // The world is new for each file, so records, log lines and cursor moves of one case
        // cannot reach the next.
        QCOMPARE(world.Run(source), expected);
    }

    // The value of one expression, by its type and its text.
    void expressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        // Expressions are read as UTF-8 because some contain accented letters, as in
        // UpperCase('ação'). The type is a name as returned by TypeName.
        auto row = [](const char* AName, const char* AExpr, const char* AType, const QString& AText) {
            QTest::newRow(AName) << QString::fromUtf8(AExpr) << QString::fromLatin1(AType) << AText;
        };
        // The other operand decides what + does with a text: '12' + 1 adds to 13, while '12' + '1'
        // joins to 121. A text with a decimal comma turns the sum into a Double.
        row("text plus integer adds", "'12' + 1", "Integer", "13");
        row("text plus decimal text", "'1,5' + 1", "Double", "2,5");
        row("texts concatenate", "'12' + '1'", "String", "121");
        // Null takes over the whole result, in a sum as well as in a concatenation; its text is
        // empty, so the type column is what tells it from ''.
        row("null propagates", "Null + 1", "Null", "");
        row("null concatenation", "'a' + Null", "Null", "");
        row("division is real", "7 / 2", "Double", "3,5");
        // Division rounds toward zero and the remainder takes the sign of the dividend: -3 * 2 +
        // -1 = -7. Rounding down would give -4 and 1.
        row("div and mod", "IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2)", "String", "-3 -1");
        // 2 + 12 - 2 gives 12. The result is a Double although it is whole, because / always
        // yields a real number.
        row("precedence", "2 + 3 * 4 - 10 / 5", "Double", "12");
        row("unary minus", "-(2 + 3) * -2", "Integer", "10");
        row("hex literal", "$FF + $10", "Integer", "271");
        row("float literal", "1.5E3", "Double", "1500");
        // The same word has two meanings: on a Boolean it negates, on an integer it flips the
        // bits, so not 0 is -1. This is why the Eof of the dataset fixture must answer with a
        // Boolean.
        row("not on boolean is logical", "not False", "Boolean", "True");
        row("not on integer is bitwise", "not 0", "Integer", "-1");
        row("and on integers is bitwise", "12 and 10", "Integer", "8");
        row("or xor on booleans", "(True xor False) or False", "Boolean", "True");
        row("shifts", "(1 shl 4) + (256 shr 4)", "Integer", "32");
        row("boolean equals number as truth", "True = 1", "Boolean", "True");
        row("false equals zero", "False = 0", "Boolean", "True");
        // One number is enough to compare as numbers, so '10' > 9 holds. Between two texts the
        // first characters decide, and '1' sorts before '9', so '10' > '9' is False.
        row("number text compares as number", "'10' > 9", "Boolean", "True");
        row("texts compare as texts", "'10' > '9'", "Boolean", "False");
        // Comparisons with Null give a Boolean, not Null: it equals just another Null, and
        // ordering it against a number is False.
        row("null is not equal to zero", "Null = 0", "Boolean", "False");
        row("null equals null", "Null = Null", "Boolean", "True");
        row("null orders nothing", "Null < 1", "Boolean", "False");
        row("in set", "5 in [1, 3..6]", "Boolean", "True");
        row("not in set", "'b' in ['a', 'c']", "Boolean", "False");
        // String indexes start at 1, so 2 picks the second character.
        row("string index", "'abc'[2]", "String", "b");
        // Character codes join the neighbouring quotes without a +; #65 is A, and #$42 is
        // hexadecimal for B.
        row("char codes", "'a'#65#$42'c'", "String", "aABc");
        row("doubled quote", "'it''s'", "String", "it's");
        // 2024 is a leap year, so two days after 28 February is 1 March, and the distance from 1
        // February to 1 March is 29.
        row("date plus days stays a date", "EncodeDate(2024, 2, 28) + 2", "Date", "01/03/2024");
        row("date minus date is a number", "EncodeDate(2024, 3, 1) - EncodeDate(2024, 2, 1)", "Double", "29");
        row("date with time", "EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0)", "Date", "02/01/2024 03:04:05");
        // A text compared with a date is read as day/month/year, so '02/01/2024' is 2 January.
        row("text to date comparison", "EncodeDate(2024, 1, 2) = '02/01/2024'", "Boolean", "True");
        row("now from the clock", "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', Now)", "String",
            "2024-03-15 13:45:30.250");
        row("date and time", "DateToStr(Date) + ' ' + TimeToStr(Time)", "String", "15/03/2024 13:45:30");
        // Covers width and precision together: %5.2f pads 3,14 to five characters with one blank,
        // %x writes 255 as FF, %3d pads on the left and %-3s on the right.
        row("format", "Format('%d-%5.2f-%s-%x-%3d|%-3s|', [7, 3.14159, 'ok', 255, 4, 'a'])", "String",
            "7- 3,14-ok-FF-  4|a  |");
        // A dot separates thousands and a comma the decimals, and without a precision %n rounds to
        // two places.
        row("format thousands", "Format('%n', [1234567.891])", "String", "1.234.567,89");
        row("format float", "FormatFloat('#,##0.00', 1234.5)", "String", "1.234,50");
        row("format float optional digits", "FormatFloat('0.##', 2.5)", "String", "2,5");
        // The section after the semicolon formats negative numbers and supplies its own marks, so
        // the minus sign disappears and the parentheses take its place.
        row("format float negative section", "FormatFloat('0.00;(0.00)', -3)", "String", "(3,00)");
        // The binary sum is slightly more than 0.3; the conversion to text must round that excess
        // away.
        row("float to text", "FloatToStr(0.1 + 0.2)", "String", "0,3");
        row("float to text exponent", "FloatToStr(1.5E20)", "String", "1,5E20");
        // '2.5' is not accepted as a number, so the default 1 is used, while ' 2,5 ' is read in
        // spite of its blanks: 1 + 2.5 = 3.5.
        row("str to float, the decimal comma only", "StrToFloatDef('2.5', 1) + StrToFloat(' 2,5 ')", "Double", "3,5");
        // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2,
        // joined as "24-2".
        row("round half to even", "IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5))", "String",
            "24-2");
        // Each part drops the fraction or the whole differently: -2 + 3 + 0.25 = 1.25.
        row("trunc int frac", "FloatToStr(Trunc(-2.7) + Int(3.9) + Frac(1.25))", "String", "1,25");
        row("copy pos length", "Copy('abcdef', 2, 3) + IntToStr(Pos('cd', 'abcdef')) + IntToStr(Length('abc'))",
            "String", "bcd33");
        // A start past the end gives an empty text, and a start of 0 counts as 1, so the second
        // call still returns two characters.
        row("copy out of range", "Copy('abc', 5, 2) + Copy('abc', 0, 2)", "String", "ab");
        row("trim", "'[' + Trim('  a b  ') + '][' + TrimLeft('  a ') + '][' + TrimRight(' a  ') + ']'", "String",
            "[a b][a ][ a]");
        row("case", "UpperCase('ação') + LowerCase('ÉX')", "String", "AÇÃOéx");
        row("string replace", "StringReplace('a-b-c', '-', '+', [rfReplaceAll])", "String", "a+b+c");
        row("string replace once ignoring case", "StringReplace('aXbxc', 'x', '_', [rfIgnoreCase])", "String", "a_bxc");
        row("quoted", "QuotedStr('it''s')", "String", "'it''s'");
        row("chr ord", "Chr(Ord('A') + 1)", "String", "B");
        // A blank before the number is accepted but one after it is not, so the last call falls
        // back to its default: -1 + 42 + 100 = 141. The error table has the matching StrToInt
        // case.
        row("str to int def", "StrToIntDef('x', -1) + StrToIntDef(' 42', 0) + StrToIntDef('7 ', 100)", "Integer",
            "141");
        row("var to str of null", "VarToStr(Null) + '|'", "String", "|");
        row("var is null", "VarIsNull(Null) and not VarIsNull(0)", "Boolean", "True");
        row("boolean to text", "IntToStr(1) + VarToStr(True)", "String", "1True");
        row("abs keeps integers", "Abs(-5)", "Integer", "5");
        row("min max", "Max(3, 7) - Min(3, 7)", "Integer", "4");
        row("power sqrt", "Power(2, 10) + Sqrt(16)", "Double", "1028");
        row("str to date", "StrToDate('05/06/2024')", "Date", "05/06/2024");
        row("str to date iso", "StrToDate('2024-06-05')", "Date", "05/06/2024");
        row("str to datetime", "StrToDateTime('05/06/2024 07:08:09')", "Date", "05/06/2024 07:08:09");
        // Day and month names are in Portuguese, and the text in double quotes is copied as it
        // stands, so the d in "de" is not read as a day.
        row("format date time names", "FormatDateTime('dddd, d \"de\" mmmm \"de\" yyyy', EncodeDate(2024, 3, 15))",
            "String", QStringLiteral("sexta-feira, 15 de março de 2024"));
        // The am/pm mark also turns the hour to the 12-hour clock, so 15:05 becomes 3:05.
        row("format date time am pm", "FormatDateTime('h:nn am/pm', EncodeTime(15, 5, 0, 0))", "String", "3:05 pm");
        row("host default parameter", "Twice(1.5)", "Double", "3");
        row("host explicit parameter", "Twice(1.5, 3)", "Double", "4,5");
        row("host argument converted", "Twice('2', '4')", "Double", "8");
        // 17 March 2024 is a Sunday, and days are counted from Sunday as 1.
        row("day of week", "DayOfWeek(EncodeDate(2024, 3, 17))", "Integer", "1");
        // February 2024 has no day 31, so the result is its last day instead of a date in March.
        row("inc month clamps", "IncMonth(EncodeDate(2024, 1, 31))", "Date", "29/02/2024");
        // MaxInt is the 32-bit limit, although integer arithmetic reaches further: the overflow
        // row in the error table needs a 64-bit value to fail.
        row("max int", "MaxInt", "Integer", "2147483647");
        row("integer text with sign", "'-3' * 2", "Integer", "-6");
    }
    void expressions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, type);
        QFETCH(QString, text);
        TWorld world;
        const QString source = QStringLiteral("begin Capture(%1); end.").arg(expr);
        QVERIFY2(world.Engine.Compile(source), Why(world.Engine));
        // There is no catch here, since these expressions must not fail; an exception would leave
        // the test function.
        world.Engine.Execute();
        // The type is checked as well as the text, because Integer 13 and String "13" read the
        // same.
        QCOMPARE(world.Captured.TypeName(), type);
        QCOMPARE(world.Captured.AsString(), text);
    }

    // Run-time failures of single expressions, with the message the user sees.
    void expressionErrors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("message");
        QTest::newRow("text that is no number")
            << "'abc' + 1"
            << "Could not convert variant of type (String) into type (Double): 'abc'";
        // The operator decides the message: / works on real numbers and div on integers, so the
        // same operands fail with different texts.
        QTest::newRow("division by zero") << "1 / 0"
                                          << "Floating point division by zero";
        QTest::newRow("div by zero") << "1 div 0"
                                     << "Division by zero";
        // The left side is the largest signed 64-bit integer; the sum must fail rather than wrap
        // round to a negative number or turn into a Double.
        QTest::newRow("integer overflow") << "9223372036854775807 + 1"
                                          << "Integer overflow";
        QTest::newRow("str to int") << "StrToInt('12a')"
                                    << "'12a' is not a valid integer value";
        // The offending text is itself full of placeholder marks, and the message must show it
        // unchanged, whatever way it is put together.
        QTest::newRow("placeholders in the text stay") << "StrToInt('%1%2%3')"
                                                       << "'%1%2%3' is not a valid integer value";
        QTest::newRow("str to float") << "StrToFloat('1.2.3')"
                                      << "'1.2.3' is not a valid floating point value";
        // With the dot used for thousands, 1.234 could be meant as 1234 or as a fraction; it is
        // refused instead of guessed.
        QTest::newRow("str to float, a thousands separator") << "StrToFloat('1.234')"
                                                             << "'1.234' is not a valid floating point value";
        QTest::newRow("str to int, a blank after it") << "StrToInt('7 ')"
                                                      << "'7 ' is not a valid integer value";
        QTest::newRow("str to date") << "StrToDate('31/02/2024')"
                                     << "'31/02/2024' is not a valid date";
        QTest::newRow("null to integer") << "IntToStr(Null)"
                                         << "Could not convert variant of type (Null) into type (Integer)";
        QTest::newRow("null as condition") << "0); if Null then Capture(1"
                                           << "Could not convert variant of type (Null) into type (Boolean)";
        QTest::newRow("string index") << "'abc'[4]"
                                      << "String index out of range: 4 (length 3)";
        QTest::newRow("encode date") << "EncodeDate(2024, 13, 1)"
                                     << "Invalid argument to date encode";
        // A Double can hold far more than the calendar covers, so the range must be checked when
        // the number is used as a date.
        QTest::newRow("date beyond the calendar") << "DateToStr(1E300)"
                                                  << "Invalid date value: 1E300";
        QTest::newRow("date before the calendar") << "DayOfWeek(-1E7)"
                                                  << "Invalid date value: -10000000";
        // 31/12/9999 is day 2958465, so one more day is the first invalid value. The addition
        // itself passes; it is the conversion to text that fails.
        QTest::newRow("date as text beyond the calendar") << "VarToStr(EncodeDate(9999, 12, 31) + 1)"
                                                          << "Invalid date value: 2958466";
        QTest::newRow("format mismatch") << "Format('%d', ['x'])"
                                         << "Format '%d' invalid or incompatible with argument";
        QTest::newRow("round out of range") << "Round(1E300)"
                                            << "Invalid floating point operation: 1E300 is out of the integer range";
        // The wrapper sets v to 0, which is why the message speaks of Integer. As v is a Variant,
        // the method cannot be checked when compiling and fails in the run.
        QTest::newRow("method on non-object") << "v.Foo"
                                              << "Cannot call method 'Foo' on a value of type Integer";
    }
    void expressionErrors()
    {
        QFETCH(QString, expr);
        QFETCH(QString, message);
        TWorld world;
        const QString source = QStringLiteral("var v: Variant;\nbegin\n  v := 0;\n  Capture(%1);\nend.").arg(expr);
        QVERIFY2(world.Engine.Compile(source), Why(world.Engine));
        try {
            world.Engine.Execute();
            // QFAIL leaves the function, so a run without an error cannot pass by skipping the
            // catch block.
            QFAIL("no error");
        } catch (const EScriptError& e) {
            QCOMPARE(e.Kind(), EScriptError::TKind::Runtime);
            QCOMPARE(e.BareMessage(), message);
            QCOMPARE(e.Line(), 4);
            // The full message is the bare one plus the position. The column differs from row to
            // row, so it is taken from the error itself.
            QVERIFY(e.Message().endsWith(QStringLiteral(" (line 4, column %1)").arg(e.Column())));
        }
    }

    // Compile errors with their exact positions.
    void compileErrors_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        // Lines and columns count from 1, so after two blanks of indentation the first token is at
        // column 3.
        QTest::newRow("undeclared") << "begin\n  x := 1;\nend." << 2 << 3 << "Undeclared identifier: 'x'";
        QTest::newRow("undeclared in expression")
            << "var a: Integer;\nbegin\n  a := 1 + Foo(2);\nend." << 3 << 12 << "Undeclared identifier: 'Foo'";
        QTest::newRow("unknown method") << "begin\n  XLS.Jump;\nend." << 2 << 7 << "Undeclared identifier: 'Jump'";
        QTest::newRow("missing semicolon")
            << "begin\n  Log('a')\n  Log('b');\nend." << 3 << 3 << "';' expected but 'Log' found";
        QTest::newRow("missing end") << "begin\n  Log('a');\n" << 3 << 1 << "'end' expected but end of script found";
        QTest::newRow("missing final dot") << "begin\nend" << 2 << 4 << "'.' expected but end of script found";
        // An unfinished string or comment is reported where it opens, since its end is nowhere to
        // be found.
        QTest::newRow("unterminated string") << "begin\n  Log('abc);\nend." << 2 << 7 << "Unterminated string";
        QTest::newRow("unterminated comment") << "begin\n  { open\nend." << 2 << 3 << "Unterminated comment";
        QTest::newRow("too few arguments")
            << "begin\n  Log;\nend." << 2 << 3 << "Not enough actual parameters for 'Log'";
        QTest::newRow("too many arguments")
            << "begin\n  XLS.Next(1);\nend." << 2 << 7 << "Too many actual parameters for 'Next'";
        QTest::newRow("procedure as value")
            << "var a: Variant;\nbegin\n  a := ClearLogX;\nend." << 3 << 8 << "Undeclared identifier: 'ClearLogX'";
        QTest::newRow("procedure has no value")
            << "var a: Variant;\nbegin\n  a := XLS.Next;\nend." << 3 << 8 << "Procedure 'XLS' does not return a value";
        QTest::newRow("assign to constant")
            << "const C = 1;\nbegin\n  C := 2;\nend." << 3 << 3 << "Left side cannot be assigned to";
        QTest::newRow("assign to const parameter")
            << "procedure P(const A: Integer);\nbegin\n  A := 1;\nend;\nbegin\nend." << 3 << 3
            << "Left side cannot be assigned to";
        QTest::newRow("var argument needs a variable")
            << "begin\n  Inc(1);\nend." << 2 << 7 << "Variable required for parameter 'X' of 'Inc'";
        // Identifiers ignore case, so A repeats a; the message keeps the spelling of the second
        // declaration.
        QTest::newRow("redeclared") << "var a: Integer;\n    A: string;\nbegin\nend." << 2 << 5
                                    << "Identifier redeclared: 'A'";
        QTest::newRow("break outside loop") << "begin\n  break;\nend." << 2 << 3 << "BREAK or CONTINUE outside of loop";
        QTest::newRow("unknown type") << "var a: TFoo;\nbegin\nend." << 1 << 8 << "Undeclared identifier: 'TFoo'";
        QTest::newRow("expression as statement")
            << "var a: Integer;\nbegin\n  a;\nend." << 3 << 3 << "Statement expected but expression found";
        QTest::newRow("equals for assignment")
            << "var a: Integer;\nbegin\n  a = 1;\nend." << 3 << 5 << "':=' expected but '=' found";
        QTest::newRow("illegal character")
            << "begin\n  Log('a') ?\nend." << 2 << 12 << "Illegal character in input: '?' (#63)";
        QTest::newRow("statements without main block") << "Log('a');" << 1 << 1 << "'begin' expected but 'Log' found";
        // The assignment sits in the outer routine, after the nested one has ended, so x is no
        // longer in scope even though it was declared earlier in the text.
        QTest::newRow("locals of a nested routine stay inside it")
            << "procedure A;\n  procedure B;\n  var x: Integer;\n  begin end;\nbegin\n  x := 1;\nend;\nbegin end." << 6
            << 3 << "Undeclared identifier: 'x'";
        QTest::newRow("nested routine redeclared")
            << "procedure A;\n  procedure B; begin end;\n  procedure b; begin end;\nbegin end;\nbegin end." << 3 << 13
            << "Identifier redeclared: 'b'";
        QTest::newRow("array bound not constant") << "var n: Integer;\n    a: array[1..n] of Integer;\nbegin\nend." << 2
                                                  << 17 << "Constant integer expected for an array bound";
        // The position is that of the second bound, the 1 at column 17, where the range first
        // turns out to be reversed.
        QTest::newRow("array bounds reversed")
            << "var a: array[3..1] of Integer;\nbegin\nend." << 1 << 17 << "Low bound exceeds high bound";
        // 5000 * 5000 makes 25,000,000 items, above the limit of 16,777,216. The product of the
        // dimensions counts, as either one alone would fit.
        QTest::newRow("array too large") << "var a: array[1..5000, 1..5000] of Integer;\nbegin\nend." << 1 << 13
                                         << "Array too large: more than 16777216 items";
        QTest::newRow("static array as parameter")
            << "procedure P(a: array[1..3] of Integer);\nbegin end;\nbegin\nend." << 1 << 21
            << "Static arrays are allowed only in variable declarations";
        QTest::newRow("too many indexes") << "var a: array[1..3] of Integer;\nbegin\n  a[1, 2] := 0;\nend." << 3 << 8
                                          << "Too many indexes for the array";
        // Both arrays have three items, but the bounds belong to the type, so equal length does
        // not make them assignable.
        QTest::newRow("arrays of other bounds")
            << "var a: array[1..3] of Integer;\n    b: array[0..2] of Integer;\nbegin\n  a := b;\nend." << 4 << 5
            << "Incompatible types: 'array[1..3] of Integer' and 'array[0..2] of Integer'";
        QTest::newRow("whole array as var parameter") << "var a: array[1..3] of Integer;\nbegin\n  Inc(a);\nend." << 3
                                                      << 7 << "Variable required for parameter 'X' of 'Inc'";
        QTest::newRow("missing then") << "begin\n  if True Log('a');\nend." << 2 << 11
                                      << "'then' expected but 'Log' found";
        QTest::newRow("type cast of unknown class")
            << "begin\n  TBar(XLS).Next;\nend." << 2 << 3 << "Undeclared identifier: 'TBar'";
        QTest::newRow("create of a host class") << "var d: Variant;\nbegin\n  d := TDataSet.Create;\nend." << 3 << 8
                                                << "Scripts cannot create objects of class 'TDataSet'";
        // Names inside a with block are resolved at compile time, and a Variant does not tell its
        // class until the run.
        QTest::newRow("with on a variant") << "var v: Variant;\nbegin\n  with v do Next;\nend." << 3 << 8
                                           << "'with' needs an object whose class is known when the script compiles";
        QTest::newRow("expression too complex") << QStringLiteral("var a: Integer;\nbegin\n  a := ")
                                                       + QStringLiteral("1+").repeated(500) + QStringLiteral("1;\nend.")
                                                << 3 << 0 << "Expression too complex";
        // 300 pairs of parentheses already pass the limit of 500 levels, so one pair uses up more
        // than one level.
        QTest::newRow("nesting too deep")
            << QStringLiteral("var a: Integer;\nbegin\n  a := ") + QStringLiteral("(").repeated(300)
                   + QStringLiteral("1") + QStringLiteral(")").repeated(300) + QStringLiteral(";\nend.")
            << 3 << 0 << "Nesting too deep: the script nests more than 500 levels";
    }
    void compileErrors()
    {
        QFETCH(QString, source);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        TWorld world;
        QVERIFY(!world.Engine.Compile(source));
        const EScriptError& e = *world.Engine.LastError();
        QCOMPARE(e.Kind(), EScriptError::TKind::Compile);
        QCOMPARE(e.BareMessage(), message);
        QCOMPARE(e.Line(), line);
        // With a known column, the same position is also checked in its two text forms, the short
        // "line:column" and the end of the full message.
        if (column > 0) {
            QCOMPARE(e.Column(), column);
            QCOMPARE(e.PositionText(), QStringLiteral("%1:%2").arg(line).arg(column));
            QCOMPARE(e.Message(), QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column));
        }
        QVERIFY(e.UnitName().isEmpty());
        // A failed compile must not leave something behind that could be run.
        QVERIFY(!world.Engine.IsCompiled());
    }

    // Nothing outside what is registered is reachable.
    void sandbox_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("uses") << "uses SysUtils;\nbegin end."
                              << "'uses' is not supported: scripts cannot include units or files";
        // Directives can be written in either comment form, and both must be refused instead of
        // being skipped as comments.
        QTest::newRow("include directive") << "{$I secrets.pas}\nbegin end."
                                           << "Compiler directives are not supported";
        QTest::newRow("include directive in parens") << "(*$INCLUDE x*)\nbegin end."
                                                     << "Compiler directives are not supported";
        QTest::newRow("unit") << "unit Foo;\ninterface\nend."
                              << "Units are not supported; write a script with a main block";
        // These names must be unknown, not merely fail when called: the expected message is the
        // one for an undeclared identifier. A name added to the engine under one of them would
        // make its row fail.
        for (const char* name :
             {"ShowMessage", "FileExists", "LoadFromFile", "ExecuteProcess", "WinExec", "ShellExecute",
              "CreateOleObject", "DeleteFile", "Clipboard", "InputBox", "Application", "Sleep"})
            QTest::newRow(name) << QStringLiteral("begin\n  %1('x');\nend.").arg(QLatin1String(name))
                                << QStringLiteral("Undeclared identifier: '%1'").arg(QLatin1String(name));
    }
    void sandbox()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        TWorld world;
        QVERIFY(!world.Engine.Compile(source));
        QCOMPARE(world.Engine.LastError()->BareMessage(), message);
    }

    // Limits end a run with an aborted error that the script's own try/except does not catch.
    void limits_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        // The loop has an empty body, so the loop itself has to use up steps; otherwise it would
        // never reach the limit.
        QTest::newRow("step budget") << "begin\n  try\n    while true do ;\n  except\n    Log('caught');\n  end;\nend."
                                     << "Script stopped after 10000 steps: endless loop?" << 3;
        QTest::newRow("step budget in repeat")
            << "var i: Integer;\nbegin\n  repeat\n    i := i + 1;\n  until False;\nend."
            << "Script stopped after 10000 steps: endless loop?" << 4;
        QTest::newRow("recursion depth") << "function F(N: Integer): Integer;\nbegin\n  Result := F(N + "
                                            "1);\nend;\nbegin\n  try F(0); except Log('caught'); end;\nend."
                                         << "Stack overflow: more than 50 nested calls" << 3;
        // The text doubles each time: 512 is still allowed and 1024 is not, so the loop ends after
        // ten rounds, long before the step limit.
        QTest::newRow("string length by concatenation")
            << "var s: string;\nbegin\n  s := 'x';\n  try\n    while true do\n      s := s + s;\n  except\n  end;\nend."
            << "String too long: more than 1000 characters" << 6;
        // Asks for 100 million characters in a single call, so the step count cannot stop it; the
        // length has to be checked by the routine.
        QTest::newRow("string length by routine") << "begin\n  Log(StringOfChar('x', 100000000));\nend."
                                                  << "String too long: more than 1000 characters" << 2;
        // 900 characters are allowed, but replacing each by two gives 1800, so the limit applies
        // to the result as well as to the input.
        QTest::newRow("string length by replace") << "var s: string;\nbegin\n  s := StringOfChar('a', 900);\n  s := "
                                                     "StringReplace(s, 'a', 'bb', [rfReplaceAll]);\nend."
                                                  << "String too long: more than 1000 characters" << 4;
        // Each call keeps 100 items alive, so the eleventh passes 1000, well before the depth
        // limit of 50 is reached.
        QTest::newRow("static arrays alive") << "procedure P;\nvar a: array[1..100] of Integer;\nbegin\n  "
                                                "P;\nend;\nbegin\n  try P; except Log('caught'); "
                                                "end;\nend."
                                             << "Arrays too large: more than 1000 items" << 4;
        // 1,000 texts of about 2 KB each in an array pass 1 MB halfway; the script's try/except cannot go on.
        QTest::newRow("values alive") << "var a: array[0..999] of string;\n  i: Integer;\nbegin\n  try\n    for i := "
                                         "0 to 999 do\n      a[i] := StringOfChar('x', 900) + IntToStr(i);\n  except\n"
                                         "    Log('caught');\n  end;\nend."
                                      << QString::fromUtf8("O script foi interrompido: os valores que ele mantém "
                                                           "passariam de 1 MB, o limite de memória de uma execução.")
                                      << 6;
        // If the finally block ran, its line would show up in the log, which limits() requires to
        // be empty.
        QTest::newRow("finally does not run on abort")
            << "begin\n  try\n    while true do ;\n  finally\n    Log('finally');\n  end;\nend."
            << "Script stopped after 10000 steps: endless loop?" << 3;
    }
    void limits()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(int, line);
        TWorld world;
        // The limits are much smaller than a real script would need, so each row reaches its own
        // one quickly. The numbers in the expected messages are these values.
        world.Engine.Limits().MaxSteps = 10000;
        world.Engine.Limits().MaxCallDepth = 50;
        world.Engine.Limits().MaxStringLength = 1000;
        world.Engine.Limits().MaxArrayItems = 1000;
        world.Engine.Limits().MaxValueBytes = 1024 * 1024;
        QVERIFY2(world.Engine.Compile(source), Why(world.Engine));
        try {
            world.Engine.Execute();
            QFAIL("no error");
        } catch (const EScriptError& e) {
            QCOMPARE(e.Kind(), EScriptError::TKind::Aborted);
            QCOMPARE(e.BareMessage(), message);
            QCOMPARE(e.Line(), line);
        }
        // An empty log proves that neither an except nor a finally block got control after the
        // abort.
        QVERIFY(world.Log.isEmpty());
    }

    // The budget of values counts what is alive, not what was ever made, and a text once however many values
    // share it: each script here makes far more than 1 MB in all, and runs to its end under that budget.
    void valuesGiveTheirBytesBack_data()
    {
        QTest::addColumn<QString>("source");
        // 5000 texts of about 1.8 KB add up to some 9 MB, but each assignment drops the previous
        // text.
        QTest::newRow("texts made and dropped in a loop")
            << "var s: string;\n  i: Integer;\nbegin\n  for i := 1 to 5000 do\n    s := StringOfChar('x', 900) + "
               "IntToStr(i);\n  Log('done');\nend.";
        // One call holds 200 texts, roughly 360 KB. Thirty calls would pass 1 MB after the third
        // if the array were not given back when the routine ends.
        QTest::newRow("arrays of a routine freed at its end")
            << "procedure P;\nvar a: array[0..199] of string;\n  i: Integer;\nbegin\n  for i := 0 to 199 do\n    "
               "a[i] := StringOfChar('y', 900) + IntToStr(i);\nend;\nvar j: Integer;\nbegin\n  for j := 1 to 30 do\n"
               "    P;\n  Log('done');\nend.";
        // A thousand separate copies would need about 1.8 MB, so this row passes just if shared
        // text is counted once.
        QTest::newRow("copies of one text")
            << "var a: array[0..999] of string;\n  s: string;\n  i: Integer;\nbegin\n  s := StringOfChar('z', "
               "900);\n  for i := 0 to 999 do\n    a[i] := s;\n  Log('done');\nend.";
        // Trim has nothing to remove and VarToStr gets a string already, so both should hand back
        // the same shared text. A fresh copy from either would fill the budget.
        QTest::newRow("one text through routines that give it back")
            << "var a: array[0..999] of Variant;\n  s: string;\n  i: Integer;\nbegin\n  s := StringOfChar('z', "
               "900);\n  for i := 0 to 999 do\n    if Odd(i) then a[i] := Trim(s) else a[i] := VarToStr(s);\n  "
               "Log('done');\n"
               "end.";
    }
    void valuesGiveTheirBytesBack()
    {
        QFETCH(QString, source);
        TWorld world;
        world.Engine.Limits().MaxValueBytes = 1024 * 1024;
        QVERIFY2(world.Engine.Compile(source), Why(world.Engine));
        try {
            world.Engine.Execute();
            // A second run starts from an empty budget.
            world.Engine.Execute();
        } catch (const EScriptError& e) {
            QFAIL(qPrintable(e.Message()));
        }
        // Two runs give two lines, so the first run left nothing counted against the second.
        QCOMPARE(world.Log, QStringList({QStringLiteral("done"), QStringLiteral("done")}));
    }

    // With a price on characters, the strings a registered routine takes and returns count against the
    // step budget: a loop of few steps over long texts stops, the same loop without the price runs.
    void charactersCountAgainstTheBudget_data()
    {
        QTest::addColumn<int>("charactersPerStep");
        QTest::addColumn<bool>("stops");
        QTest::newRow("no price") << 0 << false;
        // Twenty texts of 5000 characters cost 10,000 steps at this price, ten times the budget.
        // The loop is short enough to stay below 1000 without it.
        QTest::newRow("a step per 10 characters") << 10 << true;
    }
    void charactersCountAgainstTheBudget()
    {
        QFETCH(int, charactersPerStep);
        QFETCH(bool, stops);
        TWorld world;
        world.Engine.Limits().MaxSteps = 1000;
        world.Engine.Limits().CharactersPerStep = charactersPerStep;
        QVERIFY2(world.Engine.Compile(QStringLiteral("var s: string;\n  i: Integer;\nbegin\n  for i := 1 to 20 do\n"
                                                     "    s := StringOfChar('x', 5000);\n  Log(IntToStr(Length(s)));\n"
                                                     "end.")),
                 Why(world.Engine));
        try {
            world.Engine.Execute();
            // Reached when the run ends normally, which is right just for the row without a price.
            // The catch block makes the opposite check.
            QVERIFY(!stops);
            QCOMPARE(world.Log, QStringList{QStringLiteral("5000")});
        } catch (const EScriptError& e) {
            QVERIFY(stops);
            QCOMPARE(e.Kind(), EScriptError::TKind::Aborted);
            QCOMPARE(e.BareMessage(), QStringLiteral("Script stopped after 1000 steps: endless loop?"));
            QCOMPARE(e.Line(), 5);
            QVERIFY(world.Log.isEmpty());
        }
    }

    // A long chain of "else if" (a mapping of many codes) compiles and runs.
    void longElseIfChain()
    {
        // The value 299 matches the very last condition, so the run goes through the whole chain
        // and gives 299 * 2 = 598. While 300 nested parentheses are refused, a chain of 300 must
        // not be treated as too deep.
        TWorld world;
        QString source = QStringLiteral("var c, r: Integer;\nbegin\n  c := 299;\n  ");
        for (int i = 0; i < 300; ++i)
            source += QStringLiteral("if c = %1 then r := %1 * 2 else ").arg(i);
        source += QStringLiteral("r := -1;\n  Log(IntToStr(r));\nend.");
        QVERIFY2(world.Engine.Compile(source), Why(world.Engine));
        world.Engine.Execute();
        QCOMPARE(world.Log, QStringList{QStringLiteral("598")});
    }

    // Leaves the limits as the engine sets them, unlike the tests above. The message is compared
    // by its beginning, so the default depth can change without breaking this test.
    void defaultLimitsStopRunawayRecursionWithoutCrash()
    {
        TWorld world;
        QVERIFY(world.Engine.Compile(QStringLiteral("procedure P; begin P; end; begin P; end.")));
        try {
            world.Engine.Execute();
            QFAIL("no error");
        } catch (const EScriptError& e) {
            QCOMPARE(e.Kind(), EScriptError::TKind::Aborted);
            QVERIFY(e.BareMessage().startsWith(QStringLiteral("Stack overflow")));
        }
    }

    // On a thread with a small stack, deep recursion ends with a script error instead of a crash.
    void smallThreadStackStopsRecursionCleanly()
    {
        TWorld world;
        // A huge call depth and a step limit of 0, which switches the step count off, leave the
        // size of the stack as the one thing that can end the recursion.
        world.Engine.Limits().MaxCallDepth = 1000000;
        world.Engine.Limits().MaxSteps = 0;
        QVERIFY(world.Engine.Compile(QStringLiteral("function Deep(N: Integer): Integer;\nbegin\n  Result := Deep(N + "
                                                    "1) + 1;\nend;\nbegin\n  Deep(0);\nend.")));
        // Written by the thread and read here after wait() has returned, so the two never touch it
        // at the same time. The exception is caught inside the thread because it cannot cross into
        // this one.
        QString message;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                world.Engine.Execute();
            } catch (const EScriptError& e) {
                message = e.BareMessage();
            }
        }));
        // The size must be set before start(); it has no effect on a thread already running.
        thread->setStackSize(1024 * 1024);
        thread->start();
        QVERIFY(thread->wait(60000));
        // This text differs from the one for the depth limit, so it shows which of the two checks
        // stopped the script.
        QCOMPARE(message, QStringLiteral("Stack overflow: the script nests calls too deeply"));
    }

    void cancelFromAnotherThread()
    {
        TWorld world;
        // Without a step limit the loop is endless, so just the cancel can end this test.
        world.Engine.Limits().MaxSteps = 0;
        QVERIFY(world.Engine.Compile(QStringLiteral("var i: Integer;\nbegin\n  while True do\n    i := i + 1;\nend.")));
        std::atomic<bool> started{false};
        // The pause gives Execute time to get into the loop. The flag is set before the cancel, so
        // it must be true once Execute has been stopped by it.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            started = true;
            world.Engine.Cancel();
        });
        try {
            world.Engine.Execute();
            QFAIL("no error");
        } catch (const EScriptError& e) {
            QCOMPARE(e.Kind(), EScriptError::TKind::Aborted);
            QCOMPARE(e.BareMessage(), QStringLiteral("Script cancelled"));
            // The moment of the cancel is not fixed, so it may strike at the loop condition or in
            // its body.
            QVERIFY(e.Line() == 3 || e.Line() == 4);
        }
        canceller.join();
        QVERIFY(started);
        QVERIFY(world.Engine.StepsTaken() > 0);
        // A cancelled engine stays cancelled until reset, so an import loop does not start the next row.
        QVERIFY_THROWS_EXCEPTION(EScriptError, world.Engine.Execute());
        // After the reset the same engine compiles and runs a new script, and the log holds that
        // one line.
        world.Engine.ResetCancel();
        QVERIFY(world.Engine.Compile(QStringLiteral("begin Log('again'); end.")));
        world.Engine.Execute();
        QCOMPARE(world.Log, QStringList{QStringLiteral("again")});
    }

    // The per-row script is compiled once; every run starts its globals afresh and sees the instance
    // registered under a name at the time of the run.
    void compileOnceRunMany()
    {
        // The logged text shows the starting state of each global: n is 0 and becomes 10, s is
        // empty, v is Empty and d is 0. The last statement changes v and d after logging, so
        // values carried over would show up in the second line.
        TWorld world;
        QVERIFY(world.Engine.Compile(QStringLiteral(
            "var n: Integer; s: string; v: Variant; d: TDateTime;\n"
            "const Start = 10;\n"
            "begin\n"
            "  n := n + Start; s := s + 'x';\n"
            "  Log(IntToStr(n) + s + VarToStr(VarIsEmpty(v)) + FloatToStr(d) + XLS.GetValueAsString('A'));\n"
            "  v := 1; d := 5;\n"
            "end.")));
        world.Engine.Execute();
        world.Engine.Execute();
        TFakeSheet other;
        other.Rows = {{TScriptVariant("Other")}};
        // Names ignore case, so "xls" replaces the object behind XLS. There is no new compile; the
        // third run reads "Other" from the new sheet.
        world.Engine.AddObject(QStringLiteral("xls"), QStringLiteral("TSpreadsheet"), &other);
        world.Engine.Execute();
        QCOMPARE(world.Log, (QStringList{QStringLiteral("10xTrue0Code"), QStringLiteral("10xTrue0Code"),
                                         QStringLiteral("10xTrue0Other")}));
    }

    // Failures of the host must reach the caller with their own type, so that it can tell them
    // from errors of the script. Log lines written before the failure stay, and the statement
    // after it does not run.
    void handlerExceptionReachesCallerUnchanged()
    {
        TWorld world;
        QVERIFY(world.Engine.Compile(
            QStringLiteral("begin\n  Log('before');\n  HostFail('dataset says no');\n  Log('after');\nend.")));
        try {
            world.Engine.Execute();
            QFAIL("no error");
        } catch (const HostError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("dataset says no"));
        }
        QCOMPARE(world.Log, QStringList{QStringLiteral("before")});
    }

    void registrations()
    {
        TScriptEngine engine;
        QStringList log;
        TFakeDataSet data;
        data.Fields = {QStringLiteral("A")};
        data.Records = {{TScriptVariant(1)}};
        data.Current = 0;
        // The object and the method come before their class; order carries no meaning.
        engine.AddObject(QStringLiteral("dsA"), QStringLiteral("TMyDataSet"), &data);
        // The method is registered on TDataSet while the object is a TMyDataSet, so
        // dsA.RecordCount has to be found through the ancestors.
        engine.AddMethod(QStringLiteral("TDataSet"), QStringLiteral("function RecordCount: Integer"),
                         [](TScriptCall& C) {
                             return TScriptVariant(static_cast<int>(C.InstanceAs<TFakeDataSet>()->Records.size()));
                         });
        // Returns the names the engine passes to the handler. The script writes dsa.tag and still
        // gets "TMyDataSet.Tag", so these are the registered spellings and not those of the call.
        engine.AddMethod(QStringLiteral("TMyDataSet"), QStringLiteral("function Tag: string"),
                         [](TScriptCall& C) { return TScriptVariant(C.ClassName + QLatin1Char('.') + C.MethodName); });
        engine.AddClass(QStringLiteral("TMyDataSet"), QStringLiteral("TCustomClientDataSet"));
        RegisterLog(engine, nullptr);
        engine.AddFunction(QStringLiteral("function Answer: Integer"), [](TScriptCall&) { return TScriptVariant(1); });
        // Registering the same function again replaces the first handler, which is why the script
        // sees 42 and not 1.
        engine.AddFunction(QStringLiteral("function Answer: Integer"), [](TScriptCall&) { return TScriptVariant(42); });
        engine.AddFunction(QStringLiteral("procedure Put(const S: string)"), [&log](TScriptCall& C) {
            log << C[0].AsString();
            return TScriptVariant(0);
        });
        // Reaches the same object in four ways: by its name, through a variable of an ancestor
        // class, through a Variant and through a cast. The Variant call finds its method in the
        // run.
        QVERIFY2(
            engine.Compile(QStringLiteral("var d: TDataSet; v: Variant;\n"
                                          "begin\n"
                                          "  Log('no log set: nothing happens');\n"
                                          "  Put(IntToStr(Answer) + ' ' + IntToStr(dsA.RecordCount) + ' ' + dsa.tag);\n"
                                          "  d := dsA; v := dsA;\n"
                                          "  Put(IntToStr(d.RecordCount) + ' ' + v.Tag);\n"
                                          "  Put(TMyDataSet(v).Tag);\n"
                                          "end.")),
            Why(engine));
        engine.Execute();
        QCOMPARE(log, (QStringList{QStringLiteral("42 1 TMyDataSet.Tag"), QStringLiteral("1 TMyDataSet.Tag"),
                                   QStringLiteral("TMyDataSet.Tag")}));

        // An object replaced by one of an unrelated class after compiling fails cleanly at the call.
        TFakeSheet sheet;
        RegisterImportClasses(engine);
        engine.AddObject(QStringLiteral("dsA"), QStringLiteral("TSpreadsheet"), &sheet);
        try {
            engine.Execute();
            QFAIL("no error");
        } catch (const EScriptError& e) {
            QCOMPARE(e.BareMessage(), QStringLiteral("Invalid class typecast: 'TSpreadsheet' is not a 'TMyDataSet'"));
            QCOMPARE(e.Line(), 4);
        }

        // An ancestor nobody registered is a compile error that names it.
        engine.AddClass(QStringLiteral("TOrphan"), QStringLiteral("TNowhere"));
        // The script does not use TOrphan, yet the compile fails: the ancestors of registered
        // classes are checked whether or not a script needs them.
        QVERIFY(!engine.Compile(QStringLiteral("begin end.")));
        QCOMPARE(engine.LastError()->BareMessage(),
                 QStringLiteral("Unknown ancestor class 'TNowhere' of class 'TOrphan'"));

        // Clear removes every registration but keeps the standard routines.
        engine.Clear();
        QVERIFY(!engine.Compile(QStringLiteral("begin Put('x'); end.")));
        QCOMPARE(engine.LastError()->BareMessage(), QStringLiteral("Undeclared identifier: 'Put'"));
        QVERIFY(engine.Compile(QStringLiteral("var s: string; begin s := IntToStr(1); end.")));
    }

    // A bad declaration does not stop scripts that leave the routine alone. The error appears in
    // the first script that calls it, at the line of the call.
    void invalidRegisteredDeclarationIsACompileError()
    {
        TScriptEngine engine;
        engine.AddFunction(QStringLiteral("function Broken(A: TUnknown): Integer"),
                           [](TScriptCall&) { return TScriptVariant(0); });
        QVERIFY(engine.Compile(QStringLiteral("begin end.")));
        QVERIFY(!engine.Compile(QStringLiteral("begin\n  Broken(1);\nend.")));
        QCOMPARE(engine.LastError()->Line(), 2);
        QVERIFY(engine.LastError()->BareMessage().startsWith(
            QStringLiteral("Invalid declaration of the registered routine")));
    }

    void variantExchangeWithQt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid is null") << QVariant() << "Null"
                                         << "";
        QTest::newRow("int") << QVariant(5) << "Integer"
                             << "5";
        QTest::newRow("double") << QVariant(2.5) << "Double"
                                << "2,5";
        QTest::newRow("bool") << QVariant(true) << "Boolean"
                              << "True";
        QTest::newRow("string") << QVariant(QStringLiteral("abc")) << "String"
                                << "abc";
        QTest::newRow("date time") << QVariant::fromValue(TDateTime::Encode(2024, 5, 6, 7, 8, 9)) << "Date"
                                   << "06/05/2024 07:08:09";
        // A date without a time is shown without one, whereas the row before it, from a TDateTime,
        // keeps its hours.
        QTest::newRow("qdate") << QVariant(QDate(2024, 5, 6)) << "Date"
                               << "06/05/2024";
    }
    void variantExchangeWithQt()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QString, text);
        const TScriptVariant v = TScriptVariant::FromQVariant(value);
        QCOMPARE(v.TypeName(), type);
        QCOMPARE(v.AsString(), text);
        // Dates are also sent back to a QVariant and compared as numbers, because the text would
        // hide a lost fraction of a second.
        if (type == QLatin1String("Date"))
            QCOMPARE(v.ToQVariant().value<TDateTime>().Value(), v.RawDouble());
    }
};

// Runs the class without a GUI application, so the tests need no display. The .moc include below
// is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScript)
#include "tst_script.moc"

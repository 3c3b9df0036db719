/*
 * Exercises TDataSet and its fields, rows, cursors and change log through Qt Test slots, and the
 * number formatter at the end. Most tests build a small dataset, either the flat list from
 * MakeList() or the three linked levels of TOrderFixture, change it through the public calls, and
 * compare the presented rows as a comma-joined string from Column(). Both helpers load with change
 * logging off and leave the cursor on the first row, so a test starts from zero changes. Datasets
 * are built afresh inside the test functions, so the tests share no state and can run in any
 * order.
 */
#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Orders -> items -> operations, the shape of the record windows.
struct TOrderFixture
{
    // Members are destroyed in reverse order, so Operations goes before Items and Items before
    // Orders: each detail leaves ahead of its master. nestedDataSetOutlivesItsMaster() covers the
    // opposite order.
    TDataSet Orders;
    TDataSet Items;
    TDataSet Operations;

    // Builds the levels from the outside in. A detail is linked by a reference to its master's
    // ftDataSet field, so that field must be defined before SetDataSetField() can look it up, and
    // the link is made before the detail's own CreateDataSet().
    TOrderFixture()
    {
        Orders.setObjectName(QStringLiteral("Orders"));
        Items.setObjectName(QStringLiteral("Items"));
        Operations.setObjectName(QStringLiteral("Operations"));
        Orders.AddFieldDef(QStringLiteral("Id"), ftInteger);
        Orders.AddFieldDef(QStringLiteral("Title"), ftString, 10);
        Orders.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        Orders.AddFieldDef(QStringLiteral("Items"), ftDataSet);
        Orders.CreateDataSet();
        Items.AddFieldDef(QStringLiteral("Id"), ftInteger);
        Items.AddFieldDef(QStringLiteral("Code"), ftInteger);
        Items.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        // Nothing computes this field until a test assigns OnCalcFields;
        // calculatedFieldsReadTheMaster() does so before it calls Load().
        Items.AddFieldDef(QStringLiteral("TotalQuantity"), ftFloat, 0, fkCalculated);
        Items.AddFieldDef(QStringLiteral("Operations"), ftDataSet);
        Items.SetDataSetField(&Orders.FieldByName(QStringLiteral("Items")));
        Items.CreateDataSet();
        Operations.AddFieldDef(QStringLiteral("Id"), ftInteger);
        Operations.AddFieldDef(QStringLiteral("Sequence"), ftInteger);
        Operations.SetDataSetField(&Items.FieldByName(QStringLiteral("Operations")));
        Operations.CreateDataSet();
    }

    // Loads two orders with two items of two operations each, without logging.
    void Load()
    {
        // Logging is off on all three levels, so the loaded rows count as unmodified.
        // nestedRowsFollowTheMaster() relies on this when it expects a ChangeCount() of 0 right
        // after loading.
        for (auto* ds : {&Orders, &Items, &Operations})
            ds->SetLogChanges(false);
        for (int o = 1; o <= 2; ++o) {
            // Each master row is appended and posted before its details, because nested rows are
            // stored under the master's current row and a nested Append() without one raises.
            Orders.Append();
            Orders.FieldByName(QStringLiteral("Id")).SetAsInteger(o);
            Orders.FieldByName(QStringLiteral("Quantity")).SetAsFloat(10.0 * o);
            Orders.Post();
            for (int i = 1; i <= 2; ++i) {
                Items.Append();
                // Ids spell out the path to the row: order 2, item 1 gives 21, and its second
                // operation gives 2 * 100 + 1 * 10 + 2 = 212. Expected strings in the nested tests
                // can be read this way.
                Items.FieldByName(QStringLiteral("Id")).SetAsInteger(o * 10 + i);
                Items.FieldByName(QStringLiteral("Code")).SetAsInteger(i);
                Items.FieldByName(QStringLiteral("Quantity")).SetAsFloat(i);
                Items.Post();
                for (int s = 1; s <= 2; ++s) {
                    Operations.Append();
                    Operations.FieldByName(QStringLiteral("Id")).SetAsInteger(o * 100 + i * 10 + s);
                    Operations.FieldByName(QStringLiteral("Sequence")).SetAsInteger(s * 10);
                    Operations.Post();
                }
            }
        }
        for (auto* ds : {&Orders, &Items, &Operations})
            ds->SetLogChanges(true);
        // Loading ends on order 2. Going back to the first order makes Items present 11 and 12,
        // and Operations 111 and 112, which is where the nested tests begin.
        Orders.First();
    }
};

// Builds a list of Id, Name and Inactive from rows of values given in that field order. A row may
// be shorter, and the fields it leaves out stay null: {1} gives a null Name and a null Inactive. A
// row must not hold more than three values, since the position is used directly as the field
// index.
TDataSet* MakeList(QObject* AOwner, const QList<QVariantList>& ARows)
{
    // AOwner takes ownership. Callers pass a QObject on the stack, so the list goes away when the
    // test function returns, also when a failed check returns early.
    auto* ds = new TDataSet(AOwner);
    ds->AddFieldDef(QStringLiteral("Id"), ftInteger);
    ds->AddFieldDef(QStringLiteral("Name"), ftString, 50);
    ds->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    ds->CreateDataSet();
    ds->SetLogChanges(false);
    for (const auto& row : ARows) {
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            ds->Fields(i)->SetValue(row.at(i));
        ds->Post();
    }
    // Logging is turned on again only after the load, so what a test changes from here on is
    // counted while the loaded rows are the state CancelUpdates() returns to.
    ds->SetLogChanges(true);
    ds->First();
    return ds;
}

// Joins one field of the presented rows in view order, so filters and the index show in the
// result. It reads through RowAt() and leaves the cursor where it is. A null contributes an empty
// piece: the names null, a, c give ",a,c".
QString Column(TDataSet& ADataSet, const QString& AField)
{
    QStringList values;
    for (int i = 0; i < ADataSet.RecordCount(); ++i)
        values << ADataSet.RowAt(i).AsString(AField);
    return values.join(QLatin1Char(','));
}

} // namespace

// Qt Test calls each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without the ending, which then runs once per table row. Both names
// must change together, or the rows no longer reach their test.
class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    // The field type travels as an int and is cast back to TFieldType in conversions(). A row
    // holds the type, the size, the value written, and the text and null state expected after
    // posting.
    void conversions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("text cut at width")
            << int(ftString) << 3 << QVariant(QStringLiteral("abcdef")) << "abc" << false;
        // The size counts code points, not UTF-16 units. The emoji takes two units, so the kept
        // text is three units long although the width is 2; cutting by units would split the
        // surrogate pair.
        QTest::newRow("text width in code points, pair kept")
            << int(ftString) << 2 << QVariant(QStringLiteral("a\U0001F600b")) << QStringLiteral("a\U0001F600") << false;
        QTest::newRow("empty text is null") << int(ftString) << 5 << QVariant(QString()) << "" << true;
        QTest::newRow("integer from text") << int(ftInteger) << 0 << QVariant(QStringLiteral(" 42 ")) << "42" << false;
        QTest::newRow("blank integer text is null")
            << int(ftInteger) << 0 << QVariant(QStringLiteral("  ")) << "" << true;
        // The value is 2^53 + 1, the first whole number a double cannot hold. A conversion that
        // passed through a double would give 9007199254740992.
        QTest::newRow("large integer") << int(ftLargeint) << 0 << QVariant(Q_INT64_C(9007199254740993))
                                       << "9007199254740993" << false;
        // With a comma present the point separates thousands, so "1.234,5" is 1234.5. In the next
        // row there is no comma and the same point is the decimal separator.
        QTest::newRow("float from decimal comma")
            << int(ftFloat) << 0 << QVariant(QStringLiteral("1.234,5")) << "1234.5" << false;
        QTest::newRow("float from decimal point")
            << int(ftFloat) << 0 << QVariant(QStringLiteral("2.5")) << "2.5" << false;
        QTest::newRow("float with a plus and no whole part")
            << int(ftFloat) << 0 << QVariant(QStringLiteral(" +.5 ")) << "0.5" << false;
        QTest::newRow("float with an exponent")
            << int(ftFloat) << 0 << QVariant(QStringLiteral("-12.5E1")) << "-125" << false;
        QTest::newRow("blank float text is null") << int(ftFloat) << 0 << QVariant(QStringLiteral(" ")) << "" << true;
        // The fifth decimal decides the fourth: 1.234567 becomes 1.2346, where plain cutting would
        // give 1.2345.
        QTest::newRow("currency keeps four decimals")
            << int(ftCurrency) << 0 << QVariant(1.234567) << "1.2346" << false;
        QTest::newRow("boolean from text")
            << int(ftBoolean) << 0 << QVariant(QStringLiteral("true")) << "True" << false;
        QTest::newRow("boolean from number") << int(ftBoolean) << 0 << QVariant(0) << "False" << false;
        // A TDateTime counts days, with the time as the fraction. 45000.75 is 18:00 on 2023-03-15;
        // a date field keeps the 45000, and a time field, as in the next row, keeps the fraction,
        // where .5 is noon.
        QTest::newRow("date drops the time")
            << int(ftDate) << 0 << QVariant::fromValue(TDateTime(45000.75)) << "2023-03-15" << false;
        QTest::newRow("time drops the day")
            << int(ftTime) << 0 << QVariant::fromValue(TDateTime(45000.5)) << "12:00:00" << false;
        // Typed dates are read day first, while AsString() gives them year first.
        QTest::newRow("date-time from typed text")
            << int(ftDateTime) << 0 << QVariant(QStringLiteral("15/03/2023 12:30")) << "2023-03-15 12:30:00" << false;
        // The byte count is passed explicitly, and the expected text maps each byte to one Latin-1
        // character, so the control byte at the front has to survive.
        QTest::newRow("blob from bytes") << int(ftBlob) << 0 << QVariant(QByteArray("\x01xy", 3))
                                         << QString::fromLatin1("\x01xy") << false;
    }
    void conversions()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, input);
        QFETCH(QString, asString);
        QFETCH(bool, isNull);
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("F"), static_cast<TFieldType>(type), size);
        ds.CreateDataSet();
        ds.Append();
        // The field was defined as "F" and is looked up as "f", so this line also requires names
        // to be matched without regard to case.
        ds.FieldByName(QStringLiteral("f")).SetValue(input);
        ds.Post();
        QCOMPARE(ds.FieldByName(QStringLiteral("F")).IsNull(), isNull);
        QCOMPARE(ds.FieldByName(QStringLiteral("F")).AsString(), asString);
    }

    // Each input fails for one reason: leftover characters, a number outside the type, or a date
    // that does not exist. For example 3000000000 is above the 32-bit limit of 2147483647, 40000
    // is above the 16-bit limit of 32767, and 1e400 is above the largest double, about 1.8e308.
    void badValuesAreRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::newRow("integer text") << int(ftInteger) << QVariant(QStringLiteral("12abc"));
        QTest::newRow("integer out of range") << int(ftInteger) << QVariant(Q_INT64_C(3000000000));
        QTest::newRow("small integer out of range") << int(ftSmallint) << QVariant(40000);
        QTest::newRow("float text") << int(ftFloat) << QVariant(QStringLiteral("x1"));
        QTest::newRow("float with two signs") << int(ftFloat) << QVariant(QStringLiteral("+-1"));
        QTest::newRow("float with a bare exponent") << int(ftFloat) << QVariant(QStringLiteral("1e"));
        QTest::newRow("float with two points") << int(ftFloat) << QVariant(QStringLiteral("1.2.3"));
        QTest::newRow("float beyond the range") << int(ftFloat) << QVariant(QStringLiteral("1e400"));
        QTest::newRow("not a number") << int(ftFloat) << QVariant(std::nan(""));
        QTest::newRow("boolean text") << int(ftBoolean) << QVariant(QStringLiteral("maybe"));
        // The text has the right shape but February has no 31st, so the parts must be checked as a
        // calendar date and not just as numbers.
        QTest::newRow("date text") << int(ftDateTime) << QVariant(QStringLiteral("31/02/2023"));
        QTest::newRow("date out of range") << int(ftDate) << QVariant(1e12);
    }
    void badValuesAreRefused()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("F"), static_cast<TFieldType>(type));
        ds.CreateDataSet();
        ds.Append();
        // A value is stored first, 1 for a boolean and 0 for the other types, so that the
        // comparison at the end can tell an untouched field from one that the refused write had
        // cleared.
        ds.Fields(0)->SetAsInteger(1 == 1 && type == ftBoolean ? 1 : 0);
        const QVariant before = ds.Fields(0)->Value();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Fields(0)->SetValue(input));
        QCOMPARE(ds.Fields(0)->Value(), before);
    }

    // A typed setter stores what SetValue stores for the same value (type and value), or refuses it with
    // the same message.
    void typedSettersStoreWhatSetValueStores_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("input");
        const QVariant text = QStringLiteral("abcdef");
        // This moment has both a day and a fraction, so storing it in a date and in a time field
        // drops a different part each time.
        const QVariant moment = QVariant::fromValue(TDateTime(45000.75));
        QTest::newRow("text cut at width") << int(ftString) << 3 << text;
        QTest::newRow("text kept whole") << int(ftMemo) << 0 << text;
        QTest::newRow("empty text") << int(ftString) << 5 << QVariant(QString());
        QTest::newRow("blank text") << int(ftString) << 5 << QVariant(QStringLiteral("  "));
        QTest::newRow("text into an integer") << int(ftInteger) << 0 << QVariant(QStringLiteral(" 42 "));
        QTest::newRow("text into a date") << int(ftDateTime) << 0 << QVariant(QStringLiteral("15/03/2023 12:30"));
        QTest::newRow("integer") << int(ftInteger) << 0 << QVariant(-7);
        QTest::newRow("zero integer") << int(ftInteger) << 0 << QVariant(0);
        QTest::newRow("integer into a large integer") << int(ftLargeint) << 0 << QVariant(7);
        // -32768 is the lowest 16-bit value and must be accepted; together with 40000 in the next
        // row it checks the range on both paths.
        QTest::newRow("integer into a small integer") << int(ftSmallint) << 0 << QVariant(-32768);
        QTest::newRow("small integer out of range") << int(ftSmallint) << 0 << QVariant(40000);
        QTest::newRow("word below zero") << int(ftWord) << 0 << QVariant(-1);
        QTest::newRow("integer into a float") << int(ftFloat) << 0 << QVariant(3);
        QTest::newRow("integer into a text") << int(ftString) << 0 << QVariant(12);
        QTest::newRow("integer into a boolean") << int(ftBoolean) << 0 << QVariant(2);
        QTest::newRow("integer into a blob") << int(ftBlob) << 0 << QVariant(2);
        QTest::newRow("large integer") << int(ftLargeint) << 0 << QVariant(Q_INT64_C(9007199254740993));
        QTest::newRow("large integer out of an integer's range")
            << int(ftInteger) << 0 << QVariant(Q_INT64_C(3000000000));
        QTest::newRow("float") << int(ftFloat) << 0 << QVariant(15234.75);
        // Negative zero equals zero in a plain comparison, so this row depends on the sign check
        // at the end of the test function.
        QTest::newRow("negative zero") << int(ftFloat) << 0 << QVariant(-0.0);
        QTest::newRow("currency rounded") << int(ftCurrency) << 0 << QVariant(1.234567);
        QTest::newRow("not a number") << int(ftFloat) << 0 << QVariant(std::nan(""));
        QTest::newRow("infinity") << int(ftCurrency) << 0 << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("float into an integer") << int(ftInteger) << 0 << QVariant(2.5);
        QTest::newRow("float into a text") << int(ftString) << 0 << QVariant(0.1);
        QTest::newRow("boolean") << int(ftBoolean) << 0 << QVariant(true);
        QTest::newRow("false") << int(ftBoolean) << 0 << QVariant(false);
        QTest::newRow("boolean into a text") << int(ftString) << 0 << QVariant(false);
        QTest::newRow("date-time") << int(ftDateTime) << 0 << moment;
        QTest::newRow("date-time into a date") << int(ftDate) << 0 << moment;
        QTest::newRow("date-time into a time") << int(ftTime) << 0 << moment;
        QTest::newRow("date-time before 1899") << int(ftDateTime) << 0 << QVariant::fromValue(TDateTime(-36000.25));
        // Day 3000000 lies beyond the end of the year 9999, which is day 2958465.
        QTest::newRow("date-time out of range") << int(ftDateTime) << 0 << QVariant::fromValue(TDateTime(3e6));
        QTest::newRow("date-time into a text") << int(ftString) << 0 << moment;
        QTest::newRow("date-time into a float") << int(ftFloat) << 0 << moment;
        QTest::newRow("null into a text") << int(ftString) << 0 << QVariant();
        QTest::newRow("null into a date") << int(ftDate) << 0 << QVariant();
    }
    void typedSettersStoreWhatSetValueStores()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, input);
        // Runs one write on a fresh dataset, either through the typed setter or through
        // SetValue(), and gives back the value the field then holds. The error text goes out
        // through AError, so a refused write yields both a message and the value left in the
        // field. The row is not posted, which means the value is read while the insert is still
        // pending.
        const auto store = [&](bool ATyped, QString& AError) {
            auto ds = std::make_unique<TDataSet>();
            ds->AddFieldDef(QStringLiteral("F"), static_cast<TFieldType>(type), size);
            ds->CreateDataSet();
            ds->Append();
            TField& field = *ds->Fields(0);
            try {
                // The setter is picked by the type held in the variant. An invalid variant stands
                // for null and goes to Clear(), whereas an empty QString is still a valid variant
                // and goes to SetAsString(). Whatever matches no branch is taken as a TDateTime,
                // so a table row with another input type needs a branch of its own.
                if (!ATyped)
                    field.SetValue(input);
                else if (!input.isValid())
                    field.Clear();
                else if (input.metaType().id() == QMetaType::QString)
                    field.SetAsString(input.toString());
                else if (input.metaType().id() == QMetaType::Int)
                    field.SetAsInteger(input.toInt());
                else if (input.metaType().id() == QMetaType::LongLong)
                    field.SetAsLargeInt(input.toLongLong());
                else if (input.metaType().id() == QMetaType::Double)
                    field.SetAsFloat(input.toDouble());
                else if (input.metaType().id() == QMetaType::Bool)
                    field.SetAsBoolean(input.toBool());
                else
                    field.SetAsDateTime(input.value<TDateTime>());
            } catch (const EDatabaseError& e) {
                AError = e.Message();
            }
            // The lambda returns by value, so the result stays usable after the dataset is
            // destroyed on leaving.
            return field.Value();
        };
        QString typedError, generalError;
        const QVariant typed = store(true, typedError);
        const QVariant general = store(false, generalError);
        // Both texts are empty when the value is accepted. A write refused on one path only shows
        // up here as a message against an empty string.
        QCOMPARE(typedError, generalError);
        // The types are compared separately because two QVariants holding the same number in
        // different numeric types, such as int 7 and 64-bit 7, compare equal.
        QCOMPARE(typed.metaType(), general.metaType());
        QCOMPARE(typed, general);
        // -0.0 == 0.0 is true, so only the sign bit shows whether both paths kept the sign.
        if (general.metaType().id() == QMetaType::Double)
            QCOMPARE(std::signbit(typed.toDouble()), std::signbit(general.toDouble()));
    }

    void fieldErrors()
    {
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Id"), ftInteger);
        ds.AddFieldDef(QStringLiteral("Calc"), ftInteger, 0, fkCalculated);
        // "ID" differs from "Id" only in case and counts as a duplicate, in line with the lookup
        // that ignores case.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.AddFieldDef(QStringLiteral("ID"), ftString));
        ds.CreateDataSet();
        try {
            ds.FieldByName(QStringLiteral("Missing"));
            QFAIL("no error");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Field 'Missing' not found"));
        }
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FieldByName(QStringLiteral("Id")).SetAsInteger(1)); // browse
        ds.Append();
        // The dataset is in insert state here, so the refusal comes from the field being
        // calculated and not from the state, as it did in browse above.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FieldByName(QStringLiteral("Calc")).SetAsInteger(1));
        ds.FieldByName(QStringLiteral("Id")).SetReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FieldByName(QStringLiteral("Id")).SetAsInteger(1));
        // The temporary has had no CreateDataSet(), so moving in a dataset that is not active
        // raises.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TDataSet().First());
    }

    // Each row gives the two texts of one value: DisplayText(), which follows the format, and
    // Text(), the form for editing, which ignores it and keeps the precision.
    void textAndDisplay_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("text");
        // Sections are split by a semicolon, positive first and negative second. The format itself
        // writes "," for grouping and "." for the decimals, while the result uses "." and ",":
        // 1234.5 becomes "R$ 1.234,50". The editing text has no grouping.
        QTest::newRow("money format") << int(ftFloat) << "R$ ,0.00;-R$ ,0.00" << QVariant(1234.5) << "R$ 1.234,50"
                                      << "1234,5";
        // The negative section brings its own minus sign, so the number goes in without one: -0.5
        // gives "-R$ 0,50" and not a doubled sign.
        QTest::newRow("money negative") << int(ftFloat) << "R$ ,0.00;-R$ ,0.00" << QVariant(-0.5) << "-R$ 0,50"
                                        << "-0,5";
        QTest::newRow("currency default") << int(ftCurrency) << "" << QVariant(2.0) << "R$ 2,00"
                                          << "2";
        // The percent sign is plain text here and does not multiply by 100. 12345.678 is rounded
        // to two decimals for display, but Text() keeps all three.
        QTest::newRow("percent with grouping") << int(ftFloat) << "#,##0.00 %" << QVariant(12345.678) << "12.345,68 %"
                                               << "12345,678";
        // In this format mm is the month and nn the minutes. Text() adds the seconds, whatever the
        // display format leaves out.
        QTest::newRow("date-time format")
            << int(ftDateTime) << "dd/mm/yyyy hh:nn" << QVariant::fromValue(TDateTime::Encode(2024, 2, 9, 7, 5))
            << "09/02/2024 07:05"
            << "09/02/2024 07:05:00";
        QTest::newRow("date default") << int(ftDate) << "" << QVariant::fromValue(TDateTime::Encode(2024, 2, 9))
                                      << "09/02/2024"
                                      << "09/02/2024";
        QTest::newRow("null shows nothing") << int(ftFloat) << "0.00" << QVariant() << ""
                                            << "";
    }
    void textAndDisplay()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, display);
        QFETCH(QString, text);
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("F"), static_cast<TFieldType>(type));
        ds.CreateDataSet();
        TField& field = ds.FieldByName(QStringLiteral("F"));
        field.SetDisplayFormat(format);
        ds.Append();
        field.SetValue(value);
        QCOMPARE(field.DisplayText(), display);
        QCOMPARE(field.Text(), text);
        // What Text() gives, SetText() takes back.
        field.SetText(field.Text());
        QCOMPARE(field.Text(), text);
    }

    // Formatted keeps no value of its own: its set handler writes Seconds and its get handler
    // reads Seconds back. Typing "3" stores 180, and 180 / 60 is shown as "3 min".
    void getAndSetTextHandlers()
    {
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Seconds"), ftInteger);
        ds.AddFieldDef(QStringLiteral("Formatted"), ftString, 20);
        ds.CreateDataSet();
        TField& formatted = ds.FieldByName(QStringLiteral("Formatted"));
        // The handler reads Seconds through the dataset and not through the row it is asked about.
        // RowAt(0).DisplayText() therefore has to make row 0 the one the fields read from while
        // the handler runs; with the cursor's row it would give "5 min" twice.
        formatted.OnGetText = [&](const TField&, bool) {
            return QString::number(ds.FieldByName(QStringLiteral("Seconds")).AsInteger() / 60) + QStringLiteral(" min");
        };
        formatted.OnSetText = [&](TField&, const QString& AText) {
            ds.FieldByName(QStringLiteral("Seconds")).SetAsInteger(AText.toInt() * 60);
        };
        ds.Append();
        formatted.SetText(QStringLiteral("3"));
        ds.Post();
        ds.Append();
        formatted.SetText(QStringLiteral("5"));
        ds.Post();
        QCOMPARE(ds.RowAt(0).DisplayText(formatted.Index()), QStringLiteral("3 min"));
        QCOMPARE(ds.RowAt(1).DisplayText(formatted.Index()), QStringLiteral("5 min"));
        QCOMPARE(ds.RecNo(), 2); // reading another row did not move the cursor
    }

    void navigationAndBookmarks()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1, "a"}, {2, "b"}, {3, "c"}});
        QVERIFY(ds.Bof());
        QCOMPARE(ds.RecNo(), 1);
        // Prior() on the first row is allowed: it leaves the cursor there with Bof() still true.
        ds.Prior();
        QVERIFY(ds.Bof());
        QCOMPARE(ds.RecNo(), 1);
        int visited = 0;
        // Eof() turns true when Next() finds no further row, and the cursor then stays on the last
        // one. That is why the loop visits three rows and RecNo() is 3 afterwards, not 4.
        for (ds.First(); !ds.Eof(); ds.Next())
            ++visited;
        QCOMPARE(visited, 3);
        QCOMPARE(ds.RecNo(), 3);
        ds.SetRecNo(2);
        const TBookmark second = ds.GetBookmark();
        // Last() sets Eof() straight away, without a Next() that runs into the end.
        ds.Last();
        QVERIFY(ds.Eof());
        QVERIFY(ds.BookmarkValid(second));
        ds.GotoBookmark(second);
        QCOMPARE(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 2);
        // The cursor moves on to the row that follows the deleted one, so Id 3 is current. The
        // failed GotoBookmark() below must not move it from there.
        ds.Delete();
        QVERIFY(!ds.BookmarkValid(second));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.GotoBookmark(second));
        QCOMPARE(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 3);
        QVERIFY(ds.Locate(QStringLiteral("name"), QStringLiteral("A"), loCaseInsensitive));
        QCOMPARE(ds.RecNo(), 1);
        // Without loCaseInsensitive the search for "A" does not match "a", although the field name
        // itself matches in any case.
        QVERIFY(!ds.Locate(QStringLiteral("Name"), QStringLiteral("A")));
        QVERIFY(!ds.Locate(QStringLiteral("Name"), QStringLiteral(""), loCaseInsensitive)); // never by prefix
        TDataSet empty;
        empty.AddFieldDef(QStringLiteral("Id"), ftInteger);
        empty.CreateDataSet();
        // With no rows both ends hold at once, and RecNo() is 0 since row numbers start at 1.
        QVERIFY(empty.Eof() && empty.Bof() && empty.IsEmpty());
        QCOMPARE(empty.RecNo(), 0);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, empty.Delete());
    }

    void index_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("ids");
        QTest::newRow("none keeps the order of rows") << ""
                                                      << "1,2,3,4,5";
        // Nulls come first, then the names ignoring case and accents: null, Álvaro, beta, gama,
        // Zeta give 5,3,1,4,2. Comparing character codes would put Zeta ahead of beta and Álvaro
        // last.
        QTest::newRow("text in the user's order, nulls first") << "Name"
                                                               << "5,3,1,4,2";
        // Null sorts before false and false before true. Rows 1 and 3 are both false and rows 2
        // and 4 both true, and each pair keeps its loaded order.
        QTest::newRow("boolean, stable for ties") << "Inactive"
                                                  << "5,1,3,2,4";
        // The second field settles the ties of the first: among the false rows Álvaro (3) precedes
        // beta (1), and among the true rows gama (4) precedes Zeta (2).
        QTest::newRow("two fields") << "Inactive;Name"
                                    << "5,3,1,4,2";
        QTest::newRow("integer") << "Id"
                                 << "1,2,3,4,5";
    }
    void index()
    {
        QFETCH(QString, index);
        QFETCH(QString, ids);
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1, "beta", false},
                                          {2, "Zeta", true},
                                          {3, QString::fromUtf8("Álvaro"), false},
                                          {4, "gama", true},
                                          {5, QVariant(), QVariant()}});
        ds.SetIndexFieldNames(index);
        QCOMPARE(Column(ds, QStringLiteral("Id")), ids);
    }

    void postMovesRowToItsPlace()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{10}, {20}, {30}});
        ds.SetIndexFieldNames(QStringLiteral("Id"));
        ds.First();
        // The new row stands at the cursor until it is posted, and only Post() moves it by the
        // index. 25 then goes between 20 and 30, and the cursor goes with it.
        ds.Insert();
        ds.FieldByName(QStringLiteral("Id")).SetAsInteger(25);
        QCOMPARE(ds.RecNo(), 1); // at the cursor while inserting
        ds.Post();
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("10,20,25,30"));
        QCOMPARE(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 25);
        ds.Edit();
        // Changing the key of the current row moves it again on Post(): 25 becomes 5 and goes from
        // third place to first, with RecNo() following to 1.
        ds.FieldByName(QStringLiteral("Id")).SetAsInteger(5);
        ds.Post();
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("5,10,20,30"));
        QCOMPARE(ds.RecNo(), 1);
    }

    // A posted row lands where sorting all the rows again would put it, equal keys included.
    void postedRowTakesThePlaceOfASort_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("insert"); // else the row at the cursor is edited
        QTest::addColumn<int>("at");      // 1-based cursor row
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("names"); // the names afterwards
        QTest::newRow("insert before the first, goes last") << "Name" << true << 1 << "zz"
                                                            << "a,c,e,zz";
        QTest::newRow("insert in the middle") << "Name" << true << 3 << "b"
                                              << "a,b,c,e";
        QTest::newRow("insert equal to a row") << "Name" << true << 1 << "c"
                                               << "a,c,c,e";
        // An empty name in the table means null: the test calls Clear() for it, and the row sorts
        // to the front.
        QTest::newRow("insert a null name") << "Name" << true << 3 << ""
                                            << ",a,c,e";
        QTest::newRow("edit the last to the first") << "Name" << false << 3 << "0"
                                                    << "0,a,c";
        QTest::newRow("edit to equal another") << "Name" << false << 1 << "e"
                                               << "c,e,e";
        // Inactive is false in all rows, the new one included, so Name alone decides the place.
        QTest::newRow("two fields, tie on the first") << "Inactive;Name" << true << 1 << "d"
                                                      << "a,c,d,e";
    }
    void postedRowTakesThePlaceOfASort()
    {
        QFETCH(QString, index);
        QFETCH(bool, insert);
        QFETCH(int, at);
        QFETCH(QString, name);
        QFETCH(QString, names);
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1, "e", false}, {2, "a", false}, {3, "c", false}});
        ds.SetIndexFieldNames(index);
        ds.SetRecNo(at);
        if (insert) {
            ds.Insert();
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(9);
            ds.FieldByName(QStringLiteral("Inactive")).SetAsBoolean(false);
        } else {
            ds.Edit();
        }
        // Names may repeat after the write, so the Id is kept to check that the cursor is on the
        // very row that was posted.
        const int id = ds.FieldByName(QStringLiteral("Id")).AsInteger();
        if (name.isEmpty())
            ds.FieldByName(QStringLiteral("Name")).Clear();
        else
            ds.FieldByName(QStringLiteral("Name")).SetAsString(name);
        ds.Post();
        QCOMPARE(Column(ds, QStringLiteral("Name")), names);
        QCOMPARE(ds.FieldByName(QStringLiteral("Id")).AsInteger(), id); // the cursor stays on the row
        // Dropping the index and setting it again forces a full sort. Ids are compared because
        // equal names would hide two tied rows that have changed places.
        const QString ids = Column(ds, QStringLiteral("Id"));
        ds.SetIndexFieldNames(QString());
        ds.SetIndexFieldNames(index);
        QCOMPARE(Column(ds, QStringLiteral("Id")), ids); // as a sort of all the rows gives them
    }

    void filters()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1, "a", false}, {2, "b", true}, {3, "c", QVariant()}});
        // Setting a filter has no effect until SetFiltered(true). The filter used here lets a null
        // Inactive pass, so rows 1 and 3 stay and row 2 goes.
        ds.SetFilter(TDataSet::ActiveRowsFilter());
        QCOMPARE(ds.RecordCount(), 3); // not yet filtered
        ds.SetFiltered(true);
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("1,3"));
        ds.Last();
        ds.Edit();
        ds.FieldByName(QStringLiteral("Inactive")).SetAsBoolean(true);
        ds.Post(); // the row leaves the filtered view
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("1"));
        // Filtering is still on, so replacing the filter takes effect at once, with no second
        // SetFiltered().
        ds.SetFilter([](const TRowView& ARow) { return ARow.AsInteger(QStringLiteral("Id")) >= 2; });
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("2,3"));
        ds.SetFiltered(false);
        QCOMPARE(ds.RecordCount(), 3);
    }

    // Each step: i(nsert) id, e(dit) id, d(elete) id; then the statuses by id and the change count.
    void changeLog_data()
    {
        // Statuses are written as id:number, where 0 is unmodified, 1 modified, 2 inserted and 3
        // deleted. The row "e1=1" writes Id 1 over Id 1, an edit and post with no difference,
        // which must not count as a change.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<int>("changeCount");
        QTest::newRow("edit marks modified") << "e1"
                                             << "1:1,2:0" << 1;
        QTest::newRow("edit without change stays unmodified") << "e1=1"
                                                              << "1:0,2:0" << 0;
        QTest::newRow("insert then edit stays inserted") << "i3,e3"
                                                         << "1:0,2:0,3:2" << 1;
        // A row that was inserted and deleted within the same log disappears altogether; it is not
        // kept as deleted, so the listing ends at row 2 and the count is 0.
        QTest::newRow("insert then delete leaves no trace") << "i3,d3"
                                                            << "1:0,2:0" << 0;
        QTest::newRow("modified then deleted is deleted") << "e1,d1"
                                                          << "1:3,2:0" << 1;
        QTest::newRow("two edits one entry") << "e2,e2"
                                             << "1:0,2:1" << 1;
    }
    void changeLog()
    {
        QFETCH(QString, steps);
        QFETCH(QString, statuses);
        QFETCH(int, changeCount);
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1, "a"}, {2, "b"}});
        for (const QString& step : steps.split(QLatin1Char(','))) {
            // The first character is the action and the rest is the id, with an optional new Id
            // after "=". "e1=1" splits into 1 and 1, while "e1" leaves a single part and changes
            // the Name instead.
            const QStringList parts = step.mid(1).split(QLatin1Char('='));
            const int id = parts.at(0).toInt();
            if (step.startsWith(QLatin1Char('i'))) {
                ds.Append();
                ds.FieldByName(QStringLiteral("Id")).SetAsInteger(id);
                ds.Post();
                continue;
            }
            QVERIFY(ds.Locate(QStringLiteral("Id"), id));
            if (step.startsWith(QLatin1Char('d'))) {
                ds.Delete();
                continue;
            }
            ds.Edit();
            // ChangeCount() is worked into the text so that repeated edits differ: for "e2,e2" the
            // first writes "changed 0" and the second "changed 1". The second is thus a real
            // change that still adds no entry.
            if (parts.size() == 1)
                ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("changed %1").arg(ds.ChangeCount()));
            else
                ds.FieldByName(QStringLiteral("Id")).SetAsInteger(parts.at(1).toInt());
            ds.Post();
        }
        QStringList seen;
        // Passing true as the last argument includes deleted rows, which the normal view hides;
        // without it "1:3" could not appear.
        ds.ForEachRowAllMasters(
            [&](const TRowView& ARow) {
                seen << QStringLiteral("%1:%2").arg(ARow.AsInteger(QStringLiteral("Id"))).arg(int(ARow.UpdateStatus()));
            },
            true);
        QCOMPARE(seen.join(QLatin1Char(',')), statuses);
        QCOMPARE(ds.ChangeCount(), changeCount);

        // Back to the loaded rows.
        ds.CancelUpdates();
        QCOMPARE(ds.ChangeCount(), 0);
        // Undoing the log brings back deleted rows in their old places, restores edited values and
        // removes inserted rows, so each sequence of steps ends with the same two rows.
        QCOMPARE(Column(ds, QStringLiteral("Id")) + QLatin1Char('/') + Column(ds, QStringLiteral("Name")),
                 QStringLiteral("1,2/a,b"));
    }

    // Insert puts the new row before the current one, also where rows the view hides (deleted, filtered
    // out) stand between the presented ones; cancelling it takes out that row and no other.
    void insertGoesBeforeTheCurrentRow_data()
    {
        QTest::addColumn<int>("deleted");     // a row deleted first (logged), 0 for none
        QTest::addColumn<int>("filteredOut"); // a row the filter hides, 0 for none
        // This is the Id of the row to stand on, not its position; the two differ once a row is
        // hidden.
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("stored"); // every row, deleted ones included
        QTest::newRow("plain list") << 0 << 0 << 3 << "9"
                                    << "1,2,9,3"
                                    << "1,2,9,3";
        // After posting 7 the cursor is on 7, so the next Insert() puts 8 before it, which gives
        // 8,7 and not 7,8.
        QTest::newRow("one after the other at the front") << 0 << 0 << 1 << "7,8"
                                                          << "8,7,1,2,3"
                                                          << "8,7,1,2,3";
        // The hidden row 2 lies between 1 and 3. The new row must go directly before 3 in storage,
        // giving 1,2,9,3, although the view 1,9,3 would look the same with 9 stored ahead of 2.
        QTest::newRow("past a deleted row") << 2 << 0 << 3 << "9"
                                            << "1,9,3"
                                            << "1,2,9,3";
        QTest::newRow("past a filtered row") << 0 << 2 << 3 << "9,8"
                                             << "1,8,9,3"
                                             << "1,2,8,9,3";
    }
    void insertGoesBeforeTheCurrentRow()
    {
        QFETCH(int, deleted);
        QFETCH(int, filteredOut);
        QFETCH(int, at);
        QFETCH(QString, inserted);
        QFETCH(QString, view);
        QFETCH(QString, stored);
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1}, {2}, {3}});
        if (deleted) {
            QVERIFY(ds.Locate(QStringLiteral("Id"), deleted));
            // MakeList() has turned logging on again, so the row stays stored with the status
            // deleted and only leaves the view.
            ds.Delete();
        }
        if (filteredOut) {
            ds.SetFilter(
                [filteredOut](const TRowView& ARow) { return ARow.AsInteger(QStringLiteral("Id")) != filteredOut; });
            ds.SetFiltered(true);
        }
        // Lists the stored rows, both the deleted ones and those the filter hides, so positions
        // can be checked that Column() cannot show.
        const auto all = [&] {
            QStringList ids;
            ds.ForEachRowAllMasters([&](const TRowView& ARow) { ids << ARow.AsString(QStringLiteral("Id")); }, true);
            return ids.join(QLatin1Char(','));
        };
        QVERIFY(ds.Locate(QStringLiteral("Id"), at));
        for (const QString& id : inserted.split(QLatin1Char(','))) {
            ds.Insert();
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(id.toInt());
            ds.Post();
        }
        QCOMPARE(Column(ds, QStringLiteral("Id")), view);
        QCOMPARE(all(), stored);

        // A pending insert at the same place, cancelled: everything stays as it was.
        ds.Insert();
        ds.FieldByName(QStringLiteral("Id")).SetAsInteger(99);
        ds.Cancel();
        QCOMPARE(Column(ds, QStringLiteral("Id")), view);
        QCOMPARE(all(), stored);
        // Undoing removes the inserted rows and brings back the deleted one. The check goes
        // through all(), so it also holds while the filter still hides a row.
        ds.CancelUpdates();
        QCOMPARE(all(), QStringLiteral("1,2,3"));
    }

    // Rows inserted before the current one, appended and deleted anywhere, many times over: the rows keep
    // the order a plain list of them has.
    void rowsKeepTheirOrderThroughInsertsAndDeletes()
    {
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Id"), ftInteger);
        ds.CreateDataSet();
        ds.SetLogChanges(false);
        // A plain vector goes through the same operations and serves as the reference for the
        // order.
        std::vector<int> expected;
        // The fixed seed gives the same 3000 steps on each run, so a failure can be repeated.
        std::mt19937 random(7);
        const auto join = [](const std::vector<int>& AIds) {
            QStringList ids;
            for (int id : AIds)
                ids << QString::number(id);
            return ids.join(QLatin1Char(','));
        };
        for (int step = 1; step <= 3000; ++step) {
            const auto count = static_cast<int>(expected.size());
            // Of the ten outcomes, 0 to 5 insert before the cursor, 6 and 7 append, and 8 and 9
            // delete. With no rows left the step is an insert whatever the draw, so the deletion
            // always has a row to take.
            const unsigned kind = random() % 10;
            // Mostly at the front (a load by Insert), the rest anywhere; deletions now and then.
            const int at = count == 0 ? 0 : (random() % 3 == 0 ? static_cast<int>(random() % count) : 0);
            if (kind < 6 || count == 0) {
                // Row numbers start at 1 and vector positions at 0, hence the + 1. An empty
                // dataset has no row to move to, so Insert() runs where it is.
                if (count > 0)
                    ds.SetRecNo(at + 1);
                ds.Insert();
                ds.Fields(0)->SetAsInteger(step);
                ds.Post();
                expected.insert(expected.begin() + (count > 0 ? at : 0), step);
            } else if (kind < 8) {
                ds.Append();
                ds.Fields(0)->SetAsInteger(step);
                ds.Post();
                expected.push_back(step);
            } else {
                // Half of the deletions are mirrored to the other end: with 10 rows and position 0
                // the row taken is 9, the last. As positions are mostly 0, both ends are worn down
                // as well as the middle.
                const int from = random() % 2 == 0 ? at : count - 1 - at;
                ds.SetRecNo(from + 1);
                ds.Delete();
                expected.erase(expected.begin() + from);
            }
            // Comparing all the rows is the costly part, so it is done every 250 steps, 12 times
            // in all.
            if (step % 250 == 0)
                QCOMPARE(Column(ds, QStringLiteral("Id")), join(expected));
        }
        ds.EmptyDataSet();
        QCOMPARE(ds.RecordCount(), 0);
    }

    void mergeForgetsDeletedRows()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1}, {2}, {3}});
        // This deletes row 1 and leaves the cursor on row 2, so the edit that follows marks row 2
        // as modified and row 3 stays untouched.
        ds.Delete();
        ds.Edit();
        ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x"));
        ds.Post();
        // A status filter shows rows by their state in the log, deleted ones included. An empty
        // set switches back to the normal view.
        ds.SetStatusFilter({usDeleted});
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("1"));
        ds.SetStatusFilter({usModified, usInserted});
        QCOMPARE(Column(ds, QStringLiteral("Id")), QStringLiteral("2"));
        ds.SetStatusFilter({});
        // Merging makes the present state the new base. The deleted row is gone for good, and
        // CancelUpdates() below finds nothing to undo: row 2 keeps "x" and row 3 has a null name,
        // hence "x,".
        ds.MergeChangeLog();
        QCOMPARE(ds.ChangeCount(), 0);
        ds.SetStatusFilter({usDeleted});
        QCOMPARE(ds.RecordCount(), 0);
        ds.SetStatusFilter({});
        ds.CancelUpdates();
        QCOMPARE(Column(ds, QStringLiteral("Name")), QStringLiteral("x,"));
    }

    void navigationPostsAndAFailedPostStaysPut()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1}, {2}});
        ds.Edit();
        ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("typed"));
        // Moving with an edit pending posts it first, which is why the state is browse again and
        // the typed name is in row 1.
        ds.Next();
        QCOMPARE(ds.State(), dsBrowse);
        QCOMPARE(ds.RowAt(0).AsString(QStringLiteral("Name")), QStringLiteral("typed"));
        // The handler is assigned after the first post has gone through, so just the second edit
        // is refused.
        ds.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("refused")); };
        ds.Edit();
        ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("again"));
        // First() has to post before it moves. The exception from BeforePost stops it there, so
        // the cursor stays on row 2 in edit state and the user's input is still pending.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.First());
        QCOMPARE(ds.RecNo(), 2);
        QCOMPARE(ds.State(), dsEdit);
        // Cancel() drops the pending values without posting, so the refusing handler does not run.
        // The name was null before the edit: it reads as an empty string, and OldValue() is an
        // invalid variant.
        ds.Cancel();
        QCOMPARE(ds.FieldByName(QStringLiteral("Name")).AsString(), QString());
        QCOMPARE(ds.FieldByName(QStringLiteral("Name")).OldValue(), QVariant());
    }

    void nestedRowsFollowTheMaster()
    {
        TOrderFixture f;
        f.Load();
        QCOMPARE(f.Items.RecordCount(), 2);
        QCOMPARE(Column(f.Items, QStringLiteral("Id")), QStringLiteral("11,12"));
        f.Items.Last();
        QCOMPARE(Column(f.Operations, QStringLiteral("Id")), QStringLiteral("121,122"));
        // Moving the outermost master changes both levels below it: Items goes to its first row
        // under order 2, which is 21, and Operations then presents the rows of 21.
        f.Orders.Next();
        QCOMPARE(Column(f.Items, QStringLiteral("Id")), QStringLiteral("21,22"));
        QCOMPARE(f.Items.RecNo(), 1);
        QCOMPARE(Column(f.Operations, QStringLiteral("Id")), QStringLiteral("211,212"));
        QCOMPARE(f.Orders.ChangeCount(), 0);
        QCOMPARE(f.Orders.State(), dsBrowse);
        int all = 0;
        // The visit covers the rows under all the masters and not just the current item: 2 orders
        // * 2 items * 2 operations = 8.
        f.Operations.ForEachRowAllMasters([&](const TRowView&) { ++all; }, false);
        QCOMPARE(all, 8);
    }

    void nestedEditPutsTheMasterChainIntoEdit()
    {
        TOrderFixture f;
        f.Load();
        f.Items.Last();
        // Nested rows are part of the master's data, so editing an operation puts its item and the
        // item's order into edit state as well.
        f.Operations.Edit();
        QCOMPARE(f.Items.State(), dsEdit);
        QCOMPARE(f.Orders.State(), dsEdit);
        f.Operations.FieldByName(QStringLiteral("Sequence")).SetAsInteger(15);
        // Posting the outermost master posts the pending nested edit first.
        f.Orders.Post();
        QCOMPARE(f.Operations.State(), dsBrowse);
        QCOMPARE(f.Operations.FieldByName(QStringLiteral("Sequence")).AsInteger(), 15);
        QCOMPARE(f.Orders.UpdateStatus(), usModified);
        QCOMPARE(f.Items.UpdateStatus(), usModified);
        QCOMPARE(f.Operations.UpdateStatus(), usModified);
        // A dataset's count includes the levels below it. Orders counts order 1, item 12 and
        // operation 121, which is 3; Items counts the item and the operation, which is 2.
        QCOMPARE(f.Orders.ChangeCount(), 3);
        QCOMPARE(f.Items.ChangeCount(), 2);
    }

    void masterCancelRestoresNestedRows()
    {
        TOrderFixture f;
        f.Load();
        f.Items.Last();
        f.Operations.Delete(); // puts Items and Orders into edit
        f.Operations.Append();
        f.Operations.FieldByName(QStringLiteral("Id")).SetAsInteger(999);
        f.Operations.Post();
        // Leaving item 12 posts it, yet the order is still in edit. Changes posted at the lower
        // levels stay part of the order's own pending edit.
        f.Items.First();
        f.Items.Delete();
        QCOMPARE(f.Items.RecordCount(), 1);
        QCOMPARE(f.Orders.State(), dsEdit);
        // Cancelling the order undoes everything below it since its edit began: deleted item 11
        // returns, deleted operation 121 returns, and the posted operation 999 goes, although
        // Post() had been called on it.
        f.Orders.Cancel();
        QCOMPARE(f.Orders.State(), dsBrowse);
        QCOMPARE(f.Orders.ChangeCount(), 0);
        QCOMPARE(Column(f.Items, QStringLiteral("Id")), QStringLiteral("11,12"));
        f.Items.Last();
        QCOMPARE(Column(f.Operations, QStringLiteral("Id")), QStringLiteral("121,122"));
    }

    void changesUnderTwoMastersAreAllSeen()
    {
        TOrderFixture f;
        f.Load();
        // Order 1: edit an operation of item 11; order 2: insert an operation in item 22, delete item 21.
        f.Operations.Edit();
        f.Operations.FieldByName(QStringLiteral("Sequence")).SetAsInteger(11);
        f.Orders.Post();
        f.Orders.Next();
        f.Items.Last();
        f.Operations.Append();
        f.Operations.FieldByName(QStringLiteral("Id")).SetAsInteger(223);
        f.Items.First(); // moving posts the nested insert
        // Item 21 is deleted while its operations are unmodified, so 211 and 212 do not appear
        // among the changed operations below.
        f.Items.Delete();
        f.Orders.Post();
        QStringList ops, items;
        f.Operations.ForEachRowAllMasters(
            [&](const TRowView& ARow) {
                if (ARow.UpdateStatus() != usUnmodified)
                    ops << QStringLiteral("%1:%2")
                               .arg(ARow.AsInteger(QStringLiteral("Id")))
                               .arg(int(ARow.UpdateStatus()));
            },
            true);
        f.Items.ForEachRowAllMasters(
            [&](const TRowView& ARow) {
                if (ARow.UpdateStatus() != usUnmodified)
                    items << QStringLiteral("%1:%2")
                                 .arg(ARow.AsInteger(QStringLiteral("Id")))
                                 .arg(int(ARow.UpdateStatus()));
            },
            true);
        QCOMPARE(ops.join(QLatin1Char(',')), QStringLiteral("111:1,223:2"));
        QCOMPARE(items.join(QLatin1Char(',')), QStringLiteral("11:1,21:3,22:1"));
        // Orders 1 and 2 count 2, items 11, 21 and 22 count 3, and operations 111 and 223 count 2.
        // Item 22 is there only because an operation was inserted under it.
        QCOMPARE(f.Orders.ChangeCount(), 2 + 3 + 2);
        // Undoing at the top reaches all the levels and all the masters. The cursor is still on
        // order 2, so the checks see its two items and the operations of item 22 again.
        f.Orders.CancelUpdates();
        QCOMPARE(f.Orders.ChangeCount(), 0);
        QCOMPARE(Column(f.Items, QStringLiteral("Id")), QStringLiteral("21,22"));
        f.Items.Last();
        QCOMPARE(Column(f.Operations, QStringLiteral("Id")), QStringLiteral("221,222"));
    }

    void nestedInsertNeedsAMasterRow()
    {
        TOrderFixture f;
        // There is no order yet, so the item would have no master row to live in.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.Items.Append());
        // A master being inserted holds nested rows; cancelling it drops them.
        f.Orders.Append();
        f.Items.Append();
        f.Items.FieldByName(QStringLiteral("Id")).SetAsInteger(1);
        f.Items.Post();
        // Posting the item does not post its master: the order is still being inserted, and
        // cancelling it takes the item along.
        QCOMPARE(f.Orders.State(), dsInsert);
        f.Orders.Cancel();
        QVERIFY(f.Orders.IsEmpty());
        QVERIFY(f.Items.IsEmpty());
        QCOMPARE(f.Orders.ChangeCount(), 0);
    }

    void calculatedFieldsReadTheMaster()
    {
        TOrderFixture f;
        int calls = 0;
        // The handler multiplies the order's quantity by the item's, reading both from the current
        // rows. It must be in place before Load(), and it counts its runs so that caching can be
        // checked.
        f.Items.OnCalcFields = [&](TDataSet& AItems) {
            ++calls;
            AItems.FieldByName(QStringLiteral("TotalQuantity"))
                .SetAsFloat(f.Orders.FieldByName(QStringLiteral("Quantity")).AsFloat()
                            * AItems.FieldByName(QStringLiteral("Quantity")).AsFloat());
        };
        f.Load();
        // Order 1 has quantity 10 and its items 1 and 2, giving 10 and 20. Reading the column
        // again must use the kept results, so the number of calls stays the same.
        QCOMPARE(Column(f.Items, QStringLiteral("TotalQuantity")), QStringLiteral("10,20"));
        const int afterFirst = calls;
        QCOMPARE(Column(f.Items, QStringLiteral("TotalQuantity")), QStringLiteral("10,20"));
        QCOMPARE(calls, afterFirst); // cached
        f.Orders.Edit();
        // A change in the master makes the nested results out of date even before it is posted: 3
        // * 1 and 3 * 2. Cancelling has to do the same, or the column would still read 3,6.
        f.Orders.FieldByName(QStringLiteral("Quantity")).SetAsFloat(3);
        QCOMPARE(Column(f.Items, QStringLiteral("TotalQuantity")), QStringLiteral("3,6"));
        f.Orders.Cancel();
        QCOMPARE(Column(f.Items, QStringLiteral("TotalQuantity")), QStringLiteral("10,20"));
        f.Orders.Next();
        QCOMPARE(Column(f.Items, QStringLiteral("TotalQuantity")), QStringLiteral("20,40"));
        f.Items.Edit();
        // The current item is the first one of order 2, whose quantity is 20, so the pending value
        // 5 gives 100 without a Post().
        f.Items.FieldByName(QStringLiteral("Quantity")).SetAsFloat(5);
        QCOMPARE(f.Items.FieldByName(QStringLiteral("TotalQuantity")).AsFloat(), 100.0);
    }

    void cursorsLeaveTheUserCursorAlone()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{3, "c"}, {1, "a"}, {2, "b"}});
        ds.SetRecNo(2);
        // The cursor has its own index and position over the same rows. The dataset keeps its
        // loaded order 3,1,2 and stays on its second row while the cursor walks through them by
        // Id.
        auto cursor = ds.CreateCursor();
        cursor->SetIndexFieldNames(QStringLiteral("Id"));
        QStringList seen;
        for (cursor->First(); !cursor->Eof(); cursor->Next())
            seen << cursor->Row().AsString(QStringLiteral("Name"));
        QCOMPARE(seen.join(QLatin1Char(',')), QStringLiteral("a,b,c"));
        // The cursor's Locate() finds "c" for "C" with no option given, unlike the dataset's own
        // Locate(), which needs loCaseInsensitive for that.
        QVERIFY(cursor->Locate(QStringLiteral("Name"), QStringLiteral("C")));
        QCOMPARE(cursor->Row().AsInteger(QStringLiteral("Id")), 3);
        QCOMPARE(ds.RecNo(), 2);
        ds.Delete();
        ds.MergeChangeLog(); // frees the row: the cursor refuses to go on until it starts again
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, cursor->Row());
        // First() starts the cursor afresh on the present rows, after which it can be used again;
        // two of the three rows are left.
        cursor->First();
        QCOMPARE(cursor->RecordCount(), 2);
    }

    void aCursorGoesOutOfDateOnlyWithItsOwnStore()
    {
        // Rows freed in another dataset leave the cursor usable.
        QObject owner;
        TDataSet& list = *MakeList(&owner, {{1, "a"}, {2, "b"}});
        TDataSet& other = *MakeList(&owner, {{7, "x"}, {8, "y"}});
        auto cursor = list.CreateCursor();
        // A new cursor stands on the first row, so a single Next() brings it to "b".
        cursor->Next();
        other.Delete();
        other.MergeChangeLog();
        other.Close();
        QCOMPARE(cursor->Row().AsString(QStringLiteral("Name")), QStringLiteral("b"));

        // A nested dataset's rows live in its master's rows: freeing a master row reaches the nested cursor,
        // and a fresh start sees the rows of the new current master row.
        TOrderFixture f;
        f.Load();
        auto operations = f.Operations.CreateCursor();
        QCOMPARE(operations->RecordCount(), 2);
        // The operations cursor is on rows inside order 1, which Merge then frees. After First()
        // it follows the new current chain: order 2, item 21, operation 211.
        f.Orders.Delete();
        f.Orders.MergeChangeLog();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, operations->Row());
        operations->First();
        QCOMPARE(operations->Row().AsInteger(QStringLiteral("Id")), 211);
    }

    void disabledControlsSendOneReset()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1}, {2}});
        QSignalSpy resets(&ds, &TDataSet::DataSetChanged);
        QSignalSpy rows(&ds, &TDataSet::RowInserted);
        QSignalSpy fields(&ds, &TDataSet::FieldChanged);
        int changes = 0;
        ds.FieldByName(QStringLiteral("Id")).OnChange = [&](TField&) { ++changes; };
        // The calls are counted, so two disables need two enables. After the first
        // EnableControls() the controls are still disabled and no signal has gone out.
        ds.DisableControls();
        ds.DisableControls();
        for (int i = 0; i < 5; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(10 + i);
            ds.Post();
        }
        ds.EnableControls();
        QVERIFY(ds.ControlsDisabled());
        QCOMPARE(resets.count(), 0);
        ds.EnableControls();
        // The five appended rows are reported as one DataSetChanged when the last enable comes;
        // the RowInserted and FieldChanged signals held back meanwhile are not sent later.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(rows.count(), 0);
        QCOMPARE(fields.count(), 0);
        QCOMPARE(changes, 5); // field events still run
        ds.EnableControls();  // unbalanced enable is ignored
        QVERIFY(!ds.ControlsDisabled());
    }

    // A validation that raises refuses the value: the field keeps the one it had, no change event runs and
    // the row is not marked modified by the refused write.
    void aRefusedValueLeavesTheFieldAsItWas()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1}, {2}});
        TField& id = ds.FieldByName(QStringLiteral("Id"));
        QSignalSpy fields(&ds, &TDataSet::FieldChanged);
        int changes = 0;
        QList<QVariant> seen;
        id.OnChange = [&](TField&) { ++changes; };
        // The handler runs before the value is stored and refuses it by raising. It records the
        // value first, so refused ones are in the list too.
        id.OnValidate = [&](const TField&, const QVariant& ANewValue) {
            seen.append(ANewValue);
            if (ANewValue.toInt() > 100)
                throw EDatabaseError(QStringLiteral("too large"));
        };
        ds.First();
        ds.Edit();
        // The text "101" is converted to a number before it is validated, so the handler gets the
        // integer 101, and the field still holds 1 afterwards.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, id.SetText(QStringLiteral("101")));
        QCOMPARE(id.AsInteger(), 1);
        QCOMPARE(changes, 0);
        QCOMPARE(fields.count(), 0);
        id.SetAsInteger(7);
        QCOMPARE(id.AsInteger(), 7);
        QCOMPARE(changes, 1);
        // The validation sees the value in the field's own type.
        QCOMPARE(seen, (QList<QVariant>{QVariant(101), QVariant(7)}));
        ds.Post();
        QCOMPARE(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 7);
    }

    void aFilterThatRaisesLeavesTheDataSetUsable()
    {
        QObject owner;
        TDataSet& ds = *MakeList(&owner, {{1}, {2}});
        ds.SetFilter([](const TRowView& ARow) {
            if (ARow.AsInteger(QStringLiteral("Id")) == 2)
                throw EDatabaseError(QStringLiteral("bad row"));
            return true;
        });
        // The exception does not turn filtering off again: RecordCount() runs the same filter and
        // raises once more. Replacing the filter is enough to recover, and both rows pass because
        // their Inactive is null.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.SetFiltered(true));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.RecordCount());
        ds.SetFilter(TDataSet::ActiveRowsFilter());
        QCOMPARE(ds.RecordCount(), 2);
    }

    void nestedDataSetOutlivesItsMaster()
    {
        // The master is on the heap so that it can be destroyed ahead of the detail, here while
        // both have an insert pending.
        auto master = std::make_unique<TDataSet>();
        TDataSet detail;
        master->AddFieldDef(QStringLiteral("Lines"), ftDataSet);
        master->CreateDataSet();
        detail.AddFieldDef(QStringLiteral("Code"), ftInteger);
        detail.SetDataSetField(&master->FieldByName(QStringLiteral("Lines")));
        detail.CreateDataSet();
        master->Append();
        detail.Append();
        detail.Fields(0)->SetAsInteger(1);
        master.reset();
        // Losing the master closes the detail and clears its link. Asking a closed dataset for its
        // RecordCount() gives 0 and does not raise, unlike First().
        QVERIFY(!detail.Active());
        QCOMPARE(detail.RecordCount(), 0);
        QVERIFY(!detail.Master());
    }

    void blobStreams()
    {
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Data"), ftBlob);
        ds.CreateDataSet();
        ds.Append();
        // The length is given because the data starts with a zero byte, which would otherwise end
        // the string at once and leave an empty array.
        QByteArray bytes("\x00\x01\x02png", 6);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        ds.Fields(0)->LoadFromStream(in);
        ds.Post();
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        ds.Fields(0)->SaveToStream(target);
        QCOMPARE(out, bytes);
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << "0.00" << 3.14159 << "3,14";
        QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
        // With a single section a negative number uses the same format and gets a minus sign in
        // front: -1234.5 becomes "-1.234,50".
        QTest::newRow("one section negative") << ",0.00" << -1234.5 << "-1.234,50";
        // A third section replaces the output for zero altogether, here with plain text.
        QTest::newRow("zero section") << "0.00;-0.00;zero" << 0.0 << "zero";
        QTest::newRow("quoted text") << "0 'h'" << 7.0 << "7 h";
        // Rounding 9.999 to two decimals carries through to the whole part and adds a digit, so
        // the result is longer than the input's one whole digit suggests.
        QTest::newRow("rounding carries") << "0.00" << 9.999 << "10,00";
    }
    void formatFloat()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ZoFormat::FormatFloat(format, value), text);
    }
};

// Supplies main(), which creates the application object and runs the slots. The moc output is
// included after it because the class with Q_OBJECT is declared in a .cpp file and not in a
// header.
QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"

/*
 * Checks copying between a record object and a dataset row in both directions, and the helpers
 * that walk, clone and merge datasets with nested rows. The framework classes and the fixture
 * record are registered once, before the tests run. Most tests shape a fresh dataset, fill a
 * TFixtureDto and push it through AppendFromObject or CopyObjectToDataSet. They then compare the
 * fields, or read the row back with FillObjectFromDataSet or DataSetToObject. Datasets and records
 * are local to a test; what outlives one is the registration and the direct-access switch, which
 * its one user puts back.
 */
#include "json_fixture.h"

#include "Zo.Framework.Registration.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.Model.h"
#include "Zo.RttiUtils.h"

#include <QScopeGuard>
#include <QTest>

namespace {

// A dataset shaped after the fixture record: one field per kind, the enumeration as text, and a
// read-only property (FullName) shown in a text field.
void DefineFixtureFields(TDataSet& ADataSet)
{
    // The order of the definitions matters: copyStoresEmptyValuesAsNull reads Color by position,
    // as index 6 after Id, Slug, Inactive, Count, Amount and Active.
    ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    ADataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    ADataSet.AddFieldDef(QStringLiteral("Count"), ftInteger);
    ADataSet.AddFieldDef(QStringLiteral("Amount"), ftFloat);
    ADataSet.AddFieldDef(QStringLiteral("Active"), ftBoolean);
    ADataSet.AddFieldDef(QStringLiteral("Color"), ftString, 20);
    ADataSet.AddFieldDef(QStringLiteral("Text"), ftString, 100);
    ADataSet.AddFieldDef(QStringLiteral("StartedAt"), ftDateTime);
    ADataSet.AddFieldDef(QStringLiteral("Day"), ftDate);
    ADataSet.AddFieldDef(QStringLiteral("Picture"), ftBlob);
    ADataSet.AddFieldDef(QStringLiteral("FullName"), ftString, 100);
    // The nested field comes last, so a row list that leaves it out shifts no other index.
    ADataSet.AddFieldDef(QStringLiteral("Children"), ftDataSet);
    ADataSet.CreateDataSet();
}

} // namespace

// Qt Test runs the private slots as test functions. A slot named X_data fills a table, and X then
// runs once per row of it, with QFETCH reading the columns by name.
class TestDataSetHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterFrameworkClasses();
        TModel::RegisterDto<TFixtureDto>();
    }

    void variantFieldType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        // An invalid QVariant carries no type of its own and falls to text.
        QTest::newRow("null") << QVariant() << int(ftString);
        QTest::newRow("text") << QVariant(QStringLiteral("7")) << int(ftString);
        QTest::newRow("32-bit integer") << QVariant(7) << int(ftInteger);
        QTest::newRow("64-bit integer") << QVariant(Q_INT64_C(7)) << int(ftInteger);
        // QVariant keeps unsigned int apart from int, and this mapping treats it as text, although
        // 7 would fit an integer field.
        QTest::newRow("unsigned 32-bit") << QVariant(7u) << int(ftString);
        QTest::newRow("float") << QVariant(1.5) << int(ftFloat);
        QTest::newRow("date-time") << QVariant::fromValue(TDateTime(45000.0)) << int(ftDateTime);
        // A plain date maps to ftDateTime, not to ftDate, although the dataset knows both kinds.
        QTest::newRow("date") << QVariant::fromValue(TDate(45000.0)) << int(ftDateTime);
        QTest::newRow("boolean") << QVariant(false) << int(ftBoolean);
    }
    void variantFieldType()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QCOMPARE(int(VariantFieldType(value)), type);
    }

    // Which record values are stored as null when a record is copied into a row; the members read directly
    // and through the public property calls give the same row.
    void copyStoresEmptyValuesAsNull_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("null");
        QTest::newRow("integer 0") << "Count" << QVariant(0) << true;
        QTest::newRow("integer 3") << "Count" << QVariant(3) << false;
        // Text made of blanks counts as empty, whereas " x " in the next row is stored.
        QTest::newRow("blank text") << "Text" << QVariant(QStringLiteral("  ")) << true;
        QTest::newRow("text") << "Text" << QVariant(QStringLiteral(" x ")) << false;
        QTest::newRow("float 0") << "Amount" << QVariant(0.0) << true;
        // Negative zero compares equal to zero, so it is empty too.
        QTest::newRow("float -0") << "Amount" << QVariant(-0.0) << true;
        QTest::newRow("float 0.5") << "Amount" << QVariant(0.5) << false;
        // False is stored as null, so a row cannot tell a False from a value that was not given.
        QTest::newRow("False") << "Active" << QVariant(false) << true;
        QTest::newRow("True") << "Active" << QVariant(true) << false;
        QTest::newRow("enumeration") << "Color" << QVariant::fromValue(FixtureEnums::TColorEnum::Blue) << false;
        QTest::newRow("date-time 0") << "StartedAt" << QVariant::fromValue(TDateTime(0.0)) << true;
        // Not just zero is empty for a date-time: 1.0 and 2.0 are null as well, and 3.0 is the
        // first tested value that is stored.
        QTest::newRow("date-time 1.0") << "StartedAt" << QVariant::fromValue(TDateTime(1.0)) << true;
        QTest::newRow("date-time 2.0") << "StartedAt" << QVariant::fromValue(TDateTime(2.0)) << true;
        QTest::newRow("date-time 3.0") << "StartedAt" << QVariant::fromValue(TDateTime(3.0)) << false;
        QTest::newRow("empty stream") << "Picture" << QVariant(QByteArray()) << true;
        QTest::newRow("stream") << "Picture" << QVariant(QByteArray("x")) << false;
    }
    void copyStoresEmptyValuesAsNull()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, null);
        // The switch is static and outlives the test. A failing QCOMPARE returns from the function
        // at once, so the guard, not a last statement, puts the earlier setting back.
        const bool before = TJsonMemberAccess::Direct();
        const auto restore = qScopeGuard([&] { TJsonMemberAccess::SetDirect(before); });
        QList<QVariantList> rows;
        // The first pass reads the members directly and the second goes through the property
        // calls, which gives rows 0 and 1 for the comparison after the loop.
        for (const bool direct : {true, false}) {
            TJsonMemberAccess::SetDirect(direct);
            TFixtureDto fixture;
            FillFixture(fixture);
            // Must follow FillFixture, which would otherwise overwrite the value under test with
            // the fixture's own.
            TRttiUtils::SetPropertyValue(&fixture, field, value);
            TDataSet ds;
            DefineFixtureFields(ds);
            AppendFromObject(ds, fixture);
            QCOMPARE(ds.FieldByName(field).IsNull(), null);
            QVariantList row;
            for (int i = 0; i < ds.FieldCount(); ++i)
                if (ds.Fields(i)->DataType() != ftDataSet)
                    row << ds.Fields(i)->Value();
            rows << row;
        }
        // Compares the full rows, so a difference between the two ways of reading shows up in
        // fields other than the tested one too.
        QCOMPARE(rows.at(0), rows.at(1));
        // The enumeration is stored by its name, not its number.
        if (field == QStringLiteral("Color"))
            QCOMPARE(rows.at(0).at(6).toString(), QStringLiteral("Blue"));
    }

    void copyThereAndBack()
    {
        TFixtureDto fixture;
        FillFixture(fixture);
        TDataSet ds;
        DefineFixtureFields(ds);
        // Set before the copy, which has to pass over the field without raising an error.
        ds.FieldByName(QStringLiteral("Slug")).SetReadOnly(true);
        // The ignored name is written in lower case while the field is "Count", so the match must
        // not depend on case.
        AppendFromObject(ds, fixture, {QStringLiteral("count")});
        QVERIFY(ds.FieldByName(QStringLiteral("Slug")).IsNull());  // read-only field skipped
        QVERIFY(ds.FieldByName(QStringLiteral("Count")).IsNull()); // ignored name
        QCOMPARE(ds.FieldByName(QStringLiteral("Color")).AsString(), QStringLiteral("Green"));
        QCOMPARE(ds.FieldByName(QStringLiteral("FullName")).AsString(), fixture.FullName()); // read-only property read
        QCOMPARE(ds.FieldByName(QStringLiteral("Day")).AsDateTime().Value(), fixture.FDay.Value());
        QCOMPARE(ds.FieldByName(QStringLiteral("Picture")).AsBytes(), fixture.FPicture);

        TFixtureDto back;
        // The target starts with values that differ from the expected ones (99 against 0, Blue
        // against Green, "old" against the fixture's text), so a field that the fill forgot would
        // be noticed.
        back.FCount = 99;
        back.FColor = FixtureEnums::TColorEnum::Blue;
        back.FText = QStringLiteral("old");
        FillObjectFromDataSet(ds, back);
        QCOMPARE(back.FCount, 0); // null integer field
        QCOMPARE(back.FText, fixture.FText);
        QCOMPARE(back.FColor, FixtureEnums::TColorEnum::Green);
        QCOMPARE(back.FStartedAt, fixture.FStartedAt);
        QCOMPARE(back.FPicture, fixture.FPicture);
        QCOMPARE(back.Slug(), QString());                            // null text field
        QCOMPARE(back.FullName(), back.FText + QStringLiteral("!")); // read-only: not written
        // Second round on the same row: back still holds Green and the picture from the first
        // fill, so the nulls must overwrite them rather than be skipped.
        ds.Edit();
        ds.FieldByName(QStringLiteral("Color")).Clear();
        ds.FieldByName(QStringLiteral("Picture")).Clear();
        ds.Post();
        FillObjectFromDataSet(ds, back);
        QCOMPARE(back.FColor, FixtureEnums::TColorEnum::Red); // null: the first value
        QCOMPARE(back.FPicture, QByteArray());
    }

    void booleanFromANumericField_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("result");
        QTest::newRow("1") << QVariant(1) << true;
        // The test for True is "equals 1", not "differs from 0": a stored 2 gives False.
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void booleanFromANumericField()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, result);
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Active"), ftInteger);
        ds.CreateDataSet();
        ds.Append();
        ds.Fields(0)->SetValue(stored);
        ds.Post();
        TFixtureDto fixture;
        // Starts with the opposite of the expected result, so a fill that leaves the member alone
        // fails, also for the null row.
        fixture.FActive = !result;
        FillObjectFromDataSet(ds, fixture);
        QCOMPARE(fixture.FActive, result);
    }

    void badValuesAreReported()
    {
        TFixtureDto fixture;
        FillFixture(fixture);
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Id"), ftInteger);
        // Declared as an integer on purpose: the text of the fixture cannot be converted, which
        // makes the copy fail at the second field.
        ds.AddFieldDef(QStringLiteral("Text"), ftInteger);
        ds.CreateDataSet();
        ds.Append();
        // The try block is used instead of the throws macro because the message matters: it must
        // name both the class and the field.
        try {
            CopyObjectToDataSet(ds, fixture);
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Error on copying property of TFixtureDto, field Text: ")),
                     qPrintable(e.Message()));
        }
        QCOMPARE(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 7); // copied before the failing field

        // A date-time beyond the dates a field holds, read straight from its member.
        TDataSet dates;
        dates.AddFieldDef(QStringLiteral("StartedAt"), ftDateTime);
        dates.CreateDataSet();
        dates.Append();
        // Assigning the number to the member succeeds; the error arises in the copy, when the
        // value is turned into a date for the field.
        fixture.FStartedAt = TDateTime(3000000.0);
        try {
            CopyObjectToDataSet(dates, fixture);
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral(
                         "Error on copying property of TFixtureDto, field StartedAt: Invalid argument to date encode")),
                     qPrintable(e.Message()));
        }
        dates.Cancel();
        // Replaces the out-of-range StartedAt before the record is used again below.
        FillFixture(fixture);

        // The row appended at the start was not posted; this drops it together with the Id already
        // copied into it.
        ds.Cancel();
        TDataSet names;
        names.AddFieldDef(QStringLiteral("Color"), ftString, 20);
        names.CreateDataSet();
        names.Append();
        // Valid as text for the field, but no name of the enumeration, so reading it back into the
        // record must raise an error.
        names.Fields(0)->SetAsString(QStringLiteral("Purple"));
        names.Post();
        QVERIFY_THROWS_EXCEPTION(Exception, FillObjectFromDataSet(names, fixture));
    }

    void appendFromListKeepsTheListOrder()
    {
        TFixtureDto fixture;
        // The names are in neither ascending nor descending order, so sorting of either kind would
        // change the result.
        for (const char* name : {"c", "a", "b"})
            fixture.Children()->Add()->FName = QString::fromLatin1(name);
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Name"), ftString, 10);
        ds.CreateDataSet();
        int calls = 0;
        AppendFromList(ds, *fixture.Children(), {}, [&](TDataSet&) { ++calls; });
        QStringList names;
        ForEachRecord(ds, [&](TDataSet& A) { names << A.Fields(0)->AsString(); });
        QCOMPARE(names.join(QLatin1Char(',')), QStringLiteral("c,a,b"));
        QCOMPARE(calls, 3);
        // Three appended rows count as three changes; the callback adds none.
        QCOMPARE(ds.ChangeCount(), 3);
    }

    void forEachRecordReturnsToTheRow()
    {
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("Id"), ftInteger);
        ds.CreateDataSet();
        for (int i = 1; i <= 4; ++i) {
            ds.Append();
            ds.Fields(0)->SetAsInteger(i);
            ds.Post();
        }
        // The walk starts at the first row wherever the dataset stands: from row 2 it visits 1, 2
        // and 3, and stops at 3 with the exception. That makes three visits, after which the
        // dataset must be back on row 2 with its controls enabled.
        ds.SetRecNo(2);
        int visited = 0;
        QVERIFY_THROWS_EXCEPTION(Exception, ForEachRecord(ds, [&](TDataSet& A) {
                                     ++visited;
                                     if (A.Fields(0)->AsInteger() == 3)
                                         throw Exception(QStringLiteral("stop"));
                                 }));
        QCOMPARE(visited, 3);
        QCOMPARE(ds.RecNo(), 2);
        QVERIFY(!ds.ControlsDisabled());
        // A row that the procedure removed cannot be returned to: the dataset stays where it is.
        ds.SetRecNo(4);
        ForEachRecord(ds, [](TDataSet& A) {
            if (A.Fields(0)->AsInteger() == 4)
                A.Delete();
        });
        QCOMPARE(ds.RecordCount(), 3);
        QVERIFY(!ds.ControlsDisabled());
    }

    void dataSetToObject()
    {
        TDataSet ds;
        DefineFixtureFields(ds);
        // An open dataset without rows gives a null result instead of an object with default
        // values.
        QVERIFY(!DataSetToObject(ds, &TFixtureDto::staticMetaObject));
        QVERIFY(!DataSetToObject<TFixtureDto>(ds));
        // This dataset was not even created, and the result is again null, not an error.
        TDataSet closed;
        QVERIFY(!DataSetToObject<TFixtureDto>(closed));
        TFixtureDto fixture;
        FillFixture(fixture);
        AppendFromObject(ds, fixture);
        // The class is chosen at run time through the meta-object and the result is typed as a
        // base, so the class name is checked before the static_cast relies on it.
        auto object = DataSetToObject(ds, &TFixtureDto::staticMetaObject);
        QVERIFY(object);
        QCOMPARE(object->ClassName(), QStringLiteral("TFixtureDto"));
        QCOMPARE(static_cast<TFixtureDto*>(object.get())->FText, fixture.FText);
        QCOMPARE(DataSetToObject<TFixtureDto>(ds)->Id(), 7);
    }

    void copyRecordWithNestedRows()
    {
        auto make = [](TDataSet& AMaster, TDataSet& ADetail) {
            AMaster.AddFieldDef(QStringLiteral("Id"), ftInteger);
            AMaster.AddFieldDef(QStringLiteral("Lines"), ftDataSet);
            AMaster.CreateDataSet();
            ADetail.AddFieldDef(QStringLiteral("Code"), ftInteger);
            // The detail is tied to the field of the master before it is created, and the master
            // is created first so that the field can be looked up.
            ADetail.SetDataSetField(&AMaster.FieldByName(QStringLiteral("Lines")));
            ADetail.CreateDataSet();
        };
        TDataSet source, sourceLines, target, targetLines;
        make(source, sourceLines);
        make(target, targetLines);
        source.Append();
        source.Fields(0)->SetAsInteger(5);
        // The lines are not posted by hand: the second Append and the master's Post must store
        // them, or fewer than two would reach the target. The codes run 3, 1 so that a sorted copy
        // would show.
        for (int code : {3, 1}) {
            sourceLines.Append();
            sourceLines.Fields(0)->SetAsInteger(code);
        }
        source.Post();
        CopyRecordFrom(target, source, false);
        QCOMPARE(target.RecordCount(), 1);
        QCOMPARE(target.Fields(0)->AsInteger(), 5);
        QCOMPARE(targetLines.RecordCount(), 2);
        QCOMPARE(targetLines.RowAt(0).AsInteger(QStringLiteral("Code")), 3);
        QCOMPARE(target.State(), dsBrowse);
        TDataSet empty, emptyLines;
        make(empty, emptyLines);
        // A source without rows must leave the target browsing, not in a half-started insert.
        CopyRecordFrom(target, empty, true); // nothing to copy
        QCOMPARE(target.State(), dsBrowse);
    }

    void deepControlsAndMerge()
    {
        TDataSet master, detail;
        master.AddFieldDef(QStringLiteral("Lines"), ftDataSet);
        master.CreateDataSet();
        detail.AddFieldDef(QStringLiteral("Code"), ftInteger);
        detail.SetDataSetField(&master.FieldByName(QStringLiteral("Lines")));
        detail.CreateDataSet();
        master.Append();
        detail.Append();
        detail.Fields(0)->SetAsInteger(1);
        master.Post();
        DisableControlsDeep(master);
        QVERIFY(master.ControlsDisabled() && detail.ControlsDisabled());
        EnableControlsDeep(master);
        QVERIFY(!master.ControlsDisabled() && !detail.ControlsDisabled());
        // The master's count includes nested changes: one for its own row and one for the line
        // below it.
        QCOMPARE(master.ChangeCount(), 2);
        // Merging accepts the changes, so the count drops to 0 while the rows stay.
        MergeChangeLogDeep(master);
        QCOMPARE(master.ChangeCount(), 0);
        QCOMPARE(detail.RecordCount(), 1);
    }
};

// Supplies main() with an application object. The .moc include after it is needed because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDataSetHelpers)
#include "tst_dataset_helpers.moc"

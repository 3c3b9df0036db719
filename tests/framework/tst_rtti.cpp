/*
 * Checks the TRttiUtils helpers that reach properties, enumerations, object lists and interfaces
 * by name, using DTO objects from the JSON fixture. The framework classes are registered once in
 * initTestCase, before any test runs. Each test then builds its own fixtures on the stack, so no
 * test depends on what another one left behind. Conversions on writing are judged by the JSON text
 * the object saves afterwards, the other calls by the values, pointers or exceptions they give.
 */
#include "json_fixture.h"

#include "Zo.Framework.Registration.h"
#include "Zo.Model.Change.Dto.h"
#include "Zo.RttiUtils.h"

#include <QTest>
#include <QTimeZone>

// Declared here to be asked for in vain: interfacesOfAnObject() expects TFixtureDto not to support
// it and its GUID to differ from that of IJsonObject.
class IFixtureListener
{
public:
    virtual ~IFixtureListener() = default;
    virtual void Changed() = 0;
};

class TestRtti : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFrameworkClasses(); }

    void propertiesByNameWithoutCase()
    {
        TFixtureDto fixture;
        FillFixture(fixture);
        // Blanks around the name and its case don't matter: " count " finds Count.
        QVERIFY(TRttiUtils::PropertyExists(&fixture, QStringLiteral(" count ")));
        QVERIFY(!TRttiUtils::PropertyExists(&fixture, QStringLiteral("Nope")));
        QVariant value;
        QVERIFY(TRttiUtils::TryGetPropertyValue(&fixture, QStringLiteral("TEXT"), value));
        QCOMPARE(value.toString(), fixture.FText);
        // The variant still holds the text of the successful call above, so the isValid() check
        // proves that a failed lookup clears it.
        QVERIFY(!TRttiUtils::TryGetPropertyValue(&fixture, QStringLiteral("Nope"), value));
        QVERIFY(!value.isValid());
        QVERIFY(!TRttiUtils::TryGetPropertyValue(nullptr, QStringLiteral("Text"), value));
        QCOMPARE(TRttiUtils::GetPropertyValue(&fixture, QStringLiteral("FullName")).toString(), fixture.FText + "!");
    }

    void setPropertyValueConverts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("json");
        QTest::newRow("int from text") << "Count" << QVariant(QStringLiteral("42")) << R"("Count":42)";
        QTest::newRow("enum from name") << "Color" << QVariant(QStringLiteral("blue")) << R"("Color":"Blue")";
        QTest::newRow("enum from ordinal") << "Color" << QVariant(1) << R"("Color":"Green")";
        // The double counts days, with the time of day as its fraction: day 45000 is 2023-03-15
        // and .5 is half a day, so noon.
        QTest::newRow("date-time from double")
            << "StartedAt" << QVariant(45000.5) << R"("StartedAt":"2023-03-15T12:00:00.000Z")";
        QTest::newRow("date-time from QDateTime")
            << "StartedAt" << QVariant(QDateTime(QDate(2023, 3, 15), QTime(12, 0), QTimeZone::utc()))
            << R"("StartedAt":"2023-03-15T12:00:00.000Z")";
        QTest::newRow("null gives the empty value") << "Count" << QVariant() << R"("Count":0)";
    }
    void setPropertyValueConverts()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, json);
        TFixtureDto fixture;
        // Differs from every expected Count, so the null row's "Count":0 can only come from a
        // write and not from a value left alone.
        fixture.FCount = 5;
        TRttiUtils::SetPropertyValue(&fixture, name, value);
        QVERIFY2(fixture.SaveToString().contains(json), qPrintable(fixture.SaveToString()));
    }

    void setPropertyValueRefusesWhatDoesNotConvert()
    {
        TFixtureDto fixture;
        // Unlike an unknown property or a null object, which are passed over silently below, a
        // text or ordinal outside the enumeration has to throw.
        QVERIFY_THROWS_EXCEPTION(
            Exception, TRttiUtils::SetPropertyValue(&fixture, QStringLiteral("Color"), QStringLiteral("Purple")));
        QVERIFY_THROWS_EXCEPTION(Exception, TRttiUtils::SetPropertyValue(&fixture, QStringLiteral("Color"), 17));
        TRttiUtils::SetPropertyValue(&fixture, QStringLiteral("NoSuchProperty"), 1); // nothing happens
        TRttiUtils::SetPropertyValue(nullptr, QStringLiteral("Count"), 1);
    }

    void copyPropertiesSkipsIgnoredReadOnlyAndObjects()
    {
        TFixtureDto source;
        FillFixture(source);
        TOtherDto target;
        target.SetSlug(QStringLiteral("keep"));
        target.FFullName = QStringLiteral("mine");
        // The ignore list matches names as the lookups do, without case and surrounding blanks: "
        // slug " protects Slug.
        TRttiUtils::CopyProperties(&source, &target, {QStringLiteral(" slug ")});
        QCOMPARE(target.Slug(), QStringLiteral("keep"));
        QCOMPARE(target.Id(), 7);
        QCOMPARE(target.FCount, 3);
        QCOMPARE(target.FText, source.FText);
        QCOMPARE(target.FPicture, source.FPicture);    // streams by content
        QCOMPARE(target.FFullName, source.FullName()); // readable in the source is enough

        TFixtureDto back;
        // A child added before the copy: if the list were copied or emptied, the count below would
        // no longer be 1.
        back.Children()->Add()->FName = QStringLiteral("own");
        back.CopyPropsFrom(target);
        QCOMPARE(back.FCount, 3);
        QCOMPARE(back.Children()->Count(), 1);       // lists are never copied
        QCOMPARE(back.FullName(), back.FText + "!"); // read-only target member untouched
    }

    void objectListsAreFoundByTheirExactItemClass()
    {
        TFixtureDto fixture;
        QCOMPARE(TRttiUtils::GetObjectListPropertyFromObject(&fixture, QStringLiteral("TChildItemDto")),
                 fixture.ChildItems());
        QCOMPARE(TRttiUtils::GetObjectListPropertyFromObject(&fixture, QStringLiteral("tchilddto")),
                 fixture.Children());
        // The whole class name has to match, apart from its case; another class name or a mere
        // part such as "Child" finds no list.
        QVERIFY(!TRttiUtils::GetObjectListPropertyFromObject(&fixture, QStringLiteral("TItemDto")));
        QVERIFY(!TRttiUtils::GetObjectListPropertyFromObject(&fixture, QStringLiteral("Child")));
    }

    void enumerationsByName()
    {
        using FixtureEnums::TColorEnum;
        QCOMPARE(TRttiUtils::EnumToString(TColorEnum::Blue), QStringLiteral("Blue"));
        // Empty text gives Red without an exception, while unknown text such as "Purple" throws.
        QCOMPARE(TRttiUtils::StringToEnum<TColorEnum>(QString()), TColorEnum::Red);
        QCOMPARE(TRttiUtils::StringToEnum<TColorEnum>(QStringLiteral("green")), TColorEnum::Green);
        QCOMPARE(TRttiUtils::StringToEnum<TChangeEnum>(QStringLiteral(" deleted ")), TChangeEnum::Deleted);
        QVERIFY_THROWS_EXCEPTION(Exception, TRttiUtils::StringToEnum<TColorEnum>(QStringLiteral("Purple")));
    }

    void interfacesOfAnObject()
    {
        TFixtureDto fixture;
        try {
            TRttiUtils::GetInterface<IFixtureListener>(static_cast<TJsonObject*>(nullptr));
            // QFAIL is reached when the call returned normally; without it, a missing exception
            // would let the test pass.
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("To get an interface from instance, must be informed a valid object."));
        }
        try {
            TRttiUtils::GetInterface<IFixtureListener>(static_cast<TJsonObject*>(&fixture));
            QFAIL("no exception");
        } catch (const Exception& e) {
            // Only the start is compared; how the message names the interface is left open.
            QVERIFY(e.Message().startsWith(
                QStringLiteral("Unable to get the interface from instance: class TFixtureDto does not support the ")));
        }
        QVERIFY(TRttiUtils::GetGuid<IFixtureListener>() != TRttiUtils::GetGuid<IJsonObject>());
    }
};

QTEST_GUILESS_MAIN(TestRtti)
#include "tst_rtti.moc"

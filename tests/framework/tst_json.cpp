/*
 * Loads and saves records as JSON and compares the result with the reference text from
 * FixtureJson(), whose values FillFixture() puts into a record. Accepting tests load a text and
 * save it again; refusing tests load or save something that must raise and check the type or
 * message of the exception. The record classes are registered once in initTestCase, and the
 * registry tests near the end look them up there by name. Slots ending in _data build the rows
 * that Qt Test feeds one by one to the slot of the same name without the suffix.
 */
#include "json_fixture.h"

#include "Zo.Framework.Registration.h"
#include "Zo.Hash.Random.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Json.Helpers.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.Change.Dto.h"
#include "Zo.Model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Input for aClassWithoutItsMetaObjectIsRefused, which expects registering this class to raise.
class TForgotMacroDto : public TDto
{
    // Q_GADGET gives the class a staticMetaObject of its own but no metaObject() override, so an
    // instance asked for its metaObject() answers with what the base class declares.
    Q_GADGET
    Q_PROPERTY(int X MEMBER FX)
    int FX = 0;
};

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test function, so the registry is filled
    // whichever test is run alone from the command line.
    void initTestCase()
    {
        RegisterFrameworkClasses();
        TModel::RegisterDto<TFixtureDto>();
        TModel::RegisterDto<TChildDto>();
        TModel::RegisterDto<TChildItemDto>();
    }

    // The comparison is exact, so a change in key order, spacing or number format fails here
    // first.
    void savesEveryKindInDeclaredOrderAsPlainAscii()
    {
        TFixtureDto fixture;
        FillFixture(fixture);
        const QString json = fixture.SaveToString();
        QCOMPARE(json, QString::fromLatin1(FixtureJson()));
        // The fixture's text holds ç, which is U+00E7 or 231, so it passes this range only when
        // written as an escape.
        for (const QChar ch : json)
            QVERIFY(ch.unicode() >= 32 && ch.unicode() <= 127);
    }

    // Starts from an empty record. A few members are checked by hand, one kind at a time, and
    // saving again at the end catches the others.
    void roundTripGivesTheSameText()
    {
        TFixtureDto loaded;
        loaded.LoadFromString(QString::fromLatin1(FixtureJson()));
        // The bytes c3 a7 and c3 a3 are ç and ã, \x01 is a control character, and f0 9f 98 80 is
        // U+1F600, which takes two UTF-16 units. The space after \x01 also ends that hex escape.
        QCOMPARE(loaded.FText, QString::fromUtf8("A\xc3\xa7\xc3\xa3o\x01 \xf0\x9f\x98\x80"));
        QCOMPARE(loaded.FColor, FixtureEnums::TColorEnum::Green);
        QCOMPARE(loaded.FPassword.Value(), QStringLiteral("s3cr3t"));
        // The length is given because the first byte is zero: built from the bare literal, the
        // array would stop there and be empty.
        QCOMPARE(loaded.FPicture, QByteArray("\x00\x01\x02", 3));
        QCOMPARE(loaded.Children()->Count(), 2);
        QCOMPARE(loaded.Children()->Items(1)->FName, QStringLiteral("b"));
        QCOMPARE(loaded.FParent, QString()); // never travels, not even when read
        QCOMPARE(loaded.SaveToString(), QString::fromLatin1(FixtureJson()));
    }

    // The reader fills members through moc's property call where that path is verified, through the public
    // property API elsewhere: both give the same record, every kind of member included.
    void bothMemberPathsFillTheSameRecord_data()
    {
        QTest::addColumn<bool>("direct");
        // Where the direct path is not verified the row is left out, and the test runs on the
        // public path alone.
        if (TJsonMemberAccess::DirectVerified)
            QTest::newRow("direct") << true;
        QTest::newRow("public") << false;
    }
    void bothMemberPathsFillTheSameRecord()
    {
        QFETCH(bool, direct);
        const bool before = TJsonMemberAccess::Direct();
        TJsonMemberAccess::SetDirect(direct);
        // A failing QCOMPARE returns from the function at once, so a guard and not a last line
        // puts the old setting back. Without it one failing row would leave the later tests on the
        // other path.
        const auto restore = qScopeGuard([&] { TJsonMemberAccess::SetDirect(before); });
        // Makes sure the switch took effect; otherwise both rows could run the same path and still
        // pass.
        QCOMPARE(TJsonMemberAccess::Direct(), direct);
        TFixtureDto loaded;
        loaded.LoadFromString(QString::fromLatin1(FixtureJson()));
        QCOMPARE(loaded.FColor, FixtureEnums::TColorEnum::Green);
        QCOMPARE(loaded.FPassword.Value(), QStringLiteral("s3cr3t"));
        QCOMPARE(loaded.Children()->Count(), 2);
        QCOMPARE(loaded.SaveToString(), QString::fromLatin1(FixtureJson()));
        // Refusal has to be the same on both paths too: the int member Count does not take 1.5.
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization, loaded.LoadFromString(R"({"Count":1.5})"));
    }

    // The reader's syntax: each text is an accepted value of Text (a JSON string member) or a message with
    // the offset where it stops.
    void readerSyntax_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");    // the member's value when accepted
        QTest::addColumn<QString>("message"); // the start of the error message otherwise
        // Both helpers fill the same three columns. An empty message marks a row that must be
        // accepted, and readerSyntax branches on that, so a bad row needs a message that is not
        // empty.
        const auto ok = [](const char* AName, const QByteArray& AJson, const QString& AText) {
            QTest::newRow(AName) << AJson << AText << QString();
        };
        const auto bad = [](const char* AName, const QByteArray& AJson, const char* AMessage) {
            QTest::newRow(AName) << AJson << QString() << QString::fromLatin1(AMessage);
        };
        // Once C++ has read the literal, the JSON holds the eight two-character escapes, and the
        // expected text has one character for each.
        ok("escapes", "{\"Text\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}", QStringLiteral("\"\\/\b\f\n\r\t"));
        // Hex digits are taken in either case: 00e7 is ç and 00C3 is Ã.
        ok("BMP escape", R"({"Text":"\u00e7\u00C3"})", QStringLiteral("çÃ"));
        // The halves join as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, the character that the
        // expected text gives as four UTF-8 bytes.
        ok("surrogate pair", R"({"Text":"\ud83d\ude00"})", QString::fromUtf8("\xf0\x9f\x98\x80"));
        ok("raw UTF-8", "{\"Text\":\"a\xc3\xa7\xf0\x9f\x98\x80\"}", QString::fromUtf8("a\xc3\xa7\xf0\x9f\x98\x80"));
        ok("blanks around", " \r\n\t{ \"Text\" : \"x\" } \n", QStringLiteral("x"));
        ok("duplicate key: the last wins", R"({"Text":"a","Text":"b"})", QStringLiteral("b"));
        // The reader has to step over a whole nested value, array and object alike, to reach Text
        // behind it.
        ok("unknown key of any shape", R"({"X":[1,{"y":null}],"Text":"t"})", QStringLiteral("t"));
        ok("lone high surrogate: the replacement character", R"({"Text":"\ud83d"})", QString(QChar(0xFFFD)));
        // The x must survive, so the replacement takes the place of the surrogate alone.
        ok("lone low surrogate: the replacement character", R"({"Text":"\ude00x"})",
           QString(QChar(0xFFFD)) + QLatin1Char('x'));
        bad("high surrogate before another escape", R"({"Text":"\ud83d\u0041"})",
            "Error deserializing object \"TFixtureDto\": invalid surrogate pair at offset");
        // c3 opens a two-byte sequence, but 28 is an opening parenthesis and not a continuation
        // byte (80 to BF).
        bad("invalid UTF-8", "{\"Text\":\"\xc3\x28\"}", "Error deserializing object \"TFixtureDto\": ");
        bad("bad escape", R"({"Text":"\x"})", "Error deserializing object \"TFixtureDto\": ");
        bad("control character in a string", "{\"Text\":\"a\x01\"}", "Error deserializing object \"TFixtureDto\": ");
        // The object takes 12 bytes, offsets 0 to 11, and the blank is at 12, so the stray x
        // stands at offset 13.
        bad("trailing text", R"({"Text":"a"} x)",
            "Error deserializing object \"TFixtureDto\": garbage at the end of the document at offset 13");
        bad("unterminated string", "{\"Text\":\"a", "Error deserializing object \"TFixtureDto\": ");
        bad("missing colon", R"({"Text" "a"})", "Error deserializing object \"TFixtureDto\": ");
        bad("trailing comma", R"({"Text":"a",})", "Error deserializing object \"TFixtureDto\": ");
        // 1e999 is well-formed JSON, but the largest double is about 1.8e308, so it is the value
        // that fails and not the syntax.
        bad("number out of range", R"({"Amount":1e999})", "Error deserializing object \"TFixtureDto\": ");
        bad("not an object", R"(["Text"])", "Error deserializing object \"TFixtureDto\": JSON object expected");
        // X is a key the record does not know, so the 300 brackets are nested inside a value that
        // would otherwise be skipped.
        QByteArray deep = R"({"X":)";
        for (int i = 0; i < 300; ++i)
            deep += '[';
        bad("nesting past the depth limit", deep, "Error deserializing object \"TFixtureDto\": ");
    }
    // Both outcomes are checked in one function: text when the load returns, message when it
    // throws. The checks on whether message is empty fail a row that ends in the wrong branch.
    void readerSyntax()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TFixtureDto loaded;
        try {
            // The text goes in as bytes because a QString made from it would already have replaced
            // the invalid UTF-8.
            TJsonUtils::LoadObjectFromUtf8(loaded, json);
            QVERIFY2(message.isEmpty(), "accepted");
            QCOMPARE(loaded.FText, text);
        } catch (const EJsonExceptionInvalidDeserialization& e) {
            QVERIFY2(!message.isEmpty(), qPrintable(e.Message()));
            // A row gives as much of the message as it wants to pin down. The offset is then asked
            // of the bad rows except two: "not an object", whose message ends in "expected", and
            // "number out of range", picked out by its tag, so renaming that row changes what is
            // checked.
            QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
            // Every syntax error names where it stopped.
            if (!message.endsWith(QLatin1String("expected"))
                && !QByteArray(QTest::currentDataTag()).startsWith("number"))
                QVERIFY2(e.Message().contains(QLatin1String("offset")), qPrintable(e.Message()));
        }
    }

    // Each text is loaded over a filled fixture that must come out unchanged, so these are inputs
    // the reader accepts without storing anything.
    void keepsMembersThatTheTextDoesNotGive_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("missing keys and an extra one") << R"({"Unknown":1,"Another":{"x":[1]}})";
        QTest::newRow("nulls") << R"({"Count":null,"Text":null,"Children":null,"Detail":null,"StartedAt":null})";
        // An empty object or array counts as no value even where the kind is wrong, such as {} for
        // the int Count. Children keeps its items as well; it takes an array with items in it to
        // replace them.
        QTest::newRow("empty object and array") << R"({"Count":{},"Text":[],"Children":[],"Detail":{},"Messages":{}})";
        QTest::newRow("read-only computed member") << R"({"FullName":"other"})";
        QTest::newRow("never-travelling member") << R"({"Parent":"x"})";
    }
    void keepsMembersThatTheTextDoesNotGive()
    {
        QFETCH(QString, json);
        TFixtureDto fixture;
        FillFixture(fixture);
        fixture.LoadFromString(json);
        QCOMPARE(fixture.SaveToString(), QString::fromLatin1(FixtureJson()));
        // Compared apart because this member is missing from the saved text, where a change to it
        // would not show.
        QCOMPARE(fixture.FParent, QStringLiteral("never sent"));
    }

    // The filled fixture has two children. Appending would give three and merging by position two,
    // so a count of one proves replacement.
    void anArrayReplacesTheItemsOfAList()
    {
        TFixtureDto fixture;
        FillFixture(fixture);
        fixture.LoadFromString(QStringLiteral(R"({"Children":[{"Name":"z"}]})"));
        QCOMPARE(fixture.Children()->Count(), 1);
        QCOMPARE(fixture.Children()->Items(0)->FName, QStringLiteral("z"));
    }

    // The cause is looked for anywhere in the message, so a row can name the member and the kinds
    // involved without fixing the whole sentence.
    void refusesWrongValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("cause");
        // Loading into an existing record refuses blank text, whereas the generic loader answers
        // it with null.
        QTest::newRow("blank") << "  \r\n "
                               << "Empty Json string!";
        QTest::newRow("not json") << "{"
                                  << "offset";
        QTest::newRow("array for an object") << "[1]"
                                             << "JSON object expected";
        QTest::newRow("string for int") << R"({"Count":"3"})"
                                        << "\"Count\": expected a number, found string";
        QTest::newRow("number for bool") << R"({"Active":1})"
                                         << "\"Active\": expected a boolean, found number";
        QTest::newRow("number for text") << R"({"Text":5})"
                                         << "\"Text\": expected a string, found number";
        // 2147483648 is 2^31, one more than the largest 32-bit int.
        QTest::newRow("int out of range") << R"({"Count":2147483648})"
                                          << "out of range";
        QTest::newRow("fraction for int") << R"({"Count":1.5})"
                                          << "is not an integer";
        QTest::newRow("unknown enum name") << R"({"Color":"Purple"})"
                                           << "\"Purple\" names no value";
        QTest::newRow("bad date-time") << R"({"StartedAt":"yesterday"})"
                                       << "is not a date-time";
        QTest::newRow("bad stream") << R"({"Picture":"@@@@"})"
                                    << "not Base64";
        QTest::newRow("list of non-objects") << R"({"Children":[1]})"
                                             << "expected an object";
        // The message opens with the outer class, TFixtureDto, though the wrong value sits in the
        // nested object; the cause names the inner member.
        QTest::newRow("nested wrong type") << R"({"Detail":{"Name":false}})"
                                           << "\"Name\": expected a string";
    }
    // Each text goes through both entry points: LoadFromString must raise, and TryLoadFromString
    // must report the same failure by returning false.
    void refusesWrongValues()
    {
        QFETCH(QString, json);
        QFETCH(QString, cause);
        TFixtureDto fixture;
        try {
            fixture.LoadFromString(json);
            QFAIL("no exception");
        } catch (const EJsonExceptionInvalidDeserialization& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Error deserializing object \"TFixtureDto\": ")),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(cause), qPrintable(e.Message()));
        }
        QVERIFY(!fixture.TryLoadFromString(json));
    }

    void encodedStringsFallBackToTheScramble()
    {
        // Fixed scrambles (a random one is valid Base64 of valid UTF-8 now and then, and is then read as such):
        // each is strict Base64 whose bytes are not UTF-8, so the rule takes it for the scramble.
        const QList<std::pair<QString, QString>> cases{
            {"s3cr3t", "Uc8zJNZjpcDjEN00"},
            {"ab", "UY8WRIf="},
            {"Senha çé 123", "MUc2NVOuJaVGmEjgDwb6OfLDWqtSYAmxbMWjHMF="},
        };
        // Decode is checked by itself first, so a failure tells whether the scramble broke or the
        // reader's choice between the two forms.
        for (const auto& [secret, scrambled] : cases) {
            QCOMPARE(THashRandom::Decode(scrambled), secret);
            TFixtureDto fixture;
            // The scrambles hold only letters, digits and the equals sign, so they can be put
            // between JSON quotes without escaping.
            fixture.LoadFromString(QStringLiteral(R"({"Password":"%1"})").arg(scrambled));
            QCOMPARE(fixture.FPassword.Value(), secret);
        }
        // An exclamation mark is outside the Base64 alphabet. Such text must raise and not end up
        // as the password.
        TFixtureDto fixture;
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 fixture.LoadFromString(QStringLiteral(R"({"Password":"!!"})")));
    }

    // Case is the only freedom: blue finds Blue, while a name that fits no value is refused, as
    // the "unknown enum name" row shows.
    void enumerationNamesAreReadWithoutCase()
    {
        TFixtureDto fixture;
        fixture.LoadFromString(QStringLiteral(R"({"Color":"blue"})"));
        QCOMPARE(fixture.FColor, FixtureEnums::TColorEnum::Blue);
    }

    // A zone offset is applied while reading, so 10:00 at -03:00 becomes 13:00 with a Z. An empty
    // string gives the zero date-time and no error.
    void dateTimesAreWallClockValues()
    {
        TFixtureDto fixture;
        fixture.LoadFromString(QStringLiteral(R"({"StartedAt":"2024-05-01T10:00:00-03:00","FinishedAt":""})"));
        QCOMPARE(fixture.FStartedAt.ToIsoText(), QStringLiteral("2024-05-01T13:00:00.000Z"));
        QVERIFY(fixture.FFinishedAt.IsZero());
    }

    void savingRefusesWhatJsonCannotHold()
    {
        TFixtureDto fixture;
        // JSON has no notation for NaN, so saving must raise instead of writing text that no
        // reader would take.
        fixture.FAmount = std::nan("");
        try {
            fixture.SaveToString();
            QFAIL("no exception");
        } catch (const EJsonExceptionInvalidSerialization& e) {
            QVERIFY(e.Message().startsWith(QStringLiteral("Error serializing object \"TFixtureDto\": ")));
        }
        try {
            // The cast gives the null pointer its type, as the function is also called with a
            // reference to an object.
            TJsonUtils::SaveObjectToString(static_cast<const TJsonObject*>(nullptr));
            QFAIL("no exception");
        } catch (const EJsonExceptionInvalidSerialization& e) {
            // Without an object there is no class name to report, hence the empty quotes.
            QCOMPARE(e.Message(), QStringLiteral("Error serializing object \"\": Unassigned object to serialize!"));
        }
    }

    // This loader creates the object itself, so it can answer blank text with null; text that is
    // there but wrong still raises.
    void genericLoaderGivesNullForBlankAndRaisesForBadText()
    {
        QVERIFY(!TJsonUtils::LoadObjectFromString<TFixtureDto>(QStringLiteral(" \t")));
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 TJsonUtils::LoadObjectFromString<TFixtureDto>(QStringLiteral(R"({"Count":"x"})")));
        // With a list as the root type the text is a bare array, in both directions, and a single
        // object in its place is refused.
        auto list =
            TJsonUtils::LoadObjectFromString<TObjectList<TChildDto>>(QStringLiteral(R"([{"Name":"1"},{"Name":"2"}])"));
        QVERIFY(list);
        QCOMPARE(list->Count(), 2);
        QCOMPARE(TJsonUtils::SaveObjectToString(*list), QStringLiteral(R"([{"Name":"1"},{"Name":"2"}])"));
        QVERIFY_THROWS_EXCEPTION(
            EJsonExceptionInvalidDeserialization,
            TJsonUtils::LoadObjectFromString<TObjectList<TChildDto>>(QStringLiteral(R"({"Name":"1"})")));
    }

    // One form takes the item class as a metaobject, for callers that know it only at run time;
    // the template form gives a list whose items need no cast.
    void jsonValueToObjectList()
    {
        auto empty = JsonValueToObjectList(QJsonDocument::fromJson("[]").array(), &TChildDto::staticMetaObject);
        QCOMPARE(empty->Count(), 0);
        const QJsonValue three = QJsonDocument::fromJson(R"([{"Name":"x"},{"Name":"y"},{"Name":"z"}])").array();
        auto list = JsonValueToObjectList(three, &TChildDto::staticMetaObject);
        QCOMPARE(list->Count(), 3);
        // The cast is valid because the list was built from TChildDto's metaobject, which the
        // ClassName() check confirms.
        QCOMPARE(static_cast<TChildDto*>(list->ItemAt(2))->FName, QStringLiteral("z"));
        QCOMPARE(list->ItemAt(0)->ClassName(), QStringLiteral("TChildDto"));
        auto typed = JsonValueToObjectList<TChildDto>(three);
        QCOMPARE(typed->Items(1)->FName, QStringLiteral("y"));
        // The exception type tells the cases apart: a value that is no array raises
        // EJsonExceptionInvalidContent, an item that does not load raises
        // EJsonExceptionInvalidDeserialization.
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidContent,
                                 JsonValueToObjectList(QJsonValue(QStringLiteral("x")), &TChildDto::staticMetaObject));
        // The first item is good and the second has a number for Name; one bad item fails the
        // whole call.
        const QJsonValue badItem = QJsonDocument::fromJson(R"([{"Name":"x"},{"Name":1}])").array();
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidDeserialization,
                                 JsonValueToObjectList(badItem, &TChildDto::staticMetaObject));
    }

    void changeSetWritesTheRecordByItsOwnClass()
    {
        TChangeDto change;
        auto record = std::make_unique<TChildDto>();
        record->FName = QStringLiteral("r");
        // Ownership passes to the change here, so record must not be used after this line.
        change.SetChangeObj(std::move(record));
        change.ChangeLogs()->Add(
            std::make_unique<TChangeLogDto>(QStringLiteral("s1"), QStringLiteral("TChildDto"), TChangeEnum::Inserted));
        QCOMPARE(
            change.SaveToString(),
            QStringLiteral(
                R"({"ChangeObj":{"Name":"r"},"ChangeLogs":[{"DtoSlug":"s1","DtoClass":"TChildDto","DtoChange":"Inserted"}]})"));
        TChangeDto empty;
        // Both keys stay in the text when there is nothing to send, null for the object and [] for
        // the list.
        QCOMPARE(empty.SaveToString(), QStringLiteral(R"({"ChangeObj":null,"ChangeLogs":[]})"));
        empty.LoadFromString(QStringLiteral(R"({"ChangeObj":{"Name":"r"}})"));
        QVERIFY(!empty.ChangeObj()); // a member without an object stays empty
    }

    // Codes 0 to 3 have a change each; 9 lies outside them and gives Unmodified instead of an
    // error.
    void changeFromUpdateStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<TChangeEnum>("change");
        QTest::newRow("unmodified") << 0 << TChangeEnum::Unmodified;
        QTest::newRow("modified") << 1 << TChangeEnum::Updated;
        QTest::newRow("inserted") << 2 << TChangeEnum::Inserted;
        QTest::newRow("deleted") << 3 << TChangeEnum::Deleted;
        QTest::newRow("other") << 9 << TChangeEnum::Unmodified;
    }
    void changeFromUpdateStatus()
    {
        QFETCH(int, status);
        QFETCH(TChangeEnum, change);
        QCOMPARE(ZoModel::ChangeFromUpdateStatus(status), change);
    }

    // The temporary folder goes away with its files when the function returns. SaveToFile does not
    // create folders, so a path through a missing one raises.
    void filesAreReplacedWhole()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("record.json"));
        TFixtureDto fixture;
        FillFixture(fixture);
        fixture.SaveToFile(file);
        auto loaded = TJsonObject::CreateFromFile<TFixtureDto>(file);
        QCOMPARE(loaded->SaveToString(), QString::fromLatin1(FixtureJson()));
        // A missing file raises the same exception type as bad text, so one handler covers both.
        QVERIFY_THROWS_EXCEPTION(
            EJsonExceptionInvalidDeserialization,
            TJsonObject::CreateFromFile<TFixtureDto>(dir.filePath(QStringLiteral("missing.json"))));
        QVERIFY_THROWS_EXCEPTION(EJsonExceptionInvalidSerialization,
                                 fixture.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.json"))));
    }

    void everyRegisteredClassTravelsUnderItsOwnName()
    {
        const auto entries = TClassRegistry::Entries();
        // Keeps the loop from passing on a nearly empty registry. The three classes added in
        // initTestCase are not enough on their own.
        QVERIFY(entries.size() >= 5);
        for (const auto* entry : entries) {
            auto object = entry->Factory();
            // The factory must build exactly the class its entry describes; an instance of a base
            // class would differ here.
            QCOMPARE(object->metaObject(), entry->MetaObject);
            QCOMPARE(object->ClassName(), entry->Name);
            // moc gives a class inside a namespace its qualified name, such as A::B, and the
            // registered name must not carry that scope.
            QVERIFY2(!entry->Name.contains(QLatin1Char(':')), qPrintable(entry->Name));
            // Lookup ignores leading blanks and case. As pointers are compared, it also shows that
            // no two entries differ only by case, for one of them would then find the other.
            QCOMPARE(TClassRegistry::Find(QStringLiteral("  ") + entry->Name.toLower()), entry);
        }
        QVERIFY(TClassRegistry::Create(QStringLiteral("tchilddto")));
        QVERIFY(!TClassRegistry::Find(QStringLiteral("TNoSuchDto")));
    }

    void aClassWithoutItsMetaObjectIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(Exception, TModel::RegisterDto<TForgotMacroDto>());
        // The refusal must leave no entry behind.
        QVERIFY(!TClassRegistry::Find(QStringLiteral("TForgotMacroDto")));
    }
};

// Nothing here needs a GUI, so the test runs under a QCoreApplication. The class is defined in a
// .cpp file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"

/*
 * Checks the query object in both directions: built in code and sent with ToParams(), or read back
 * with TQuerying::New(params) and FromParams(). A part travels as JSON that is Base64 encoded,
 * broken into lines and percent-encoded; local helpers undo this without the parser, so the tests
 * can compare plain JSON. Describe() turns a query into text, which lets two queries be compared
 * by content and not by pointer. The parser tests cover the values inside criteria, which travel
 * as text beside a field type and are converted again on reading.
 */
#include "Zo.Framework.Registration.h"
#include "Zo.Functions.h"
#include "Zo.Querying.Impl.h"
#include "Zo.Querying.Parser.h"

#include <QTest>

// Before its first use in a table of cases.
Q_DECLARE_METATYPE(std::shared_ptr<IQuerying>)

namespace {
// Percent-decoding and Base64, done here independently of the code under test.
QString DecodeWire(const QString& AValue)
{
    // Works from the outside in: %0D%0A turns into CRLF, the CRLF pairs are removed, and what is
    // left is Base64. The breaks have to go first, as with AbortOnBase64DecodingErrors a character
    // outside the alphabet makes Qt return an empty array.
    QByteArray base64 = QByteArray::fromPercentEncoding(AValue.toLatin1());
    base64.replace("\r\n", "");
    return QString::fromUtf8(QByteArray::fromBase64(base64, QByteArray::AbortOnBase64DecodingErrors));
}

// Gives the value still encoded, or an empty string when no piece has the key. The equals sign is
// part of the match, so "sort" does not find "sortX=...". Splitting at & works because an encoded
// value holds only letters, digits and percent escapes, which wireForm checks.
QString Param(const QString& AParams, const QString& AKey)
{
    for (const QString& piece : AParams.split(QLatin1Char('&')))
        if (piece.startsWith(AKey + QLatin1Char('=')))
            return piece.mid(AKey.size() + 1);
    return {};
}

// The whole query as text, for comparing two queries part by part.
QString Describe(const std::shared_ptr<IQueryingCondition>& ACondition)
{
    // Logic first, then the items, then the child groups by recursion inside the parentheses, so
    // both order and nesting count in a comparison. The type name of a value stands beside its
    // text because the int 7 and the string "7" would otherwise look the same.
    QString text = QStringLiteral("%1(").arg(int(ACondition->GetLogic()));
    for (const auto& item : ACondition->GetItems())
        text +=
            QStringLiteral("[%1 %2 %3:%4]")
                .arg(item->GetField())
                .arg(int(item->GetRelation()))
                .arg(QString::fromLatin1(item->GetValue().typeName()))
                .arg(TQueryingParser::ValueToText(item->GetValue(), TQueryingParser::ValueFieldType(item->GetValue())));
    for (const auto& child : ACondition->GetConditions())
        text += Describe(child);
    return text + QLatin1Char(')');
}
// Bars separate the condition, the sort items, the page and the option flags, so a difference in
// one part cannot be made up by another.
QString Describe(const std::shared_ptr<IQuerying>& AQuerying)
{
    QString text = Describe(AQuerying->GetCondition()) + QLatin1Char('|');
    for (const auto& item : AQuerying->GetSort()->GetItems())
        text += QStringLiteral("%1 %2,").arg(item->GetField()).arg(int(item->GetOrder()));
    return text
           + QStringLiteral("|%1 %2|%3 %4")
                 .arg(AQuerying->GetPagination()->GetLimit())
                 .arg(AQuerying->GetPagination()->GetOffset())
                 .arg(AQuerying->GetOptions()->GetLoadBlobs())
                 .arg(AQuerying->GetOptions()->GetLoadDetails());
}

// What a query with untouched options sends. It is compared as text, so the key order counts.
const QString DefaultOptions = QStringLiteral(R"({"LoadBlobs":true,"LoadDetails":false})");
} // namespace

class TestQuerying : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFrameworkClasses(); }

    // Pins the defaults that a reader falls back on when a part is not sent. A limit of 0 means
    // that no page is asked for.
    void newQueryDefaults()
    {
        const auto query = TQuerying::New();
        QCOMPARE(query->GetCondition()->GetLogic(), TQueryingLogicEnum::IsAnd);
        QVERIFY(query->GetCondition()->GetItems().isEmpty());
        QVERIFY(query->GetCondition()->GetConditions().isEmpty());
        QVERIFY(query->GetSort()->GetItems().isEmpty());
        QCOMPARE(query->GetPagination()->GetLimit(), 0);
        QCOMPARE(query->GetPagination()->GetOffset(), 0);
        QVERIFY(query->GetOptions()->GetLoadBlobs());
        QVERIFY(!query->GetOptions()->GetLoadDetails());

        // A fresh query asks for blobs, so it sends only the options.
        const QString params = query->ToParams();
        // ToParams puts the options last, so finding them at the start shows that no other part
        // was sent.
        QVERIFY(params.startsWith("options="));
        QCOMPARE(DecodeWire(Param(params, "options")), DefaultOptions);
        // With both flags off the options are not sent either, and nothing remains.
        query->GetOptions()->SetLoadBlobs(false);
        QCOMPARE(query->ToParams(), QString());
    }

    // What a call returns decides what the next call in a chain acts on. Adding a criterion
    // returns the group it went into, adding a group returns the new group, and the End calls step
    // back out.
    void chainingReturnsWhatCallersExpect()
    {
        const auto query = TQuerying::New();
        const auto root = query->GetCondition();
        QCOMPARE(root->AddEqualCriteria("Inactive", false), root);
        QCOMPARE(root->EndConditionToQuerying(), query);
        // The root has no parent group, so stepping out to a condition gives null.
        // EndConditionToQuerying reaches the query from the root and from a child alike.
        QVERIFY(!root->EndConditionToCondition());

        const auto child = root->AddOrCondition();
        QVERIFY(child != root);
        QCOMPARE(child->GetLogic(), TQueryingLogicEnum::IsOr);
        QCOMPARE(child->EndConditionToCondition(), root);
        QCOMPARE(child->EndConditionToQuerying(), query);
        QCOMPARE(root->AddAndCondition()->GetLogic(), TQueryingLogicEnum::IsAnd);
        // The two are the group kept in child and the one made inside the comparison just above.
        QCOMPARE(root->GetConditions().size(), 2);

        const auto sort = query->GetSort();
        QCOMPARE(sort->AddItem("Id", TQueryingSortEnum::Asc), sort);
        // Without arguments AddItem returns the new item and not the sort, so that its fields can
        // be set before EndItem() steps back. The order starts as Asc.
        const auto item = sort->AddItem();
        QCOMPARE(item->EndItem(), sort);
        QCOMPARE(item->GetOrder(), TQueryingSortEnum::Asc);
        QCOMPARE(sort->EndSort(), query);
        QCOMPARE(query->GetPagination()->SetLimit(10)->SetOffset(20)->EndPagination(), query);
        QCOMPARE(query->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(true)->EndOptions(), query);

        // The temporary query ends with this statement, and the copied pointer keeps the item. The
        // item has no value: the relation alone says what is tested.
        const auto isNull = TQuerying::New()->GetCondition()->AddIsNullCriteria("X")->GetItems().first();
        QVERIFY(!isNull->GetValue().isValid());
        QCOMPARE(isNull->GetRelation(), TQueryingRelationEnum::IsNull);
    }

    // The owners are held weakly: a part kept without its query hands back null, never a dangling owner.
    void endWithoutTheQueryGivesNull()
    {
        // Nothing holds the query beyond this statement, so the owner is already gone when the
        // next line asks for it.
        const auto condition = TQuerying::New()->GetCondition();
        QVERIFY(!condition->EndConditionToQuerying());
        const auto options = TQuerying::New()->GetOptions();
        QVERIFY(!options->EndOptions());
        // In one chained expression the query lives to the end.
        QVERIFY(TQuerying::New()->GetCondition()->AddEqualCriteria("Id", 1)->EndConditionToQuerying());
    }

    // The source mixes int, text, floating-point and null criteria and is three groups deep, so a
    // copy that stopped at the first level would show up in Describe().
    void addConditionsCopiesDeeply()
    {
        const auto source = TQuerying::New()->GetCondition();
        source->SetLogic(TQueryingLogicEnum::IsOr)->AddEqualCriteria("A", 1)->AddContainsCriteria("B", "x");
        // AddLessThanCriteria returns the inner group, so the "or" group with D lands inside it
        // and not beside it.
        source->AddAndCondition()->AddLessThanCriteria("C", 2.5)->AddOrCondition()->AddIsNotNullCriteria("D");

        const auto target = TQuerying::New();
        const auto copy = target->GetCondition();
        QCOMPARE(copy->AddConditions(source), copy);
        // Taken before the source changes and used for both comparisons, so the copy is held to
        // the state at the time of copying.
        const QString before = Describe(source);
        QCOMPARE(Describe(copy), before);

        // Later changes to the source do not reach the copy, and the copy shares nothing.
        source->GetItems().first()->SetField("Changed");
        source->GetConditions().first()->AddEqualCriteria("E", 3);
        source->SetLogic(TQueryingLogicEnum::IsAnd);
        QCOMPARE(Describe(copy), before);
        QVERIFY(copy->GetItems().first() != source->GetItems().first());
        // Stepping out of a copied group leads to target: copies get the new query as owner, not
        // the one the source came from.
        QCOMPARE(copy->GetConditions().first()->EndConditionToQuerying(), target);

        // Copying a condition into itself ends, doubling it once.
        const auto self = TQuerying::New()->GetCondition();
        self->AddEqualCriteria("A", 1)->AddCondition()->AddEqualCriteria("B", 2);
        self->AddConditions(self);
        // One item and one group become two of each. Walking the live lists while adding to them
        // would keep meeting the new entries, so only those present at the start may be copied.
        QCOMPARE(self->GetItems().size(), 2);
        QCOMPARE(self->GetConditions().size(), 2);
        // A null source means nothing to add: the items stay, and the condition is still returned
        // for chaining.
        QVERIFY(!copy->AddConditions(nullptr)->GetItems().isEmpty());
    }

    // Each parameter decoded back to its JSON text, compared exactly (key order matters to the server).
    void wireForm_data()
    {
        // A query also sends its options while blobs are on, so the key column says which
        // parameter a row compares.
        QTest::addColumn<std::shared_ptr<IQuerying>>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");

        // Values travel as text whatever their type. The boolean false becomes "False" with a
        // capital, and FieldType tells the reader how to convert it.
        auto inactive = TQuerying::New();
        inactive->GetCondition()->AddEqualCriteria("Inactive", false);
        QTest::newRow("boolean criterion")
            << inactive << "condition"
            << R"({"Logic":"IsAnd","Items":[{"Field":"Inactive","Value":"False","FieldType":"ftBoolean","Relation":"Equal"}],"Conditions":[]})";

        auto integer = TQuerying::New();
        integer->GetCondition()->AddGreatherThanOrEqualCriteria("Id", 7);
        QTest::newRow("integer criterion")
            << integer << "condition"
            << R"({"Logic":"IsAnd","Items":[{"Field":"Id","Value":"7","FieldType":"ftInteger","Relation":"GreatherThanOrEqual"}],"Conditions":[]})";

        auto dateTime = TQuerying::New();
        // The hour stays 8 whatever the zone of the machine; the Z is part of the format. The last
        // argument is milliseconds, so 11 is written as .011.
        dateTime->GetCondition()->AddLessThanOrEqualCriteria("StartedAt", TDateTime::Encode(2024, 3, 5, 8, 9, 10, 11));
        QTest::newRow("date-time criterion, no zone conversion")
            << dateTime << "condition"
            << R"({"Logic":"IsAnd","Items":[{"Field":"StartedAt","Value":"2024-03-05T08:09:10.011Z","FieldType":"ftDateTime","Relation":"LessThanOrEqual"}],"Conditions":[]})";

        auto qtDate = TQuerying::New();
        // A QDate has no time of day, so midnight is filled in, and it is sent with the same field
        // type as a TDateTime.
        qtDate->GetCondition()->AddEqualCriteria("Day", QDate(2024, 3, 5));
        QTest::newRow("Qt date taken as it is")
            << qtDate << "condition"
            << R"({"Logic":"IsAnd","Items":[{"Field":"Day","Value":"2024-03-05T00:00:00.000Z","FieldType":"ftDateTime","Relation":"Equal"}],"Conditions":[]})";

        auto isNull = TQuerying::New();
        // A missing value is sent as the text (variant) with type ftString. That text is followed
        // by a quote, and a parenthesis with a quote would end a plain raw string, hence the
        // delimiter j.
        isNull->GetCondition()->AddIsNullCriteria("EndedAt");
        QTest::newRow("null criterion")
            << isNull << "condition"
            << R"j({"Logic":"IsAnd","Items":[{"Field":"EndedAt","Value":"(variant)","FieldType":"ftString","Relation":"IsNull"}],"Conditions":[]})j";

        auto nested = TQuerying::New();
        nested->GetCondition()
            ->AddEqualCriteria("Inactive", false)
            ->AddOrCondition()
            ->AddStartsWithCriteria("Name", "Açu & x")
            ->AddEndsWithCriteria("Code", "01")
            ->EndConditionToCondition()
            ->AddAndCondition();
        QTest::newRow("nested groups, empty child sent, text escaped")
            << nested << "condition"
            << R"({"Logic":"IsAnd","Items":[{"Field":"Inactive","Value":"False","FieldType":"ftBoolean","Relation":"Equal"}],)"
               R"("Conditions":[{"Logic":"IsOr","Items":[{"Field":"Name","Value":"A\u00e7u & x","FieldType":"ftString","Relation":"StartsWith"},)"
               R"({"Field":"Code","Value":"01","FieldType":"ftString","Relation":"EndsWith"}],"Conditions":[]},)"
               R"({"Logic":"IsAnd","Items":[],"Conditions":[]}]})";

        auto onlyChildren = TQuerying::New();
        // The root has no criteria of its own, so the decision to send the condition has to look
        // into the child groups.
        onlyChildren->GetCondition()->AddOrCondition()->AddEqualCriteria("A", 1)->AddEqualCriteria("A", 2);
        QTest::newRow("criteria only in a child group are not dropped")
            << onlyChildren << "condition"
            << R"({"Logic":"IsAnd","Items":[],"Conditions":[{"Logic":"IsOr","Items":[{"Field":"A","Value":"1","FieldType":"ftInteger","Relation":"Equal"},{"Field":"A","Value":"2","FieldType":"ftInteger","Relation":"Equal"}],"Conditions":[]}]})";

        auto sorted = TQuerying::New();
        sorted->GetSort()->AddItem("Name", TQueryingSortEnum::Asc)->AddItem("Id", TQueryingSortEnum::Desc);
        QTest::newRow("sort items in order")
            << sorted << "sort"
            << R"({"Items":[{"Field":"Name","Order":"Asc"},{"Field":"Id","Order":"Desc"}]})";

        auto firstPage = TQuerying::New();
        firstPage->GetPagination()->SetLimit(50);
        QTest::newRow("a limit on the first page is sent") << firstPage << "pagination"
                                                           << R"({"Limit":50,"Offset":0})";

        auto page = TQuerying::New();
        page->GetPagination()->SetLimit(50)->SetOffset(100);
        QTest::newRow("pagination") << page << "pagination"
                                    << R"({"Limit":50,"Offset":100})";

        auto details = TQuerying::New();
        // One flag that is on is enough for the options to be sent, and then both are written.
        details->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(true);
        QTest::newRow("options") << details << "options"
                                 << R"({"LoadBlobs":false,"LoadDetails":true})";
    }
    // Takes one parameter out of the text and compares its JSON, then checks the whole text: which
    // characters it uses, in what order the parts come, and whether a query read from it matches
    // the first one.
    void wireForm()
    {
        QFETCH(std::shared_ptr<IQuerying>, query);
        QFETCH(QString, key);
        QFETCH(QString, json);
        const QString params = query->ToParams();
        const QString value = Param(params, key);
        QCOMPARE(DecodeWire(value), json);
        // The value is URL-safe as it stands: letters, digits and percent escapes only.
        for (const QChar c : value)
            QVERIFY2(c.isLetterOrNumber() || c == QLatin1Char('%'), qPrintable(value));
        // ToParams orders condition, sort, pagination, options.
        QStringList keys;
        for (const QString& piece : params.split(QLatin1Char('&')))
            keys << piece.section(QLatin1Char('='), 0, 0);
        // Comparing the keys with a copy sorted by their position in the fixed order checks the
        // sequence without asking that all four be present. For instance, sort followed by options
        // passes, and options followed by sort does not.
        QStringList ordered = keys;
        const QStringList order{"condition", "sort", "pagination", "options"};
        std::sort(ordered.begin(), ordered.end(),
                  [&](const QString& a, const QString& b) { return order.indexOf(a) < order.indexOf(b); });
        QCOMPARE(keys, ordered);
        // And the query reads back from its parameters as it was (a null value comes back as the text
        // "(variant)", which travels the same way).
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("null criterion"))
            QCOMPARE(Describe(TQuerying::New(params)), Describe(query));
        // Runs for each row, the null criterion included, since it compares the text sent and not
        // the types of the values.
        QCOMPARE(TQuerying::New(params)->ToParams(), params);
    }

    // A part with nothing to say gives an empty value, and ToParams then leaves out its key and
    // separator too, so four such parts make an empty text.
    void notSentParts()
    {
        auto query = TQuerying::New();
        query->GetPagination()->SetOffset(10); // an offset without a limit asks for no page
        query->GetCondition()->AddCondition(); // groups without criteria filter nothing
        // Needed because blobs are on in a new query, which would send the options.
        query->GetOptions()->SetLoadBlobs(false);
        QCOMPARE(query->BuildConditionParamValue(), QString());
        QCOMPARE(query->BuildSortParamValue(), QString());
        QCOMPARE(query->BuildPaginationParamValue(), QString());
        QCOMPARE(query->BuildOptionsParamValue(), QString());
        QCOMPARE(query->ToParams(), QString());
    }

    // 57 bytes of JSON are exactly 76 Base64 characters: no line break; one byte more gives one, never a
    // trailing one.
    void base64LineBreaks_data()
    {
        QTest::addColumn<int>("jsonLength");
        QTest::addColumn<int>("breaks");
        QTest::newRow("57 bytes") << 57 << 0;
        QTest::newRow("58 bytes") << 58 << 1;
        // Breaks stand between lines only. 114 bytes make 152 characters, two full lines with one
        // break; 115 bytes make 156, which starts a third line and adds a second break.
        QTest::newRow("114 bytes") << 114 << 1;
        QTest::newRow("115 bytes") << 115 << 2;
    }
    void base64LineBreaks()
    {
        QFETCH(int, jsonLength);
        QFETCH(int, breaks);
        // The field name serves as padding. With an empty name the JSON takes 38 bytes, and each x
        // adds one, so the row for 57 bytes uses a name of 19.
        const QString empty = QStringLiteral(R"({"Items":[{"Field":"","Order":"Asc"}]})");
        auto query = TQuerying::New();
        query->GetSort()->AddItem(QString(jsonLength - empty.size(), QLatin1Char('x')), TQueryingSortEnum::Asc);
        const QString value = query->BuildSortParamValue();
        // Confirms that the JSON has the length the row asks for, without which the number of
        // breaks would prove nothing.
        QCOMPARE(DecodeWire(value).size(), jsonLength);
        QCOMPARE(value.count("%0D%0A"), breaks);
        QVERIFY(!value.endsWith("%0D%0A"));
        // The sort value goes second, after the condition. Reading has to drop the line breaks
        // again for the long name to come back at its full length.
        QCOMPARE(TQuerying::New({}, value, {}, {})->GetSort()->GetItems().first()->GetField().size(),
                 jsonLength - empty.size());
    }

    void fromParamsKeys()
    {
        auto source = TQuerying::New();
        source->GetCondition()->AddEqualCriteria("Id", 3);
        source->GetSort()->AddItem("Name", TQueryingSortEnum::Desc);
        // Both flags are the opposite of the defaults, so the checks below can tell options that
        // were read from options that were ignored.
        source->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(true);
        const QString condition = source->BuildConditionParamValue();
        const QString sort = source->BuildSortParamValue();
        const QString options = source->BuildOptionsParamValue();

        // Keys match by prefix, "condition", "sort" and "pagination" without case, "options" only in lower case.
        auto query = TQuerying::New("Condition=" + condition + "&SORT=" + sort + "&Options=" + options);
        QCOMPARE(query->GetCondition()->GetItems().size(), 1);
        QCOMPARE(query->GetSort()->GetItems().first()->GetOrder(), TQueryingSortEnum::Desc);
        QVERIFY(query->GetOptions()->GetLoadBlobs());
        query->FromParams("options=" + options + "&unknown=1");
        QVERIFY(!query->GetOptions()->GetLoadBlobs());
        QVERIFY(query->GetOptions()->GetLoadDetails());

        // A later piece of the same key wins; a blank value leaves that part at its defaults.
        auto other = TQuerying::New();
        other->GetCondition()->AddEqualCriteria("Id", 4)->AddEqualCriteria("Id", 5);
        // The first piece matches by prefix and holds one criterion, the second holds two. A count
        // of two rules out both that the first piece wins, which gives one, and that the pieces
        // add up, which gives three.
        query->FromParams("conditionX=" + condition + "&condition=" + other->BuildConditionParamValue());
        QCOMPARE(query->GetCondition()->GetItems().size(), 2);
        query->FromParams("sort=&options=");
        QVERIFY(query->GetSort()->GetItems().isEmpty());
        QVERIFY(query->GetOptions()->GetLoadBlobs());
        QVERIFY(!query->GetOptions()->GetLoadDetails());
        // The last text did not name the condition, so it keeps the two items from the call
        // before: FromParams replaces the parts it finds and does not reset the query.
        QCOMPARE(query->GetCondition()->GetItems().size(), 2);
        // A flag the options object lacks counts as off; with both off, the options are not sent again, so
        // the query that reads the result is back at the defaults (found by the query fuzz target).
        const QString misspelt =
            QString::fromLatin1(QByteArray(R"({"LoabBlobs":true,"LoadDetails":false})").toBase64().toPercentEncoding());
        query->FromParams("options=" + misspelt);
        QVERIFY(!query->GetOptions()->GetLoadBlobs());
        QVERIFY(!query->GetOptions()->GetLoadDetails());
        QVERIFY(!query->ToParams().contains("options"));
        QVERIFY(TQuerying::New(query->ToParams())->GetOptions()->GetLoadBlobs());
        // Parts made by reading belong to the query.
        QCOMPARE(query->GetCondition()->EndConditionToQuerying(), query);
    }

    void floatsUseTheRegionalDecimalSeparator_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // This locale writes a decimal comma and would normally group thousands with dots, so
        // 1234567.25 must become 1234567,25 and not 1.234.567,25.
        const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
        QTest::newRow("pt_BR") << ptBR << 1.5 << "1,5";
        QTest::newRow("pt_BR, no group separator") << ptBR << 1234567.25 << "1234567,25";
        // As a double the sum is 0.30000000000000004; rounding to 15 significant digits leaves
        // 0,3.
        QTest::newRow("pt_BR, 15 significant digits") << ptBR << 0.1 + 0.2 << "0,3";
        QTest::newRow("C") << QLocale::c() << 1.5 << "1.5";
    }
    void floatsUseTheRegionalDecimalSeparator()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The field type is ftFloat in each locale, so nothing that is sent tells which separator
        // was used. Writer and reader have to work with the same locale for the value to survive.
        QCOMPARE(TQueryingParser::ValueFieldType(value), QStringLiteral("ftFloat"));
        QCOMPARE(TQueryingParser::ValueToText(value, "ftFloat", locale), text);
        // The text 0,3 has lost the last digits of 0.1 + 0.2, so that row expects 0.3 and not the
        // value it started from.
        QCOMPARE(TQueryingParser::TextToValue(text, "ftFloat", locale).toDouble(), text == "0,3" ? 0.3 : value);
    }

    void valueTypes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("fieldType");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << QVariant(7) << "ftInteger"
                             << "7";
        // The value lies far below the smallest 32-bit int, -2147483648, yet has the same field
        // type as 7. The width is not sent, and the reader has to work it out from the number.
        QTest::newRow("64-bit") << QVariant(qint64(-5000000000)) << "ftInteger"
                                << "-5000000000";
        // The text is the same as for an int, but the field type is ftString, so this value reads
        // back as a string.
        QTest::newRow("unsigned 32-bit is text") << QVariant(uint(7)) << "ftString"
                                                 << "7";
        QTest::newRow("true") << QVariant(true) << "ftBoolean"
                              << "True";
        // This QVariant is valid although its string is null, so it gives empty text; the invalid
        // one in the next row gives (variant).
        QTest::newRow("empty text") << QVariant(QString()) << "ftString"
                                    << "";
        QTest::newRow("null") << QVariant() << "ftString"
                              << "(variant)";
    }
    void valueTypes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, fieldType);
        QFETCH(QString, text);
        QCOMPARE(TQueryingParser::ValueFieldType(value), fieldType);
        QCOMPARE(TQueryingParser::ValueToText(value, fieldType), text);
    }

    // Conversion from text alone, as the reader does it. Integers, floats and date-times raise
    // EConvertError when the text does not fit their type.
    void readingBackTypes()
    {
        QCOMPARE(TQueryingParser::TextToValue("7", "ftInteger").typeId(), int(QMetaType::Int));
        QCOMPARE(TQueryingParser::TextToValue("7", "ftInteger").toInt(), 7);
        // A 64-bit criterion reads back as what was written (found by the query fuzz target).
        QCOMPARE(TQueryingParser::TextToValue("-5000000000", "ftInteger").toLongLong(), qint64(-5000000000));
        // One past the largest int, so the result widens to LongLong; -2147483648 on the next line
        // is the smallest int itself and still fits.
        QCOMPARE(TQueryingParser::TextToValue("2147483648", "ftInteger").typeId(), int(QMetaType::LongLong));
        QCOMPARE(TQueryingParser::TextToValue("-2147483648", "ftInteger").typeId(), int(QMetaType::Int));
        auto wide = TQuerying::New();
        // Goes through the whole wire form, so the value has to survive the encoding as well as
        // the conversion.
        wide->GetCondition()->AddEqualCriteria("Total", qint64(-2147483648000));
        const auto readBack = TQuerying::New(wide->ToParams());
        QCOMPARE(readBack->GetCondition()->GetItems().first()->GetValue().toLongLong(), qint64(-2147483648000));
        // Past the 64-bit maximum of 9223372036854775807 as well. The text must raise, since
        // wrapping round or cutting it would filter by another number.
        QVERIFY_THROWS_EXCEPTION(EConvertError, TQueryingParser::TextToValue("99999999999999999999", "ftInteger"));
        // Booleans are read loosely: blanks are trimmed and t counts as true, while a word that is
        // not recognised, such as yes, gives false and no error.
        QCOMPARE(TQueryingParser::TextToValue(" t ", "ftBoolean").toBool(), true);
        QCOMPARE(TQueryingParser::TextToValue("yes", "ftBoolean").toBool(), false);
        // The marker for a null value is not turned back into a null; it stays an ordinary string.
        QCOMPARE(TQueryingParser::TextToValue("(variant)", "ftString").toString(), QStringLiteral("(variant)"));
        QCOMPARE(TQueryingParser::TextToValue("2024-03-05T08:09:10.011Z", "ftDateTime").value<TDateTime>(),
                 TDateTime::Encode(2024, 3, 5, 8, 9, 10, 11));
        // A field type the parser does not know is read as plain text, without an error.
        QCOMPARE(TQueryingParser::TextToValue("x", "ftUnknown").toString(), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, TQueryingParser::TextToValue("abc", "ftInteger"));
        // In the C locale the dot is the decimal separator, so 1.5 would be fine and it is the
        // second dot that fails.
        QVERIFY_THROWS_EXCEPTION(EConvertError, TQueryingParser::TextToValue("1.5.5", "ftFloat", QLocale::c()));
        QVERIFY_THROWS_EXCEPTION(EConvertError, TQueryingParser::TextToValue("yesterday", "ftDateTime"));
    }

    // The rows fail at later and later steps: the Base64, the JSON text inside it, and the shape
    // of the JSON. The last two are properly encoded so that they get that far.
    void badValuesRaise_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("not Base64") << "%%%"
                                    << "Querying params error: Decoding, ";
        QTest::newRow("Base64 of text that is not JSON")
            << QString::fromLatin1(QByteArray("not json").toBase64().toPercentEncoding())
            << "Querying params error: Decoding, ";
        QTest::newRow("JSON of the wrong shape")
            << QString::fromLatin1(QByteArray(R"({"Items":5})").toBase64().toPercentEncoding())
            << "Querying params error: Decoding, ";
    }
    // All three failures must come out as one exception type with one prefix, so a caller does not
    // need to know which step failed.
    void badValuesRaise()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        try {
            TQuerying::New("sort=" + value);
            QFAIL("no exception");
        } catch (const EQueryingInvalidParamStringException& e) {
            QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
        }

        // The parts replaced before the failing piece stay replaced.
        auto source = TQuerying::New();
        source->GetCondition()->AddEqualCriteria("Id", 1);
        auto query = TQuerying::New();
        // The condition comes first and is read in full before the sort piece raises. FromParams
        // works piece by piece and takes nothing back, so a caller that catches the exception
        // holds a partly changed query.
        QVERIFY_THROWS_EXCEPTION(
            EQueryingInvalidParamStringException,
            query->FromParams("condition=" + source->BuildConditionParamValue() + "&sort=" + value));
        QCOMPARE(query->GetCondition()->GetItems().size(), 1);
    }

    // Here the Base64 and the JSON are both in order, and it is the conversion of abc to an
    // integer that fails. EConvertError comes through as it is, so code that reads queries from
    // parameters has to expect it beside EQueryingInvalidParamStringException.
    void aValueThatDoesNotConvertIsNotWrapped()
    {
        const QString json =
            R"({"Logic":"IsAnd","Items":[{"Field":"Id","Value":"abc","FieldType":"ftInteger","Relation":"Equal"}],"Conditions":[]})";
        // Encoded by hand because the criteria methods take the field type from the value and
        // would send abc as ftString. Without line breaks the Base64 is still accepted.
        const QString value = QString::fromLatin1(QByteArray(json.toUtf8()).toBase64().toPercentEncoding());
        QVERIFY_THROWS_EXCEPTION(EConvertError, TQuerying::New(value, {}, {}, {}));
    }
};

QTEST_GUILESS_MAIN(TestQuerying)
#include "tst_querying.moc"

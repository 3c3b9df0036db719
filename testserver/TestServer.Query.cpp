/*
 * Decodes the filter, paging, sort and options of a list request and applies them to JSON records
 * in memory. FromParams builds the query and refuses malformed input with a bad-request error,
 * converting criterion values once so that matching compares ready numbers. Apply then filters
 * through TTestCondition::Matches and hands the rest to Arrange, which sorts, cuts the page and
 * strips members in that order. A route with its own row form tests the condition through a
 * member-reading function and calls ArrangeRows and Shape instead. Field lookup in whole records
 * goes through TestRecordMember, so filter and sort find a member alike.
 */
#include "TestServer.Query.h"

#include "TestServer.Wire.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The phrases carry their article because the error messages put them directly after "is". The
// default branch serves the undefined value.
const char* TypeName(QJsonValue::Type AType)
{
    switch (AType) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a text";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    default:
        return "missing";
    }
}

// The member AKey of AObject when it has the given type; a missing member gives AMissing.
QJsonValue Member(const QJsonObject& AObject, const QString& AWire, const QString& AKey, QJsonValue::Type AType,
                  const QJsonValue& AMissing)
{
    // An explicit JSON null is not a missing member: its type is Null, so it is refused below
    // unless that type was asked for. The default in AMissing is returned without a type check.
    const QJsonValue value = AObject.value(AKey);
    if (value.isUndefined())
        return AMissing;
    // The multi-argument arg() fills all places in one pass, so a "%2" inside a key or a sent
    // value is not taken for a place marker.
    if (value.type() != AType)
        ThrowBadRequest(QStringLiteral("Querying params error: \"%1\" of %2 is %3")
                            .arg(AKey, AWire, QString::fromLatin1(TypeName(value.type()))));
    return value;
}

// Accepts "1", "true" and "t" in either case with blanks around them. Any other text, the empty
// one included, is false rather than an error, so a boolean criterion is not refused for its
// value.
bool TextToBool(const QString& AText)
{
    const QString text = AText.trimmed();
    return text == QLatin1String("1") || text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

// A floating-point text with either a comma or a point as decimal separator (the client writes the one of
// its user's regional settings); no group separators.
bool ParseFloat(const QString& AText, double& AResult)
{
    QString text = AText.trimmed();
    // Two separators would mean grouping, which cannot be told apart from decimals: "1.234,5" is
    // refused, while "1,234" is read as 1.234.
    if (text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1)
        return false;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // Infinity and NaN are refused because they would break the ordering that the comparisons rely
    // on. AResult keeps its old value on failure.
    if (!ok || !std::isfinite(value))
        return false;
    AResult = value;
    return true;
}

// ISO 8601 date-time, date or time as milliseconds since 1970 UTC. A text without zone designator is
// taken as UTC; one with an offset is converted. A time alone falls on 1899-12-30.
bool ParseIsoMsecs(const QString& AText, double& AResult)
{
    // The result is a plain number so that criterion and record value can be compared whatever
    // notation each was written in. On failure AResult stays untouched.
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    QDate plainDate;
    QTime plainTime;
    if (TTestServerWire::ParsePlainIso(text, plainDate, plainTime)) {
        constexpr qint64 DayMSecs = 86400000;
        // Whole days since 1970 plus the time of day, without any time zone step. For 1970-01-02
        // at 00:00:01 that is 1 * 86400000 + 1000 = 86401000.
        AResult = double((plainDate.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * DayMSecs
                         + plainTime.msecsSinceStartOfDay());
        return true;
    }
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid()) {
            value = QDateTime(date, QTime(0, 0), QTimeZone::utc());
        } else {
            QTime time = QTime::fromString(text, Qt::ISODateWithMs);
            if (!time.isValid())
                return false;
            // The fixed day makes times comparable with each other. It lies before 1970, so the
            // result is negative: 12:00 gives -2209118400000.
            value = QDateTime(QDate(1899, 12, 30), time, QTimeZone::utc());
        }
    }
    // Qt marks a text without zone as local time. Building the value again as UTC keeps the clock
    // reading; converting it would make the result depend on the time zone of the machine. A text
    // with an offset skips this, so 12:00+02:00 counts as 10:00 UTC.
    if (value.timeSpec() == Qt::LocalTime)
        value = QDateTime(value.date(), value.time(), QTimeZone::utc());
    AResult = double(value.toMSecsSinceEpoch());
    return true;
}

// The text form that the text relations and string criteria see. Null, arrays and objects give an
// empty text.
QString TextOf(const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString();
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double: {
        const double number = AValue.toDouble();
        // Whole numbers print without exponent or decimals, so 12.0 reads "12" and starts with
        // "1". The bound also keeps the cast well inside the range of qint64. Other numbers get 15
        // digits, which turns 0.30000000000000004 into "0.3".
        if (number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    default:
        return {};
    }
}

// Reads a number leniently: a boolean counts as 1 or 0 and a text goes through ParseFloat, so
// "2,5" is 2.5. False means that the value has no numeric reading, and AResult is then not set.
bool NumberOf(const QJsonValue& AValue, double& AResult)
{
    switch (AValue.type()) {
    case QJsonValue::Double:
        AResult = AValue.toDouble();
        return true;
    case QJsonValue::Bool:
        AResult = AValue.toBool() ? 1 : 0;
        return true;
    case QJsonValue::String:
        return ParseFloat(AValue.toString(), AResult);
    default:
        return false;
    }
}

// For values where a near miss must count as different, such as integers, flags and milliseconds.
int CompareExact(double A, double B) { return A < B ? -1 : (A > B ? 1 : 0); }

// Floating-point values compare equal within the precision the client writes them with (15 digits).
int CompareNumbers(double A, double B)
{
    // The tolerance grows with the larger operand but does not fall below 1e-13. For 1000 and
    // 1000.00000000001 it is about 1e-10, the difference is about 1e-11, and the two count as
    // equal.
    const double tolerance = 1e-13 * std::max({1.0, std::fabs(A), std::fabs(B)});
    if (std::fabs(A - B) <= tolerance)
        return 0;
    return A < B ? -1 : 1;
}

// Names must match exactly, including case and the spelling "GreatherThan", because they are the
// words of the wire format. Changing one here refuses the requests that send it.
TTestRelation RelationFromName(const QString& AName)
{
    static const QList<QPair<QString, TTestRelation>> names = {
        {QStringLiteral("Equal"), TTestRelation::Equal},
        {QStringLiteral("Different"), TTestRelation::Different},
        {QStringLiteral("LessThan"), TTestRelation::LessThan},
        {QStringLiteral("LessThanOrEqual"), TTestRelation::LessThanOrEqual},
        {QStringLiteral("GreatherThan"), TTestRelation::GreatherThan},
        {QStringLiteral("GreatherThanOrEqual"), TTestRelation::GreatherThanOrEqual},
        {QStringLiteral("StartsWith"), TTestRelation::StartsWith},
        {QStringLiteral("EndsWith"), TTestRelation::EndsWith},
        {QStringLiteral("Contains"), TTestRelation::Contains},
        {QStringLiteral("IsNull"), TTestRelation::IsNull},
        {QStringLiteral("IsNotNull"), TTestRelation::IsNotNull},
    };
    for (const auto& [name, relation] : names)
        if (name == AName)
            return relation;
    ThrowBadRequest(QStringLiteral("Querying params error: unknown relation \"%1\"").arg(AName));
}

// Reads one criterion and converts its text by field type, so that a bad value fails the request
// before any record is looked at. Field, Relation and FieldType come first because the conversion
// and its error message need them.
TTestCriterion ParseCriterion(const QJsonValue& AValue)
{
    if (!AValue.isObject())
        ThrowBadRequest(QStringLiteral("Querying params error: a condition item is %1")
                            .arg(QString::fromLatin1(TypeName(AValue.type()))));
    const QJsonObject object = AValue.toObject();
    const QString wire = QStringLiteral("a condition item");
    TTestCriterion criterion;
    criterion.Field = Member(object, wire, QStringLiteral("Field"), QJsonValue::String, QString()).toString();
    // A blank name is refused, but the name is stored as sent; TestRecordMember trims it at
    // lookup.
    if (criterion.Field.trimmed().isEmpty())
        ThrowBadRequest(QStringLiteral("Querying params error: a condition item without \"Field\""));
    criterion.Text = Member(object, wire, QStringLiteral("Value"), QJsonValue::String, QString()).toString();
    criterion.Relation = RelationFromName(
        Member(object, wire, QStringLiteral("Relation"), QJsonValue::String, QStringLiteral("Equal")).toString());
    const QString type =
        Member(object, wire, QStringLiteral("FieldType"), QJsonValue::String, QStringLiteral("ftString")).toString();
    if (type == QLatin1String("ftInteger"))
        criterion.FieldType = TTestFieldType::Integer;
    else if (type == QLatin1String("ftFloat"))
        criterion.FieldType = TTestFieldType::Float;
    else if (type == QLatin1String("ftDateTime"))
        criterion.FieldType = TTestFieldType::DateTime;
    else if (type == QLatin1String("ftBoolean"))
        criterion.FieldType = TTestFieldType::Boolean;
    else
        criterion.FieldType = TTestFieldType::String; // any other type travels as its text

    // These relations compare with no value, so they return before the conversion. Otherwise an
    // ftInteger item with an empty "Value" would be refused.
    if (criterion.Relation == TTestRelation::IsNull || criterion.Relation == TTestRelation::IsNotNull)
        return criterion;
    // Reports the type name as the client sent it, not the enum value. ThrowBadRequest leaves by
    // exception, so the code after a call is not reached with an unset Number.
    const auto invalid = [&] {
        ThrowBadRequest(QStringLiteral("Querying params error: \"%1\" is not a valid %2 value for \"%3\"")
                            .arg(criterion.Text, type, criterion.Field));
    };
    switch (criterion.FieldType) {
    case TTestFieldType::Integer: {
        bool ok = false;
        // An empty text, a decimal such as "1.5" and a number outside the range of qint64 all
        // clear ok and are refused.
        criterion.Number = double(criterion.Text.trimmed().toLongLong(&ok));
        if (!ok)
            invalid();
        break;
    }
    case TTestFieldType::Float:
        if (!ParseFloat(criterion.Text, criterion.Number))
            invalid();
        break;
    case TTestFieldType::DateTime:
        if (!ParseIsoMsecs(criterion.Text, criterion.Number))
            invalid();
        break;
    case TTestFieldType::Boolean:
        criterion.Number = TextToBool(criterion.Text) ? 1 : 0;
        break;
    case TTestFieldType::String:
        break;
    }
    return criterion;
}

// Builds the condition tree by calling itself for nested conditions. An object without members
// gives an AND without terms, which IsEmpty reports as no restriction.
TTestCondition ParseCondition(const QJsonObject& AObject)
{
    const QString wire = QStringLiteral("a condition");
    TTestCondition condition;
    const QString logic =
        Member(AObject, wire, QStringLiteral("Logic"), QJsonValue::String, QStringLiteral("IsAnd")).toString();
    // Only the two exact words are accepted. Falling back to AND for an unknown word would
    // silently change which records the client gets.
    if (logic == QLatin1String("IsOr"))
        condition.IsOr = true;
    else if (logic != QLatin1String("IsAnd"))
        ThrowBadRequest(QStringLiteral("Querying params error: unknown logic \"%1\"").arg(logic));
    for (const QJsonValue& item :
         Member(AObject, wire, QStringLiteral("Items"), QJsonValue::Array, QJsonArray()).toArray())
        condition.Items.push_back(ParseCriterion(item));
    for (const QJsonValue& child :
         Member(AObject, wire, QStringLiteral("Conditions"), QJsonValue::Array, QJsonArray()).toArray())
    {
        if (!child.isObject())
            ThrowBadRequest(QStringLiteral("Querying params error: a nested condition is %1")
                                .arg(QString::fromLatin1(TypeName(child.type()))));
        condition.Conditions.push_back(ParseCondition(child.toObject()));
    }
    return condition;
}

// Counts arrive as JSON numbers, that is as doubles. A missing key gives 0, which means no limit
// or no offset.
int ReadCount(const QJsonObject& AObject, const QString& AKey)
{
    const double value = Member(AObject, QStringLiteral("the pagination"), AKey, QJsonValue::Double, 0.0).toDouble();
    // 2.5 fails the floor test and -1 the sign test. The upper bound is the largest int, without
    // which the cast below would be undefined for larger values.
    if (value != std::floor(value) || value < 0 || value > 2147483647.0)
        ThrowBadRequest(QStringLiteral("Querying params error: \"%1\" of the pagination is not a count").arg(AKey));
    return int(value);
}

// Tests one criterion in three steps: the null relations, then the text relations, then an
// ordering by field type whose sign the remaining relations read. A record value that does not fit
// the field type fails the criterion instead of raising an error, since the fault is not in the
// request.
bool CriterionMatches(const TTestCriterion& ACriterion, const TTestMemberOf& AMemberOf)
{
    const QJsonValue value = AMemberOf(ACriterion.Field);
    // An empty text counts as null here, as does a missing member. An array or object counts as
    // not null, even when it is empty.
    const bool isNull = value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty());
    switch (ACriterion.Relation) {
    case TTestRelation::IsNull:
        return isNull;
    case TTestRelation::IsNotNull:
        return !isNull;
    default:
        break;
    }
    // A missing or null value fails all remaining relations, Different included: "Different 5"
    // does not select a record without the field. An empty text does go on, so Equal with an empty
    // value can match it.
    if (value.isUndefined() || value.isNull() || value.isArray() || value.isObject())
        return false;
    // The text relations ignore the field type and work on TextOf, so the number 125 contains
    // "25". An empty search text matches any value that gets here.
    switch (ACriterion.Relation) {
    case TTestRelation::StartsWith:
        return TextOf(value).startsWith(ACriterion.Text, Qt::CaseInsensitive);
    case TTestRelation::EndsWith:
        return TextOf(value).endsWith(ACriterion.Text, Qt::CaseInsensitive);
    case TTestRelation::Contains:
        return TextOf(value).contains(ACriterion.Text, Qt::CaseInsensitive);
    default:
        break;
    }

    int order = 0;
    switch (ACriterion.FieldType) {
    case TTestFieldType::String:
        order = QString::compare(TextOf(value), ACriterion.Text, Qt::CaseInsensitive);
        order = order < 0 ? -1 : (order > 0 ? 1 : 0);
        break;
    case TTestFieldType::Integer:
    case TTestFieldType::Float: {
        double number = 0;
        // Booleans are turned away first because NumberOf would read them as 1 or 0. A numeric
        // text in the record is accepted, for Integer fields too.
        if (value.isBool() || !NumberOf(value, number))
            return false;
        order = ACriterion.FieldType == TTestFieldType::Float ? CompareNumbers(number, ACriterion.Number)
                                                              : CompareExact(number, ACriterion.Number);
        break;
    }
    case TTestFieldType::Boolean: {
        // Brings the three possible forms to 0 or 1: a text through TextToBool, a boolean
        // directly, and a number as true when it is not zero, so 2 equals a criterion of "True".
        const double flag = value.isString() ? (TextToBool(value.toString()) ? 1 : 0)
                                             : (value.isBool() ? (value.toBool() ? 1 : 0) : (value.toDouble() != 0));
        order = CompareExact(flag, ACriterion.Number);
        break;
    }
    case TTestFieldType::DateTime: {
        double msecs = 0;
        // An unreadable date fails even Different, as there is no point in time to compare.
        if (!value.isString() || !ParseIsoMsecs(value.toString(), msecs))
            return false;
        order = CompareExact(msecs, ACriterion.Number);
        break;
    }
    }
    // order is -1, 0 or 1 from here on. The null and text relations have returned above, so the
    // default is not reached for them.
    switch (ACriterion.Relation) {
    case TTestRelation::Equal:
        return order == 0;
    case TTestRelation::Different:
        return order != 0;
    case TTestRelation::LessThan:
        return order < 0;
    case TTestRelation::LessThanOrEqual:
        return order <= 0;
    case TTestRelation::GreatherThan:
        return order > 0;
    case TTestRelation::GreatherThanOrEqual:
        return order >= 0;
    default:
        return false;
    }
}

// Order of two member values for sorting: missing and null first, then booleans, numbers, texts.
int CompareForSort(const QJsonValue& A, const QJsonValue& B)
{
    // Values of different JSON types have no natural order, so the type decides first and values
    // are compared only within one rank. This keeps the order consistent for a member that is a
    // number in one record and a text in another.
    const auto rank = [](const QJsonValue& AValue) {
        switch (AValue.type()) {
        case QJsonValue::Bool:
            return 1;
        case QJsonValue::Double:
            return 2;
        case QJsonValue::String:
            return 3;
        case QJsonValue::Array:
        case QJsonValue::Object:
            return 4;
        default:
            return 0;
        }
    };
    const int rankA = rank(A);
    const int rankB = rank(B);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    switch (rankA) {
    case 1:
        return int(A.toBool()) - int(B.toBool());
    case 2:
        // Compares exactly, unlike CompareNumbers: equality within a tolerance is not transitive,
        // and std::stable_sort needs a consistent ordering.
        return A.toDouble() < B.toDouble() ? -1 : (A.toDouble() > B.toDouble() ? 1 : 0);
    case 3: {
        const int order = QString::compare(A.toString(), B.toString(), Qt::CaseInsensitive);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Two nulls, or two arrays or objects, tie. The next sort item or the stored order then
    // decides.
    default:
        return 0;
    }
}

// The record without the members that the options leave out; a copy of the record with those taken out
// (the members that stay are shared, not copied one by one).
QJsonObject Strip(const QJsonObject& ARecord, bool ABlobs, bool ADetails)
{
    // Changes are collected first and applied to the copy after the loop, so the record being
    // iterated is not modified.
    QStringList removed;
    QList<QPair<QString, QJsonValue>> changed;
    for (auto it = ARecord.constBegin(); it != ARecord.constEnd(); ++it) {
        // The name decides before the value is looked at, so a blob member goes whatever it holds.
        if (!ABlobs && TTestQuery::IsBlobMember(it.key())) {
            removed.append(it.key());
            continue;
        }
        if (TTestQuery::IsDetailMember(it.value())) {
            if (!ADetails) {
                removed.append(it.key());
                continue;
            }
            QJsonArray items;
            // The nested records lose their blobs as well, but their own lists are kept: asking
            // for details covers all levels below.
            for (const QJsonValue& item : it.value().toArray())
                items.append(Strip(item.toObject(), ABlobs, true));
            changed.append({it.key(), items});
            continue;
        }
        if (it.value().isObject() && !ABlobs)
            changed.append({it.key(), Strip(it.value().toObject(), ABlobs, ADetails)});
    }
    // The copy shares its data with ARecord until the first removal or insertion, so a record that
    // needs no change costs next to nothing.
    QJsonObject result = ARecord;
    for (const QString& key : removed)
        result.remove(key);
    for (const auto& [key, value] : changed)
        result.insert(key, value);
    return result;
}

} // namespace

// An exact key wins over one that differs in case, and it is the cheaper lookup. The scan behind
// it runs for names in another case and for missing members. Blanks around AField are ignored.
QJsonValue TestRecordMember(const QJsonObject& ARecord, const QString& AField)
{
    const QString field = AField.trimmed();
    const auto exact = ARecord.constFind(field);
    if (exact != ARecord.constEnd())
        return exact.value();
    for (auto it = ARecord.constBegin(); it != ARecord.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

bool TTestCondition::IsEmpty() const
{
    if (!Items.empty())
        return false;
    // all_of holds for an empty list, so a condition with neither items nor children is empty, and
    // so is one whose children are all empty at any depth.
    return std::all_of(Conditions.begin(), Conditions.end(), [](const TTestCondition& A) { return A.IsEmpty(); });
}

bool TTestCondition::Matches(const QJsonObject& ARecord) const
{
    // The lambda refers to ARecord without copying it, which is sound because it is used only
    // during this call.
    return Matches([&ARecord](const QString& AField) { return TestRecordMember(ARecord, AField); });
}

bool TTestCondition::Matches(const TTestMemberOf& AMemberOf) const
{
    // Remembers whether any term was tested. Without it an OR without terms could not be told from
    // an OR whose terms all failed.
    bool any = false;
    for (const TTestCriterion& item : Items) {
        const bool match = CriterionMatches(item, AMemberOf);
        if (IsOr && match)
            return true;
        if (!IsOr && !match)
            return false;
        any = true;
    }
    for (const TTestCondition& child : Conditions) {
        // Matches gives true for an empty child. Counted as a term, that would make an OR accept
        // each record regardless of its other terms.
        if (child.IsEmpty())
            continue;
        const bool match = child.Matches(AMemberOf);
        if (IsOr && match)
            return true;
        if (!IsOr && !match)
            return false;
        any = true;
    }
    // AND: every term held. OR: no term held, which restricts only when there was a term.
    return !IsOr || !any;
}

// Decodes the parts one after another and throws at the first bad one, so a caller gets a complete
// query or none.
TTestQuery TTestQuery::FromParams(const QByteArray& ACondition, const QByteArray& APagination, const QByteArray& ASort,
                                  const QByteArray& AOptions)
{
    TTestQuery query;
    query.Condition = ParseCondition(TTestServerWire::DecodeParam(ACondition));

    const QJsonObject pagination = TTestServerWire::DecodeParam(APagination);
    query.Limit = ReadCount(pagination, QStringLiteral("Limit"));
    query.Offset = ReadCount(pagination, QStringLiteral("Offset"));

    const QJsonObject sort = TTestServerWire::DecodeParam(ASort);
    for (const QJsonValue& value :
         Member(sort, QStringLiteral("the sort"), QStringLiteral("Items"), QJsonValue::Array, QJsonArray()).toArray())
    {
        if (!value.isObject())
            ThrowBadRequest(QStringLiteral("Querying params error: a sort item is %1")
                                .arg(QString::fromLatin1(TypeName(value.type()))));
        const QJsonObject object = value.toObject();
        const QString wire = QStringLiteral("a sort item");
        TTestSortItem item;
        item.Field = Member(object, wire, QStringLiteral("Field"), QJsonValue::String, QString()).toString();
        // A blank field name would find no member to order by, so it is refused like one in a
        // criterion.
        if (item.Field.trimmed().isEmpty())
            ThrowBadRequest(QStringLiteral("Querying params error: a sort item without \"Field\""));
        const QString order =
            Member(object, wire, QStringLiteral("Order"), QJsonValue::String, QStringLiteral("Asc")).toString();
        if (order == QLatin1String("Desc"))
            item.Descending = true;
        else if (order != QLatin1String("Asc"))
            ThrowBadRequest(QStringLiteral("Querying params error: unknown sort order \"%1\"").arg(order));
        query.Sort.push_back(item);
    }

    // The guard keeps the class defaults when no options were sent. Going through the reads below
    // without it would turn LoadBlobs off, because a missing key reads as false there.
    if (!AOptions.trimmed().isEmpty()) {
        const QJsonObject options = TTestServerWire::DecodeParam(AOptions);
        const QString wire = QStringLiteral("the options");
        query.LoadBlobs = Member(options, wire, QStringLiteral("LoadBlobs"), QJsonValue::Bool, false).toBool();
        query.LoadDetails = Member(options, wire, QStringLiteral("LoadDetails"), QJsonValue::Bool, false).toBool();
    }
    return query;
}

QList<QJsonObject> TTestQuery::Apply(const QList<QJsonObject>& ARecords) const
{
    // Skips the test of each record when nothing restricts them. The result is the same, since an
    // empty condition matches.
    if (Condition.IsEmpty())
        return Arrange(ARecords);
    QList<QJsonObject> result;
    for (const QJsonObject& record : ARecords)
        if (Condition.Matches(record))
            result.append(record);
    return Arrange(std::move(result));
}

// The order of the steps matters. Sorting comes before the cut so that pages follow the sorted
// list, and stripping comes last, so that a sort may use a member that is left out of the answer
// and only the records of the page are reworked.
QList<QJsonObject> TTestQuery::Arrange(QList<QJsonObject> AMatching) const
{
    QList<QJsonObject> result = std::move(AMatching);
    if (!Sort.empty()) {
        std::stable_sort(result.begin(), result.end(), [this](const QJsonObject& A, const QJsonObject& B) {
            for (const TTestSortItem& item : Sort) {
                const int order = CompareForSort(TestRecordMember(A, item.Field), TestRecordMember(B, item.Field));
                // The first item with a difference decides. Descending flips the sign instead of
                // reversing the list, so ties keep their stored order in both directions, and
                // nulls come last when descending.
                if (order != 0)
                    return item.Descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    // With 25 records, offset 20 and limit 10, mid(20) leaves 5 and the limit cuts nothing. An
    // offset of 25 or more gives an empty page, not an error.
    if (Offset > 0)
        result = Offset >= result.size() ? QList<QJsonObject>() : result.mid(Offset);
    if (Limit > 0 && result.size() > Limit)
        result = result.mid(0, Limit);
    if (!(LoadBlobs && LoadDetails))
        for (QJsonObject& record : result)
            record = Strip(record, LoadBlobs, LoadDetails);
    return result;
}

// Sorts row numbers rather than rows, so the caller need build only the rows of the page. Sort
// rules and paging must stay the same as in Arrange, or the two kinds of route would page
// differently.
QList<qsizetype>
TTestQuery::ArrangeRows(qsizetype ACount,
                        const std::function<QJsonValue(qsizetype ARow, const QString& AField)>& AMemberOf) const
{
    QList<qsizetype> result(ACount);
    std::iota(result.begin(), result.end(), qsizetype(0));
    if (!Sort.empty()) {
        // Each row's sort members read once, not at every comparison.
        std::vector<QJsonValue> keys;
        keys.reserve(std::size_t(ACount) * Sort.size());
        for (qsizetype row = 0; row < ACount; ++row)
            for (const TTestSortItem& item : Sort)
                keys.push_back(AMemberOf(row, item.Field));
        // The keys lie row after row in one flat list. With 3 sort items, item 1 of row 2 is at 2
        // * 3 + 1 = 7. ARow is the original row number, which stays valid while result is
        // reordered.
        const auto key = [&](qsizetype ARow, std::size_t AItem) -> const QJsonValue& {
            return keys[std::size_t(ARow) * Sort.size() + AItem];
        };
        std::stable_sort(result.begin(), result.end(), [&](qsizetype A, qsizetype B) {
            for (std::size_t item = 0; item < Sort.size(); ++item) {
                const int order = CompareForSort(key(A, item), key(B, item));
                if (order != 0)
                    return Sort[item].Descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    if (Offset > 0)
        result = Offset >= result.size() ? QList<qsizetype>() : result.mid(Offset);
    if (Limit > 0 && result.size() > Limit)
        result = result.mid(0, Limit);
    return result;
}

// For a route that pages by row number and builds its records afterwards: it gives one record the
// treatment that Arrange gives a page.
QJsonObject TTestQuery::Shape(const QJsonObject& ARecord) const
{
    return LoadBlobs && LoadDetails ? ARecord : Strip(ARecord, LoadBlobs, LoadDetails);
}

// Compares the whole name without case. A new picture member must be added to this list, or it is
// sent even when blobs are not asked for.
bool TTestQuery::IsBlobMember(const QString& AKey)
{
    static const QStringList blobs = {QStringLiteral("Avatar"), QStringLiteral("Picture"), QStringLiteral("Logo"),
                                      QStringLiteral("JobResourcePicture")};
    return blobs.contains(AKey, Qt::CaseInsensitive);
}

bool TTestQuery::IsDetailMember(const QJsonValue& AValue)
{
    if (!AValue.isArray())
        return false;
    const QJsonArray items = AValue.toArray();
    // An empty array passes as well, because all_of holds for it, so it is left out with the
    // details. An array with a plain value in it, such as [1, 2], is ordinary data and stays.
    return std::all_of(items.begin(), items.end(), [](const QJsonValue& A) { return A.isObject(); });
}

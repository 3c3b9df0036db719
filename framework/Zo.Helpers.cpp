/*
 * Moves values between variants, dataset rows and TJsonObject instances, converting them by the
 * type of the field or property they go to. Towards a dataset, AppendFromObject and EditFromObject
 * open the row, CopyObjectToDataSet matches fields to properties and fills them, and the row is
 * then posted on request. Towards an object, DataSetToObject creates it and FillObjectFromDataSet
 * sets its properties from the current row. Empty values mostly become null fields, and null
 * fields become empty values again on the way back. Field matches and enumeration names are cached
 * per thread, so the caches need no lock.
 */
#include "Zo.Helpers.h"

#include "Zo.Functions.h"
#include "Zo.JSon.Members.h"
#include "Zo.JSon.Types.h"
#include "Zo.Model.h"
#include "Zo.ResourceUtils.h"
#include "Zo.RttiUtils.h"

#include <QHash>
#include <QMetaEnum>

#include <array>
#include <cmath>
#include <vector>

// ---- Field kinds

bool IsStringFieldType(TFieldType AType) { return AType == ftString || AType == ftWideString; }
// ftSmallint and ftWord are not part of this family. FieldAsBooleanEx and CopyObjectToDataSet name
// them separately where they treat them as integers.
bool IsIntegerFieldType(TFieldType AType) { return AType == ftInteger || AType == ftAutoInc || AType == ftLargeint; }
bool IsFloatFieldType(TFieldType AType) { return AType == ftFloat || AType == ftCurrency; }
bool IsDateTimeFieldType(TFieldType AType)
{
    return AType == ftDate || AType == ftTime || AType == ftDateTime || AType == ftTimeStamp || AType == ftOraTimeStamp;
}
bool IsBooleanFieldType(TFieldType AType) { return AType == ftBoolean; }
bool IsBlobFieldType(TFieldType AType)
{
    return AType == ftBlob || AType == ftGraphic || AType == ftOraBlob || AType == ftOraClob || AType == ftStream;
}

// Gives the field type by which FillObjectFromDataSet reads a field for this property. Kinds not
// listed are read as text.
TFieldType PropertyFieldType(const TJsonProperty& AProperty)
{
    switch (AProperty.Kind) {
    case TJsonPropertyKind::Integer:
        return ftInteger;
    case TJsonPropertyKind::Float:
        return ftFloat;
    case TJsonPropertyKind::DateTime:
    case TJsonPropertyKind::Date:
    case TJsonPropertyKind::Time:
        return ftDateTime;
    case TJsonPropertyKind::Boolean:
        return ftBoolean;
    case TJsonPropertyKind::Stream:
    case TJsonPropertyKind::ObjectList:
    case TJsonPropertyKind::Object:
    case TJsonPropertyKind::Dictionary:
        return ftBlob;
    case TJsonPropertyKind::Enumeration:
        // None of the field family tests accepts ftUnknown, so FillObjectFromDataSet gets past
        // them to its own branch for enumerations.
        return ftUnknown;
    default:
        return ftString;
    }
}

// ---- Values

namespace {

// Declared ahead because IsEmptyValue needs it before its definition further down.
qint64 ValueAsInteger(const QVariant& AValue);

// Reads date and time values, ours or Qt's, as a day count. For other types it returns false and
// leaves ADays untouched, so the caller can try a plain number instead.
bool DaysOf(const QVariant& AValue, double& ADays)
{
    const QMetaType type = AValue.metaType();
    // These types get their meta-type ids at run time, so they are compared here and cannot be
    // case labels in the switch below.
    if (type == QMetaType::fromType<TDateTime>()) {
        ADays = AValue.value<TDateTime>().Value();
        return true;
    }
    if (type == QMetaType::fromType<TDate>()) {
        ADays = AValue.value<TDate>().Value();
        return true;
    }
    if (type == QMetaType::fromType<TTime>()) {
        ADays = AValue.value<TTime>().Value();
        return true;
    }
    switch (type.id()) {
    case QMetaType::QDateTime:
        ADays = TDateTime::FromQDateTime(AValue.toDateTime()).Value();
        return true;
    case QMetaType::QDate:
        ADays = TDateTime::FromDateAndTime(AValue.toDate()).Value();
        return true;
    case QMetaType::QTime:
        ADays = TTime::FromQTime(AValue.toTime()).Value();
        return true;
    default:
        return false;
    }
}

} // namespace

// Gives the text used for string fields and in error messages: an enumeration by its name, our
// date types and TEncodedString by their own text, and the rest by rules for Booleans and
// floating-point numbers or by the variant's own conversion.
QString ValueAsText(const QVariant& AValue)
{
    if (!AValue.isValid())
        return QStringLiteral("(empty)");
    const QMetaType type = AValue.metaType();
    if (type.flags() & QMetaType::IsEnumeration) {
        if (const QMetaObject* meta = type.metaObject()) {
            QByteArray name = type.name();
            // The type name may carry its scope, as in "Scope::TKind", while the enumerator is
            // looked up as "TKind".
            if (const int colons = name.lastIndexOf("::"); colons >= 0)
                name = name.mid(colons + 2);
            const int index = meta->indexOfEnumerator(name.constData());
            if (index >= 0) {
                int ordinal = 0;
                // The conversion goes through the meta-type, so it works whatever the size of the
                // enumeration. A value without a key falls through to the conversions below.
                QMetaType::convert(type, AValue.constData(), QMetaType::fromType<int>(), &ordinal);
                if (const char* key = meta->enumerator(index).valueToKey(ordinal))
                    return QString::fromLatin1(key);
            }
        }
    }
    if (type == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>().ToIsoText();
    if (type == QMetaType::fromType<TDate>())
        return AValue.value<TDate>().ToText();
    if (type == QMetaType::fromType<TTime>())
        return AValue.value<TTime>().ToText();
    if (type == QMetaType::fromType<TEncodedString>())
        return AValue.value<TEncodedString>().Value();
    switch (type.id()) {
    case QMetaType::Bool:
        return BoolToText(AValue.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 prints as
        // 0.3.
        return QString::number(AValue.toDouble(), 'g', 15);
    default:
        return AValue.toString();
    }
}

// A date or time reads as its day count. Other values must convert to a number, else EConvertError
// is raised with the value's text in the message.
double ValueAsFloat(const QVariant& AValue)
{
    double days;
    if (DaysOf(AValue, days))
        return days;
    bool ok = false;
    const double result = AValue.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(ValueAsText(AValue)));
    return result;
}

namespace {

// A day count as a date-time of the range from 0001-01-01 to 9999-12-31.
TDateTime CheckedDateTime(double ADays)
{
    // The test for finite values is needed because NaN would pass both comparisons. The upper
    // bound is excluded, so that times within the last day still pass: 2958465.75 is accepted and
    // 2958466.0 is refused.
    if (!std::isfinite(ADays) || ADays < -693593.0 || ADays >= 2958466.0)
        throw EConvertError(QStringLiteral("Invalid argument to date encode: %1").arg(ADays));
    return TDateTime(ADays);
}

} // namespace

// Also accepts a plain number, or a text that reads as one, as a day count. The range check
// applies to both sources.
TDateTime ValueAsDateTime(const QVariant& AValue)
{
    double days = 0;
    if (!DaysOf(AValue, days)) {
        bool ok = false;
        days = AValue.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(ValueAsText(AValue)));
    }
    return CheckedDateTime(days);
}

// Recognises a QByteArray and nothing else. An empty array is still a stream, which differs from
// the missing result given for other types.
std::optional<QByteArray> ValueAsStream(const QVariant& AValue)
{
    if (AValue.metaType().id() == QMetaType::QByteArray)
        return AValue.toByteArray();
    return std::nullopt;
}

bool ValueAsBoolean(const QVariant& AValue)
{
    // A boolean reads as itself (its text, "True" or "False", would read back to the same value).
    if (AValue.metaType().id() == QMetaType::Bool)
        return AValue.toBool();
    // The integer 1 becomes the text "1" and reads as true; 2 becomes "2" and reads as false.
    return TextToBool(ValueAsText(AValue));
}

// Chooses the test by the type of the field, not by that of the value: the text "0" is empty for
// ftInteger but filled for ftString. The readers used for numbers and dates raise EConvertError
// for a value they cannot convert, so this test can fail with an error.
bool IsEmptyValue(const QVariant& AValue, TFieldType AFieldType)
{
    if (IsStringFieldType(AFieldType))
        return IsEmptyText(ValueAsText(AValue));
    if (IsDateTimeFieldType(AFieldType))
        return IsEmptyDate(ValueAsDateTime(AValue));
    if (IsIntegerFieldType(AFieldType))
        return IsZeroInteger(ValueAsInteger(AValue));
    if (IsFloatFieldType(AFieldType))
        return IsZeroFloat(ValueAsFloat(AValue));
    if (IsBooleanFieldType(AFieldType))
        return IsFalse(ValueAsBoolean(AValue));
    if (IsBlobFieldType(AFieldType)) {
        const auto stream = ValueAsStream(AValue);
        // A value that is no stream passes nullptr and therefore counts as not empty.
        // CopyObjectToDataSet then goes on to its stream branch and reports the mismatch instead
        // of clearing the field.
        return IsEmptyStream(stream ? &*stream : nullptr);
    }
    // Types outside the families, such as ftSmallint and ftWord, are judged by text. An integer 0
    // reads as "0", which is not empty, so such a field receives 0 where an ftInteger field would
    // become null.
    return IsEmptyText(ValueAsText(AValue));
}

// ---- Fields

void LoadBlobFromResource(TField& AField, const QString& AResourceName)
{
    AField.SetAsBytes(TResourceUtils::ReadResource(AResourceName));
}

void LoadStreamFromResource(QByteArray& AStream, const QString& AResourceName)
{
    AStream = TResourceUtils::ReadResource(AResourceName);
}

// Numeric fields count as true for exactly 1, so 2 and -1 give false. Other field types are left
// to the field's own Boolean reading.
bool FieldAsBooleanEx(const TField& AField)
{
    if (IsIntegerFieldType(AField.DataType()) || IsFloatFieldType(AField.DataType()) || AField.DataType() == ftSmallint
        || AField.DataType() == ftWord)
        return AField.AsLargeInt() == 1;
    return AField.AsBoolean();
}

TDateTime FieldDateOnly(const TField& AField) { return AField.AsDateTime().DateOnly(); }
TDateTime FieldTimeOnly(const TField& AField) { return AField.AsDateTime().TimeOnly(); }

// ---- Datasets

bool DataSetHasRecords(const TDataSet* ADataSet) { return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty(); }

bool DataSetFieldExists(const TDataSet& ADataSet, const QString& AFieldName)
{
    return ADataSet.FindField(AFieldName) != nullptr;
}

// AField is assigned in both cases, so a failed search sets it to nullptr.
bool TryFindField(const TDataSet& ADataSet, const QString& AFieldName, TField*& AField)
{
    AField = ADataSet.FindField(AFieldName);
    return AField != nullptr;
}

std::vector<TDataSet*> NestedDataSetList(const TDataSet& ADataSet) { return ADataSet.NestedDataSets(); }

namespace {

// Every source field into the same-named field of the row being edited; nested rows refilled in order.
void CopyFields(TDataSet& ATarget, TDataSet& ASource)
{
    for (int i = 0; i < ASource.FieldCount(); ++i) {
        TField* source = ASource.Fields(i);
        TField* target = ATarget.FindField(source->FieldName());
        // Fields without a writable, stored counterpart are passed over without an error, so the
        // two datasets may differ in structure.
        if (!target || target->ReadOnly() || target->IsCalculated() || source->IsCalculated())
            continue;
        if (source->DataType() == ftDataSet) {
            TDataSet* from = source->NestedDataSet();
            // Rows are copied from a nested dataset to a nested dataset; a field of another type
            // under the same name is left alone.
            TDataSet* to = target->DataType() == ftDataSet ? target->NestedDataSet() : nullptr;
            if (!from || !to)
                continue;
            // The old rows go first, so the target ends up with the source's rows alone. If the
            // source has none, the loop does nothing and the target stays empty.
            to->EmptyDataSet();
            ForEachRecord(*from, [&](TDataSet&) {
                to->Append();
                // The call recurses so that datasets nested inside these rows are copied as well.
                // ForEachRecord has already placed the source on the row to read.
                CopyFields(*to, *from);
                to->Post();
            });
            continue;
        }
        if (target->DataType() != ftDataSet)
            target->SetValue(source->Value());
    }
}

qint64 ValueAsInteger(const QVariant& AValue)
{
    bool ok = false;
    const qint64 result = AValue.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ValueAsText(AValue)));
    return result;
}

} // namespace

// Copies the current source row alone, into the current row (AEdit) or a new one, and posts it.
// Without a source row, the target is neither edited nor posted.
void CopyRecordFrom(TDataSet& ADataSet, TDataSet& ASource, bool AEdit)
{
    if (!DataSetHasRecords(&ASource))
        return;
    if (AEdit)
        ADataSet.Edit();
    else
        ADataSet.Insert();
    CopyFields(ADataSet, ASource);
    ADataSet.Post();
}

namespace {

// The property that each field of a dataset takes from records of one class. Loading a record with its
// lists fills many rows of the same datasets from records of the same classes, so the names are matched
// once per class and set of field names, not once per row.
struct TFieldProperties
{
    // Compared by address, and the property pointers below point into this table, so the table has
    // to outlive the cache entry.
    const TJsonPropertyTable* Table = nullptr;
    std::vector<QString> FieldNames;
    std::vector<const TJsonProperty*> Properties; // per field; null when the class has no such property
    std::vector<int> TypeIds;                     // per field, the property's type (0 without a property)
};

// The exact pass comes first, so a property spelled just like the field wins over one that differs
// from it in case.
const TJsonProperty* PropertyOfField(const TJsonPropertyTable& ATable, const QString& AFieldName)
{
    // Fields are mostly spelled as their properties: look for that first, then without regard to case.
    for (const TJsonProperty& candidate : ATable.Properties)
        if (candidate.Name == AFieldName)
            return &candidate;
    return ATable.Find(AFieldName);
}

// Returns the cached match for this table and these field names, or builds it. The reference stays
// good until its slot is reused, which happens at the latest on the eighth later miss on this
// thread.
const TFieldProperties& FieldProperties(const TDataSet& ADataSet, const TJsonPropertyTable& ATable)
{
    // A few datasets are filled at a time (a record and its nested lists); the oldest entry makes room.
    thread_local std::array<TFieldProperties, 8> entries;
    thread_local std::size_t next = 0;
    const auto count = static_cast<std::size_t>(ADataSet.FieldCount());
    for (const TFieldProperties& entry : entries) {
        // An unused entry has a null table and cannot match. Equal counts keep the index below
        // within FieldNames, and names are compared in order because the properties are found by
        // field position.
        if (entry.Table != &ATable || entry.FieldNames.size() != count)
            continue;
        bool same = true;
        for (std::size_t i = 0; same && i < count; ++i) {
            // The names are mostly the fields' own texts: the same data needs no comparison.
            const QString& name = ADataSet.Fields(static_cast<int>(i))->FieldName();
            // The entry holds its own share of the text, so the buffer cannot be freed and its
            // address taken by another name. That makes equal address and size enough.
            same = (entry.FieldNames[i].constData() == name.constData() && entry.FieldNames[i].size() == name.size())
                   || entry.FieldNames[i] == name;
        }
        if (same)
            return entry;
    }
    TFieldProperties& entry = entries[next];
    // Slots are filled in a ring: after slot 7, (7 + 1) % 8 gives slot 0 again.
    next = (next + 1) % entries.size();
    entry.Table = &ATable;
    entry.FieldNames.clear();
    entry.Properties.clear();
    entry.TypeIds.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const QString& name = ADataSet.Fields(static_cast<int>(i))->FieldName();
        const TJsonProperty* property = PropertyOfField(ATable, name);
        entry.FieldNames.push_back(name);
        entry.Properties.push_back(property);
        entry.TypeIds.push_back(property ? property->Property.metaType().id() : 0);
    }
    return entry;
}

// The text of an enumeration's name, made once per name: the rows loaded share it.
const QString& EnumerationName(const char* AName)
{
    // The hash compares addresses, not characters, so the names have to be lasting texts such as
    // those a meta-object returns. The reference returned is for immediate use, as a later
    // insertion may move the entries.
    thread_local QHash<const char*, QString> names;
    auto found = names.find(AName);
    if (found == names.end())
        found = names.insert(AName, QString::fromLatin1(AName));
    return *found;
}

// A property of one of the common types into a field of its own family, read straight from the member, by
// the rules of the general path in CopyObjectToDataSet (an empty value leaves the field null) without a
// QVariant between them; false when the general path is to copy it.
bool CopyNativeValue(TField& AField, const TJsonObject& AObject, const TJsonProperty& AProperty, int ATypeId)
{
    // The id of a type of our own is known only at run time, so it is fetched once and kept.
    static const int DateTimeTypeId = QMetaType::fromType<TDateTime>().id();
    const TFieldType type = AField.DataType();
    const void* gadget = AObject.GadgetPtr();
    if (ATypeId == QMetaType::QString) {
        QString value;
        // The field type is tested before the member is read, and the field is not touched before
        // false is returned. The general path can then start afresh, for instance for a text
        // property that goes into an integer field.
        if (!IsStringFieldType(type) || !ReadJsonMember(AProperty, gadget, &value))
            return false;
        if (IsEmptyText(value))
            AField.Clear();
        else
            AField.SetAsString(value);
    } else if (ATypeId == QMetaType::Int) {
        int value = 0;
        if (!IsIntegerFieldType(type) || !ReadJsonMember(AProperty, gadget, &value))
            return false;
        if (IsZeroInteger(value))
            AField.Clear();
        else
            AField.SetAsLargeInt(value);
    } else if (ATypeId == QMetaType::Double) {
        double value = 0;
        if (!IsFloatFieldType(type) || !ReadJsonMember(AProperty, gadget, &value))
            return false;
        if (IsZeroFloat(value))
            AField.Clear();
        else
            AField.SetAsFloat(value);
    } else if (ATypeId == QMetaType::Bool) {
        bool value = false;
        if (!IsBooleanFieldType(type) || !ReadJsonMember(AProperty, gadget, &value))
            return false;
        if (IsFalse(value))
            AField.Clear();
        else
            AField.SetAsBoolean(value);
    } else if (ATypeId == DateTimeTypeId) {
        TDateTime value;
        if (!IsDateTimeFieldType(type) || !ReadJsonMember(AProperty, gadget, &value))
            return false;
        // An out-of-range value raises EConvertError here, so both paths refuse the same dates.
        const TDateTime checked = CheckedDateTime(value.Value()); // its range, as the general path
        if (IsEmptyDate(checked))
            AField.Clear();
        else
            AField.SetAsDateTime(checked);
    } else if (AProperty.Kind == TJsonPropertyKind::Enumeration) {
        // An enumeration as its name, as ValueAsText names it; a value without a name is left to it.
        int value = 0;
        // The member is read straight into an int, so an enumeration of another size, such as one
        // byte, has to take the general path.
        if (!IsStringFieldType(type) || AProperty.Property.metaType().sizeOf() != sizeof value
            || !ReadJsonMember(AProperty, gadget, &value))
            return false;
        const char* name = AProperty.Enumerator.valueToKey(value);
        if (!name)
            return false;
        // There is no test for emptiness: the value 0 has a name like the others and is stored as
        // that name, not as null.
        AField.SetAsString(EnumerationName(name));
    } else {
        return false;
    }
    return true;
}

} // namespace

// Fills the fields of the row being edited from the properties of the same name. Fields without a
// property, ignored, read-only, calculated and nested ones keep what they hold. The row has to be
// in edit or insert state already, as AppendFromObject and EditFromObject arrange, and posting is
// left to the caller.
void CopyObjectToDataSet(TDataSet& ADataSet, const TJsonObject& AObject, const QStringList& AIgnoredNames)
{
    const TJsonPropertyTable& table = TJsonSerializer::Table(AObject.metaObject());
    const TFieldProperties& matched = FieldProperties(ADataSet, table);
    const std::vector<const TJsonProperty*>& properties = matched.Properties;
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        TField& field = *ADataSet.Fields(i);
        if (!AIgnoredNames.isEmpty() && IndexOfText(field.FieldName(), AIgnoredNames) >= 0)
            continue;
        if (field.ReadOnly() || field.IsCalculated() || field.DataType() == ftDataSet)
            continue;
        // The list was built in field order for this dataset, so the field's index finds its
        // property.
        const TJsonProperty* property = properties[static_cast<std::size_t>(i)];
        if (!property)
            continue;
        // An error in one field is raised again with the class and field names added. Fields
        // copied before it keep their new values, as nothing is undone here.
        try {
            if (CopyNativeValue(field, AObject, *property, matched.TypeIds[static_cast<std::size_t>(i)]))
                continue;
            const QVariant value = TRttiUtils::GetPropertyValue(&AObject, property);
            const TFieldType type = field.DataType();
            // The integer 0 or a text of blanks turns an ftInteger or ftString field null.
            // FillObjectFromDataSet gives 0 or the empty text back for it.
            if (IsEmptyValue(value, type))
                field.Clear();
            else if (IsStringFieldType(type))
                field.SetAsString(ValueAsText(value));
            else if (IsIntegerFieldType(type) || type == ftSmallint || type == ftWord) {
                field.SetAsLargeInt(ValueAsInteger(value));
            } else if (IsFloatFieldType(type))
                field.SetAsFloat(ValueAsFloat(value));
            else if (IsDateTimeFieldType(type))
                field.SetAsDateTime(ValueAsDateTime(value));
            else if (IsBooleanFieldType(type))
                field.SetAsBoolean(ValueAsBoolean(value));
            else {
                // Blob fields arrive here, as does a type that none of the branches above takes.
                // The value has to be a byte array.
                const auto stream = ValueAsStream(value);
                if (!stream)
                    throw Exception(QStringLiteral("The property holds no stream"));
                field.SetAsBytes(*stream);
            }
        } catch (const std::exception& e) {
            throw Exception(QStringLiteral("Error on copying property of %1, field %2: %3")
                                .arg(AObject.ClassName(), field.FieldName(), ExceptionMessage(e)));
        }
    }
}

// Runs over the properties, not the fields, so a property without a field keeps its value. Without
// a current record the object is left as it was.
void FillObjectFromDataSet(const TDataSet& ADataSet, TJsonObject& AObject, const QStringList& AIgnoredNames)
{
    if (!DataSetHasRecords(&ADataSet))
        return;
    for (const TJsonProperty& property : TJsonSerializer::Table(AObject.metaObject()).Properties) {
        if (!property.Writable)
            continue;
        TField* field = ADataSet.FindField(property.Name);
        if (!field || IndexOfText(property.Name, AIgnoredNames) >= 0 || field->DataType() == ftDataSet)
            continue;
        if (IsBlobFieldType(field->DataType())) {
            // A blob field feeds stream properties and no others. A null blob gives empty bytes,
            // so that earlier content does not remain in the object.
            if (property.Kind == TJsonPropertyKind::Stream)
                TRttiUtils::SetPropertyValue(&AObject, &property, field->IsNull() ? QByteArray() : field->AsBytes());
            continue;
        }
        // A null field still sets its property, to 0, false, the empty text or a default
        // date-time, so values from an earlier row do not survive when an object is filled again.
        const bool null = field->IsNull();
        QVariant value;
        // The reading follows the property's kind, so an integer field that meets a text property
        // is read with AsString.
        const TFieldType kind = PropertyFieldType(property);
        if (IsStringFieldType(kind))
            value = null ? QString() : field->AsString();
        else if (IsDateTimeFieldType(kind))
            value = QVariant::fromValue(null ? TDateTime() : field->AsDateTime());
        else if (IsIntegerFieldType(kind))
            value = null ? 0 : field->AsInteger();
        else if (IsFloatFieldType(kind))
            value = null ? 0.0 : field->AsFloat();
        else if (IsBooleanFieldType(kind))
            value = null ? false : FieldAsBooleanEx(*field);
        else if (property.Kind == TJsonPropertyKind::Enumeration)
            value = null ? QString() : field->AsString(); // the first value, or the value of that name
        else
            continue; // objects and lists are never replaced
        TRttiUtils::SetPropertyValue(&AObject, &property, value);
    }
}

// Inserts a row after the current one and fills it. AProc runs after the copy and before the post,
// so it can complete or override the copied fields.
void AppendFromObject(TDataSet& ADataSet, const TJsonObject& AObject, const QStringList& AIgnoredNames, bool APost,
                      const TDataSetProc& AProc)
{
    // A row still being edited is posted first, so its changes are kept. This includes a row that
    // an earlier call with APost false left open.
    if (ADataSet.IsEditing())
        ADataSet.Post();
    ADataSet.InsertAfterCurrent();
    CopyObjectToDataSet(ADataSet, AObject, AIgnoredNames);
    if (AProc)
        AProc(ADataSet);
    if (APost)
        ADataSet.Post();
}

void EditFromObject(TDataSet& ADataSet, const TJsonObject& AObject, const QStringList& AIgnoredNames, bool APost,
                    const TDataSetProc& AProc)
{
    // An edit already under way is continued, so changes made to the row before this call are
    // posted together with the copied ones.
    if (!ADataSet.IsEditing())
        ADataSet.Edit();
    CopyObjectToDataSet(ADataSet, AObject, AIgnoredNames);
    if (AProc)
        AProc(ADataSet);
    if (APost)
        ADataSet.Post();
}

// Adds one row per list item, in list order, and posts each before the next is started. An error
// ends the loop, and the rows posted before it stay.
void AppendFromList(TDataSet& ADataSet, const TObjectListBase& AList, const QStringList& AIgnoredNames,
                    const TDataSetProc& AProc)
{
    for (qsizetype i = 0; i < AList.Count(); ++i)
        AppendFromObject(ADataSet, *AList.ItemAt(i), AIgnoredNames, true, AProc);
}

// Calls AProc with the dataset placed on each record in turn, then returns to the record that was
// current before. The loop moves on from wherever AProc leaves the dataset, so a procedure that
// moves it changes which records are visited.
void ForEachRecord(TDataSet& ADataSet, const TDataSetProc& AProc)
{
    if (!AProc || !DataSetHasRecords(&ADataSet))
        return;
    const TBookmark bookmark = ADataSet.GetBookmark();
    ADataSet.DisableControls();
    // The bookmark is tested first because AProc may have deleted the record it marks; the dataset
    // then stays where the loop ended.
    const auto restore = [&] {
        if (ADataSet.BookmarkValid(bookmark))
            ADataSet.GotoBookmark(bookmark);
    };
    try {
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            AProc(ADataSet);
    } catch (...) {
        try {
            restore();
        } catch (...) {
            // The procedure's error is the one to report.
        }
        // Each way out calls EnableControls once to match the DisableControls above, and does so
        // after the attempt to restore the position.
        ADataSet.EnableControls();
        throw;
    }
    try {
        restore();
    } catch (...) {
        ADataSet.EnableControls();
        throw;
    }
    ADataSet.EnableControls();
}

// Creates an object of the class and fills it from the current record. The checks come in order:
// no record or no class gives nullptr before the registry is asked, so an unregistered class
// raises an error only when there is a record to read.
std::unique_ptr<TJsonObject> DataSetToObject(const TDataSet& ADataSet, const QMetaObject* AClass,
                                             const QStringList& AIgnoredNames)
{
    if (!DataSetHasRecords(&ADataSet) || !AClass)
        return nullptr;
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(AClass);
    if (!entry)
        throw Exception(QStringLiteral("Object class \"%1\" not found!").arg(QString::fromLatin1(AClass->className())));
    std::unique_ptr<TJsonObject> result = entry->Factory();
    FillObjectFromDataSet(ADataSet, *result, AIgnoredNames);
    return result;
}

// Goes depth first: the change logs of nested datasets are merged before that of the dataset
// holding them.
void MergeChangeLogDeep(TDataSet& ADataSet)
{
    for (TDataSet* nested : ADataSet.NestedDataSets())
        MergeChangeLogDeep(*nested);
    ADataSet.MergeChangeLog();
}

void EnableControlsDeep(TDataSet& ADataSet)
{
    for (TDataSet* nested : ADataSet.NestedDataSets())
        EnableControlsDeep(*nested);
    ADataSet.EnableControls();
}

// Counterpart of EnableControlsDeep over the same tree of nested datasets. Callers should pair the
// two, so that no nested dataset is left disabled.
void DisableControlsDeep(TDataSet& ADataSet)
{
    for (TDataSet* nested : ADataSet.NestedDataSets())
        DisableControlsDeep(*nested);
    ADataSet.DisableControls();
}

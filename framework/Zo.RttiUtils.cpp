/*
 * Reads, writes and copies properties of JSON objects through the property tables that
 * TJsonSerializer supplies for their meta-objects. Access by name first finds the table entry,
 * then takes the same path as access by entry. Writes pass through Convert, which brings the value
 * to the property's type or raises. CopyProperties joins lookup, read and write for each matching
 * property.
 */
#include "Zo.RttiUtils.h"

#include "Zo.DateTime.h"
#include "Zo.Functions.h"
#include "Zo.JSon.Types.h"

#include <QDateTime>

namespace {

// A list property is read as a pointer to its list, so copying the value would not copy the items.
bool IsCopyable(const TJsonProperty& AProperty)
{
    switch (AProperty.Kind) {
    case TJsonPropertyKind::ObjectList:
    case TJsonPropertyKind::Object:
    case TJsonPropertyKind::Unsupported:
        return false;
    default:
        return AProperty.Readable && AProperty.Writable;
    }
}

double DateTimeNumber(const QVariant& AValue, bool& AOk)
{
    AOk = true;
    const QMetaType type = AValue.metaType();
    if (type == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>().Value();
    if (type == QMetaType::fromType<TDate>())
        return AValue.value<TDate>().Value();
    if (type == QMetaType::fromType<TTime>())
        return AValue.value<TTime>().Value();
    switch (type.id()) {
    case QMetaType::QDateTime:
        return TDateTime::FromQDateTime(AValue.toDateTime()).Value();
    case QMetaType::QDate:
        return TDateTime::FromDateAndTime(AValue.toDate()).Value();
    case QMetaType::QTime:
        return TTime::FromQTime(AValue.toTime()).Value();
    case QMetaType::QString: {
        TDateTime value;
        AOk = TDateTime::TryFromIsoText(AValue.toString(), value);
        return value.Value();
    }
    default:
        return AValue.toDouble(&AOk);
    }
}

// Null or invalid input never raises. A value already of the target type passes unchanged, so an
// enumeration value of the right type is not checked against its keys.
QVariant Convert(const TJsonProperty& AProperty, const QVariant& AValue)
{
    const QMetaType target = AProperty.Property.metaType();
    if (!AValue.isValid() || AValue.isNull())
        return QVariant(target); // the type's empty value
    if (AValue.metaType() == target)
        return AValue;
    bool ok = true;
    switch (AProperty.Kind) {
    case TJsonPropertyKind::Enumeration: {
        int ordinal = 0;
        // Text is taken as a name, never as an ordinal: "2" is looked up as a key. An unknown name
        // raises inside EnumValueOf, so ok stays true on this branch.
        if (AValue.metaType().id() == QMetaType::QString)
            ordinal = TRttiUtils::EnumValueOf(AProperty.Enumerator, AValue.toString());
        else {
            ordinal = AValue.toInt(&ok);
            // valueToKey gives null for a number without a key: with values 0 to 2, the ordinal 5
            // is refused.
            if (ok && !AProperty.Enumerator.valueToKey(ordinal))
                ok = false;
        }
        // QVariant copies a value of the target type out of the int's memory, which relies on the
        // enumeration being stored as an int.
        if (ok)
            return QVariant(target, &ordinal);
        break;
    }
    case TJsonPropertyKind::DateTime: {
        const double number = DateTimeNumber(AValue, ok);
        if (ok)
            return QVariant::fromValue(TDateTime(number));
        break;
    }
    case TJsonPropertyKind::Date: {
        const double number = DateTimeNumber(AValue, ok);
        if (ok)
            return QVariant::fromValue(TDate(number));
        break;
    }
    case TJsonPropertyKind::Time: {
        const double number = DateTimeNumber(AValue, ok);
        if (ok)
            return QVariant::fromValue(TTime(number));
        break;
    }
    case TJsonPropertyKind::EncodedString:
        return QVariant::fromValue(TEncodedString(AValue.toString()));
    default: {
        // convert works in place, so a copy is converted and AValue keeps its text for the error
        // message.
        QVariant converted = AValue;
        if (converted.convert(target))
            return converted;
        ok = false;
        break;
    }
    }
    // Reached only after a failed conversion, as each successful branch has returned.
    throw Exception(QStringLiteral("Invalid value for property %1: %2 does not convert to %3")
                        .arg(AProperty.Name, AValue.toString(), QLatin1String(target.name())));
}

} // namespace

// The result is null both for a null object and for an unknown name; PropertyExists raises on the
// null object to keep the two apart.
const TJsonProperty* TRttiUtils::FindProperty(const TJsonObject* AObject, const QString& APropertyName)
{
    if (!AObject)
        return nullptr;
    return TJsonSerializer::Table(AObject->metaObject()).Find(APropertyName);
}

bool TRttiUtils::PropertyExists(const TJsonObject* AObject, const QString& APropertyName)
{
    if (!AObject)
        throw Exception(QStringLiteral("PropertyExists needs an object"));
    return FindProperty(AObject, APropertyName) != nullptr;
}

QVariant TRttiUtils::GetPropertyValue(const TJsonObject* AObject, const TJsonProperty* AProperty)
{
    if (!AObject || !AProperty)
        return {};
    return AProperty->Property.readOnGadget(AObject->GadgetPtr());
}

QVariant TRttiUtils::GetPropertyValue(const TJsonObject* AObject, const QString& APropertyName)
{
    QVariant value;
    TryGetPropertyValue(AObject, APropertyName, value);
    return value;
}

// AValue is assigned in either case, so nothing stale survives a miss. True tells that the
// property exists, not that its value is filled.
bool TRttiUtils::TryGetPropertyValue(const TJsonObject* AObject, const QString& APropertyName, QVariant& AValue)
{
    const TJsonProperty* property = FindProperty(AObject, APropertyName);
    if (!property) {
        AValue = QVariant();
        return false;
    }
    AValue = GetPropertyValue(AObject, property);
    return true;
}

void TRttiUtils::SetPropertyValue(TJsonObject* AObject, const TJsonProperty* AProperty, const QVariant& AValue)
{
    // An unknown name arrives here from the overload below as a null property, so it is ignored
    // without an error.
    if (!AObject || !AProperty)
        return;
    // Convert runs before the write, so a value that does not fit raises with the property still
    // unchanged.
    if (!AProperty->Property.writeOnGadget(AObject->GadgetPtr(), Convert(*AProperty, AValue)))
        throw Exception(
            QStringLiteral("Property %1 of %2 cannot be written").arg(AProperty->Name, AObject->ClassName()));
}

void TRttiUtils::SetPropertyValue(TJsonObject* AObject, const QString& APropertyName, const QVariant& AValue)
{
    SetPropertyValue(AObject, FindProperty(AObject, APropertyName), AValue);
}

void TRttiUtils::CopyProperties(const TJsonObject* ASource, TJsonObject* ATarget, const QStringList& AIgnoredPropNames)
{
    if (!ASource || !ATarget)
        return;
    const TJsonPropertyTable& sourceTable = TJsonSerializer::Table(ASource->metaObject());
    for (const auto& property : TJsonSerializer::Table(ATarget->metaObject()).Properties) {
        if (!IsCopyable(property))
            continue;
        if (IndexOfText(property.Name, AIgnoredPropNames) >= 0)
            continue;
        const TJsonProperty* source = sourceTable.Find(property.Name);
        if (!source || !source->Readable)
            continue;
        // Types may differ between the two classes, for example text feeding an enumeration, since
        // the value is converted. If one raises, the properties copied before it keep their new
        // values.
        SetPropertyValue(ATarget, &property, GetPropertyValue(ASource, source));
    }
}

bool TRttiUtils::IsObjectListProperty(const TJsonProperty* AProperty)
{
    return AProperty && AProperty->Kind == TJsonPropertyKind::ObjectList;
}

TObjectListBase* TRttiUtils::GetObjectListPropertyFromObject(const TJsonObject* AObject, const QString& AItemClassName)
{
    if (!AObject)
        return nullptr;
    for (const auto& property : TJsonSerializer::Table(AObject->metaObject()).Properties) {
        if (!IsObjectListProperty(&property))
            continue;
        auto* list = GetPropertyValue(AObject, &property).value<TObjectListBase*>();
        // A null list is passed over, so a later list property can still match.
        if (!list)
            continue;
        // The class's own spelling is compared first, without making a text of it.
        const char* name = list->ItemMetaObject()->className();
        if (QLatin1StringView(name) == AItemClassName || SameTextTrim(QString::fromLatin1(name), AItemClassName))
            return list;
    }
    return nullptr;
}

int TRttiUtils::EnumValueOf(const QMetaEnum& AEnum, const QString& AText)
{
    const QString text = TrimText(AText);
    // Blank text gives the first declared value, which need not be 0: keys A = 5 and B = 6 give 5.
    // An enumeration without keys gives 0.
    if (text.isEmpty())
        return AEnum.keyCount() > 0 ? AEnum.value(0) : 0;
    // Here i is the key's position, and value(i) its number; with A = 5 and B = 6, "b" matches at
    // position 1 and gives 6.
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (SameTextTrim(text, QLatin1String(AEnum.key(i))))
            return AEnum.value(i);
    throw Exception(QStringLiteral("\"%1\" is not a value of %2").arg(text, QLatin1String(AEnum.name())));
}

#include "Zo.JSon.Serializers.h"

#include "Zo.DateTime.h"
#include "Zo.JSon.Types.h"
#include "Zo.Json.Exceptions.h"
#include <QStringDecoder>

#include <QHash>
#include <QLocale>
#include <QReadWriteLock>

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {

QString TrimmedKey(const QString& AName)
{
    qsizetype begin = 0, end = AName.size();
    while (begin < end && AName.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && AName.at(end - 1).unicode() <= 0x20)
        --end;
    return AName.mid(begin, end - begin);
}

TJsonPropertyKind KindOf(const QMetaProperty& AProperty)
{
    if (AProperty.isEnumType())
        return TJsonPropertyKind::Enumeration;
    const QMetaType type = AProperty.metaType();
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TJsonPropertyKind::Integer;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return TJsonPropertyKind::LargeInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return TJsonPropertyKind::Float;
    case QMetaType::Bool:
        return TJsonPropertyKind::Boolean;
    case QMetaType::QString:
        return TJsonPropertyKind::Text;
    case QMetaType::QByteArray:
        return TJsonPropertyKind::Stream;
    default:
        break;
    }
    if (type == QMetaType::fromType<TDateTime>())
        return TJsonPropertyKind::DateTime;
    if (type == QMetaType::fromType<TDate>())
        return TJsonPropertyKind::Date;
    if (type == QMetaType::fromType<TTime>())
        return TJsonPropertyKind::Time;
    if (type == QMetaType::fromType<TEncodedString>())
        return TJsonPropertyKind::EncodedString;
    if (type == QMetaType::fromType<TStringDictionary>())
        return TJsonPropertyKind::Dictionary;
    if (type == QMetaType::fromType<TObjectListBase*>())
        return TJsonPropertyKind::ObjectList;
    if (type == QMetaType::fromType<TJsonObject*>())
        return TJsonPropertyKind::Object;
    if ((type.flags() & QMetaType::PointerToGadget) && type.metaObject()
        && type.metaObject()->inherits(&TJsonObject::staticMetaObject))
        return TJsonPropertyKind::Object;
    return TJsonPropertyKind::Unsupported;
}

bool HoldsObject(TJsonPropertyKind AKind)
{
    return AKind == TJsonPropertyKind::ObjectList || AKind == TJsonPropertyKind::Object;
}

TJsonPropertyTable BuildTable(const QMetaObject* AMetaObject)
{
    TJsonPropertyTable table;
    table.MetaObject = AMetaObject;
    for (int i = 0; i < AMetaObject->propertyCount(); ++i) {
        const QMetaProperty property = AMetaObject->property(i);
        TJsonProperty entry;
        entry.Property = property;
        entry.Name = QString::fromLatin1(property.name());
        entry.Kind = KindOf(property);
        entry.Readable = property.isReadable();
        entry.Writable = property.isWritable();
        if (entry.Kind == TJsonPropertyKind::Enumeration)
            entry.Enumerator = property.enumerator();
        const bool travels = entry.Name.compare(QLatin1String("Parent"), Qt::CaseInsensitive) != 0
            && entry.Name.compare(QLatin1String("Owner"), Qt::CaseInsensitive) != 0;
        // A read-only property travels only when it holds an object; it is then filled in place.
        entry.Written = travels && entry.Readable && (entry.Writable || HoldsObject(entry.Kind));
        entry.Read = travels && (entry.Writable || HoldsObject(entry.Kind));
        // Keys are the property names with their first letter in capitals.
        QString key = entry.Name;
        if (!key.isEmpty())
            key[0] = key[0].toUpper();
        QByteArray escaped;
        TJsonSerializer::WriteString(escaped, key);
        entry.Key = escaped + ':';
        table.Properties.push_back(std::move(entry));
    }
    return table;
}

[[noreturn]] void Fail(const QString& AMessage) { throw EJsonException(AMessage); }

QString JsonTypeName(const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    default:
        return QStringLiteral("null");
    }
}

[[noreturn]] void FailType(const TJsonProperty& AProperty, const QJsonValue& AValue, const char* AExpected)
{
    Fail(QStringLiteral("Invalid value for property \"%1\": expected %2, found %3")
             .arg(AProperty.Name, QLatin1String(AExpected), JsonTypeName(AValue)));
}

void AppendNumber(QByteArray& AOut, double AValue, const TJsonProperty& AProperty)
{
    if (!std::isfinite(AValue))
        Fail(QStringLiteral("Property \"%1\" holds a number that JSON cannot represent").arg(AProperty.Name));
    AOut += QByteArray::number(AValue, 'g', QLocale::FloatingPointShortest);
}

TJsonObject* ObjectOf(const QVariant& AValue)
{
    if (!AValue.isValid())
        return nullptr;
    return static_cast<TJsonObject*>(*static_cast<void* const*>(AValue.constData()));
}

TObjectListBase* ListOf(const QVariant& AValue)
{
    return AValue.isValid() ? AValue.value<TObjectListBase*>() : nullptr;
}

void WriteProperty(QByteArray& AOut, const TJsonProperty& AProperty, const void* AGadget)
{
    const QVariant value = AProperty.Property.readOnGadget(AGadget);
    switch (AProperty.Kind) {
    case TJsonPropertyKind::Integer:
        AOut += QByteArray::number(value.toInt());
        break;
    case TJsonPropertyKind::LargeInteger:
        if (AProperty.Property.metaType().id() == QMetaType::ULongLong)
            AOut += QByteArray::number(value.toULongLong());
        else
            AOut += QByteArray::number(value.toLongLong());
        break;
    case TJsonPropertyKind::Float:
        AppendNumber(AOut, value.toDouble(), AProperty);
        break;
    case TJsonPropertyKind::Boolean:
        AOut += value.toBool() ? "true" : "false";
        break;
    case TJsonPropertyKind::Text:
        TJsonSerializer::WriteString(AOut, value.toString());
        break;
    case TJsonPropertyKind::Enumeration: {
        const int ordinal = *static_cast<const int*>(value.constData());
        const char* key = AProperty.Enumerator.valueToKey(ordinal);
        if (!key)
            Fail(QStringLiteral("Property \"%1\" holds %2, which names no value of %3")
                     .arg(AProperty.Name)
                     .arg(ordinal)
                     .arg(QLatin1String(AProperty.Enumerator.name())));
        AOut += '"';
        AOut += key;
        AOut += '"';
        break;
    }
    case TJsonPropertyKind::DateTime: {
        const auto dateTime = value.value<TDateTime>();
        if (!std::isfinite(dateTime.Value()))
            Fail(QStringLiteral("Property \"%1\" holds an invalid date-time").arg(AProperty.Name));
        TJsonSerializer::WriteString(AOut, dateTime.IsZero() ? QString() : dateTime.ToIsoText());
        break;
    }
    case TJsonPropertyKind::Date:
        TJsonSerializer::WriteString(AOut, value.value<TDate>().ToText());
        break;
    case TJsonPropertyKind::Time:
        TJsonSerializer::WriteString(AOut, value.value<TTime>().ToText());
        break;
    case TJsonPropertyKind::Stream:
        AOut += '"';
        AOut += TStreamSerializer::Encode(value.toByteArray());
        AOut += '"';
        break;
    case TJsonPropertyKind::EncodedString:
        TJsonSerializer::WriteString(AOut, TEncodedStringSerializer::Encode(value.value<TEncodedString>().Value()));
        break;
    case TJsonPropertyKind::Dictionary: {
        AOut += '{';
        bool first = true;
        const TStringDictionary dictionary = value.value<TStringDictionary>();
        for (const auto& entry : dictionary.Entries()) {
            if (!first)
                AOut += ',';
            first = false;
            TJsonSerializer::WriteString(AOut, entry.first);
            AOut += ':';
            TJsonSerializer::WriteString(AOut, entry.second);
        }
        AOut += '}';
        break;
    }
    case TJsonPropertyKind::ObjectList: {
        const TObjectListBase* list = ListOf(value);
        if (list)
            TJsonSerializer::WriteList(AOut, *list);
        else
            AOut += "null";
        break;
    }
    case TJsonPropertyKind::Object: {
        const TJsonObject* object = ObjectOf(value);
        if (object)
            TJsonSerializer::WriteObject(AOut, *object);
        else
            AOut += "null";
        break;
    }
    case TJsonPropertyKind::Unsupported:
        Fail(QStringLiteral("Property \"%1\" has a type that does not travel in JSON (%2)")
                 .arg(AProperty.Name, QLatin1String(AProperty.Property.typeName())));
    }
}

int ReadInteger(const TJsonProperty& AProperty, const QJsonValue& AValue, double AMin, double AMax)
{
    if (!AValue.isDouble())
        FailType(AProperty, AValue, "a number");
    const double number = AValue.toDouble();
    if (std::trunc(number) != number)
        Fail(QStringLiteral("Invalid value for property \"%1\": %2 is not an integer")
                 .arg(AProperty.Name, QString::number(number, 'g', 17)));
    if (number < AMin || number > AMax)
        Fail(QStringLiteral("Invalid value for property \"%1\": %2 is out of range")
                 .arg(AProperty.Name, QString::number(number, 'g', 17)));
    return static_cast<int>(number);
}

void Store(const TJsonProperty& AProperty, void* AGadget, const QVariant& AValue)
{
    if (!AProperty.Property.writeOnGadget(AGadget, AValue))
        Fail(QStringLiteral("Property \"%1\" could not be written").arg(AProperty.Name));
}

bool IsEmptyContainer(const QJsonValue& AValue)
{
    return AValue.isNull() || AValue.isUndefined() || (AValue.isObject() && AValue.toObject().isEmpty())
        || (AValue.isArray() && AValue.toArray().isEmpty());
}

void ReadProperty(const TJsonProperty& AProperty, void* AGadget, const QJsonValue& AValue)
{
    switch (AProperty.Kind) {
    case TJsonPropertyKind::Integer: {
        double min = std::numeric_limits<int>::min(), max = std::numeric_limits<int>::max();
        switch (AProperty.Property.metaType().id()) {
        case QMetaType::Short:
            min = -32768, max = 32767;
            break;
        case QMetaType::UShort:
            min = 0, max = 65535;
            break;
        case QMetaType::SChar:
        case QMetaType::Char:
            min = -128, max = 127;
            break;
        case QMetaType::UChar:
            min = 0, max = 255;
            break;
        default:
            break;
        }
        QVariant value(ReadInteger(AProperty, AValue, min, max));
        value.convert(AProperty.Property.metaType());
        Store(AProperty, AGadget, value);
        break;
    }
    case TJsonPropertyKind::LargeInteger: {
        if (!AValue.isDouble())
            FailType(AProperty, AValue, "a number");
        const double number = AValue.toDouble();
        if (std::trunc(number) != number || number < -9.2233720368547758e18 || number >= 9.2233720368547758e18)
            Fail(QStringLiteral("Invalid value for property \"%1\": %2 is not a 64-bit integer")
                     .arg(AProperty.Name, QString::number(number, 'g', 17)));
        const qint64 integer = AValue.toInteger(static_cast<qint64>(number));
        const int typeId = AProperty.Property.metaType().id();
        if ((typeId == QMetaType::UInt || typeId == QMetaType::ULongLong || typeId == QMetaType::ULong) && integer < 0)
            Fail(QStringLiteral("Invalid value for property \"%1\": %2 is out of range").arg(AProperty.Name).arg(integer));
        if (typeId == QMetaType::UInt && integer > std::numeric_limits<uint>::max())
            Fail(QStringLiteral("Invalid value for property \"%1\": %2 is out of range").arg(AProperty.Name).arg(integer));
        QVariant value(integer);
        value.convert(AProperty.Property.metaType());
        Store(AProperty, AGadget, value);
        break;
    }
    case TJsonPropertyKind::Float: {
        if (!AValue.isDouble())
            FailType(AProperty, AValue, "a number");
        QVariant value(AValue.toDouble());
        value.convert(AProperty.Property.metaType());
        Store(AProperty, AGadget, value);
        break;
    }
    case TJsonPropertyKind::Boolean:
        if (!AValue.isBool())
            FailType(AProperty, AValue, "a boolean");
        Store(AProperty, AGadget, QVariant(AValue.toBool()));
        break;
    case TJsonPropertyKind::Text:
        if (!AValue.isString())
            FailType(AProperty, AValue, "a string");
        Store(AProperty, AGadget, QVariant(AValue.toString()));
        break;
    case TJsonPropertyKind::Enumeration: {
        if (!AValue.isString())
            FailType(AProperty, AValue, "a string");
        const QString name = TrimmedKey(AValue.toString());
        const QMetaEnum& enumerator = AProperty.Enumerator;
        int ordinal = -1;
        bool found = false;
        for (int i = 0; i < enumerator.keyCount() && !found; ++i) {
            if (name.compare(QLatin1String(enumerator.key(i)), Qt::CaseInsensitive) == 0) {
                ordinal = enumerator.value(i);
                found = true;
            }
        }
        if (!found)
            Fail(QStringLiteral("Invalid value for property \"%1\": \"%2\" names no value of %3")
                     .arg(AProperty.Name, name, QLatin1String(enumerator.name())));
        Store(AProperty, AGadget, QVariant(AProperty.Property.metaType(), &ordinal));
        break;
    }
    case TJsonPropertyKind::DateTime: {
        if (!AValue.isString())
            FailType(AProperty, AValue, "a date-time string");
        const QString text = AValue.toString();
        TDateTime value;
        if (!text.trimmed().isEmpty() && !TDateTime::TryFromIsoText(text, value))
            Fail(QStringLiteral("Invalid value for property \"%1\": \"%2\" is not a date-time").arg(AProperty.Name, text));
        Store(AProperty, AGadget, QVariant::fromValue(value));
        break;
    }
    case TJsonPropertyKind::Date: {
        if (!AValue.isString())
            FailType(AProperty, AValue, "a date string");
        const QString text = AValue.toString();
        TDate value;
        if (!text.trimmed().isEmpty() && !TDate::TryFromText(text, value))
            Fail(QStringLiteral("Invalid value for property \"%1\": \"%2\" is not a date").arg(AProperty.Name, text));
        Store(AProperty, AGadget, QVariant::fromValue(value));
        break;
    }
    case TJsonPropertyKind::Time: {
        if (!AValue.isString())
            FailType(AProperty, AValue, "a time string");
        const QString text = AValue.toString();
        TTime value;
        if (!text.trimmed().isEmpty() && !TTime::TryFromText(text, value))
            Fail(QStringLiteral("Invalid value for property \"%1\": \"%2\" is not a time").arg(AProperty.Name, text));
        Store(AProperty, AGadget, QVariant::fromValue(value));
        break;
    }
    case TJsonPropertyKind::Stream: {
        if (!AValue.isString())
            FailType(AProperty, AValue, "a Base64 string");
        QByteArray bytes;
        if (!TStreamSerializer::TryDecode(AValue.toString(), bytes))
            Fail(QStringLiteral("Invalid value for property \"%1\": not Base64").arg(AProperty.Name));
        Store(AProperty, AGadget, QVariant(bytes));
        break;
    }
    case TJsonPropertyKind::EncodedString: {
        if (!AValue.isString())
            FailType(AProperty, AValue, "a Base64 string");
        Store(AProperty, AGadget, QVariant::fromValue(TEncodedString(TEncodedStringSerializer::Decode(AValue.toString()))));
        break;
    }
    case TJsonPropertyKind::Dictionary: {
        if (!AValue.isObject())
            FailType(AProperty, AValue, "an object");
        TStringDictionary dictionary;
        const QJsonObject object = AValue.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue entry = it.value();
            if (entry.isString())
                dictionary.AddOrSetValue(it.key(), entry.toString());
            else if (entry.isDouble())
                dictionary.AddOrSetValue(it.key(), QString::number(entry.toDouble(), 'g', 17));
            else if (entry.isBool())
                dictionary.AddOrSetValue(it.key(), entry.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (!entry.isNull())
                Fail(QStringLiteral("Invalid value for property \"%1\": entry \"%2\" is not a text").arg(AProperty.Name, it.key()));
        }
        Store(AProperty, AGadget, QVariant::fromValue(dictionary));
        break;
    }
    case TJsonPropertyKind::ObjectList: {
        if (!AValue.isArray())
            FailType(AProperty, AValue, "an array");
        TObjectListBase* list = ListOf(AProperty.Property.readOnGadget(AGadget));
        if (list)
            TJsonSerializer::ReadList(*list, AValue.toArray());
        break;
    }
    case TJsonPropertyKind::Object: {
        if (!AValue.isObject())
            FailType(AProperty, AValue, "an object");
        TJsonObject* object = ObjectOf(AProperty.Property.readOnGadget(AGadget));
        if (object)
            TJsonSerializer::ReadObject(*object, AValue.toObject());
        break;
    }
    case TJsonPropertyKind::Unsupported:
        Fail(QStringLiteral("Property \"%1\" has a type that does not travel in JSON (%2)")
                 .arg(AProperty.Name, QLatin1String(AProperty.Property.typeName())));
    }
}

} // namespace

const TJsonProperty* TJsonPropertyTable::Find(const QString& AName) const
{
    const QString name = TrimmedKey(AName);
    for (const auto& property : Properties)
        if (property.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}

const TJsonPropertyTable& TJsonSerializer::Table(const QMetaObject* AMetaObject)
{
    // Built once per class, possibly first on a worker thread; read-only afterwards.
    static QReadWriteLock lock;
    static std::unordered_map<const QMetaObject*, std::unique_ptr<const TJsonPropertyTable>> tables;
    {
        QReadLocker reader(&lock);
        const auto it = tables.find(AMetaObject);
        if (it != tables.end())
            return *it->second;
    }
    QWriteLocker writer(&lock);
    auto& table = tables[AMetaObject];
    if (!table)
        table = std::make_unique<const TJsonPropertyTable>(BuildTable(AMetaObject));
    return *table;
}

void TJsonSerializer::WriteString(QByteArray& AOut, const QString& AText)
{
    static const char Hex[] = "0123456789abcdef";
    AOut.reserve(AOut.size() + AText.size() + 2);
    AOut += '"';
    for (const QChar ch : AText) {
        const char16_t code = ch.unicode();
        if (code == '"') {
            AOut += "\\\"";
        } else if (code == '\\') {
            AOut += "\\\\";
        } else if (code >= 32 && code <= 127) {
            AOut += static_cast<char>(code);
        } else {
            // Every other UTF-16 unit as \uXXXX: characters above the BMP become surrogate pairs.
            const char escape[6] = {'\\', 'u', Hex[(code >> 12) & 0xF], Hex[(code >> 8) & 0xF], Hex[(code >> 4) & 0xF],
                                    Hex[code & 0xF]};
            AOut.append(escape, 6);
        }
    }
    AOut += '"';
}

void TJsonSerializer::WriteObject(QByteArray& AOut, const TJsonObject& AObject)
{
    const TJsonPropertyTable& table = Table(AObject.metaObject());
    AOut += '{';
    bool first = true;
    for (const auto& property : table.Properties) {
        if (!property.Written)
            continue;
        if (!first)
            AOut += ',';
        first = false;
        AOut += property.Key;
        WriteProperty(AOut, property, AObject.GadgetPtr());
    }
    AOut += '}';
}

void TJsonSerializer::WriteList(QByteArray& AOut, const TObjectListBase& AList)
{
    AOut += '[';
    for (qsizetype i = 0; i < AList.Count(); ++i) {
        if (i > 0)
            AOut += ',';
        WriteObject(AOut, *AList.ItemAt(i));
    }
    AOut += ']';
}

void TJsonSerializer::ReadObject(TJsonObject& AObject, const QJsonObject& AJson)
{
    const TJsonPropertyTable& table = Table(AObject.metaObject());
    void* gadget = AObject.GadgetPtr();
    for (const auto& property : table.Properties) {
        if (!property.Read)
            continue;
        const auto it = AJson.constFind(property.Name);
        if (it == AJson.constEnd())
            continue;
        const QJsonValue value = it.value();
        // Missing, null, {} and [] keep the member's value.
        if (IsEmptyContainer(value))
            continue;
        ReadProperty(property, gadget, value);
    }
}

void TJsonSerializer::ReadList(TObjectListBase& AList, const QJsonArray& AJson)
{
    // An empty array keeps the list as it is; any other replaces its items.
    if (AJson.isEmpty())
        return;
    AList.Clear();
    AList.Reserve(AJson.size());
    for (const QJsonValue& element : AJson) {
        if (!element.isObject())
            Fail(QStringLiteral("Invalid item for a list of %1: expected an object, found %2")
                     .arg(AList.ItemClassName(), JsonTypeName(element)));
        auto item = AList.CreateItem();
        ReadObject(*item, element.toObject());
        AList.AppendItem(std::move(item));
    }
}

QByteArray TStreamSerializer::Encode(const QByteArray& ABytes) { return ABytes.toBase64(); }

bool TStreamSerializer::TryDecode(const QString& AText, QByteArray& ABytes)
{
    QByteArray text = AText.toLatin1();
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (text.size() % 4 != 0)
        return false;
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    ABytes = std::move(*result);
    return true;
}

QString TEncodedStringSerializer::Encode(const QString& AValue)
{
    // MIME Base64: CR LF between lines of 76 characters.
    const QByteArray base64 = AValue.toUtf8().toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out += base64.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

QString TEncodedStringSerializer::Decode(const QString& AText)
{
    QByteArray bytes;
    if (TStreamSerializer::TryDecode(AText, bytes)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString value = decoder.decode(bytes);
        if (!decoder.hasError())
            return value;
    }
    throw EJsonException(QStringLiteral("Invalid encoded string"));
}

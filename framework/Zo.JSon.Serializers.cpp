/*
 * Turns objects described by Qt's meta-object system into compact ASCII JSON, and encodes or
 * decodes the Base64 values some properties carry. WriteObject fetches the class's property table,
 * which settles once what travels and under which key; WriteProperty then formats each value by
 * its kind and calls back into WriteObject or WriteList for nested ones. Text is appended to the
 * caller's byte array, so an exception part-way leaves incomplete text there. The property tables
 * and the enumeration parsers are shared by the whole process and guarded by read-write locks.
 */
#include "Zo.JSon.Serializers.h"

#include "Zo.DateTime.h"
#include "Zo.JSon.Types.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Functions.h"
#include "Zo.Hash.Base64.h"
#include "Zo.Hash.Random.h"

#include <QHash>
#include <QLocale>
#include <QReadWriteLock>

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {

// Enumerations are tested first because their type id is none of the built-in ones. Types
// registered at run time have no constant id to switch on, so they are compared by QMetaType after
// the switch.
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
    // Unsigned int joins the 64-bit kinds because WriteProperty writes the Integer kind through
    // toInt: 4000000000 exceeds 2147483647, the largest int, but fits toLongLong.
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
    if (type == QMetaType::fromType<QList<int>>())
        return TJsonPropertyKind::IntegerList;
    if (type == QMetaType::fromType<TObjectListBase*>())
        return TJsonPropertyKind::ObjectList;
    if (type == QMetaType::fromType<TJsonObject*>())
        return TJsonPropertyKind::Object;
    // Accepts a pointer to a class derived from TJsonObject, whose meta-type differs from that of
    // TJsonObject* itself. The metaObject test comes before inherits because a pointer type may
    // carry none.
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
        entry.Enclosing = property.enclosingMetaObject();
        entry.RelativeIndex = property.relativePropertyIndex();
        entry.Kind = KindOf(property);
        entry.Readable = property.isReadable();
        entry.Writable = property.isWritable();
        if (entry.Kind == TJsonPropertyKind::Enumeration)
            entry.Enumerator = property.enumerator();
        // A property with either name, in any letter case, gets neither flag. If it points back at
        // the containing object, following it would make WriteObject recurse without end.
        const bool travels = entry.Name.compare(QLatin1String("Parent"), Qt::CaseInsensitive) != 0
                             && entry.Name.compare(QLatin1String("Owner"), Qt::CaseInsensitive) != 0;
        // A read-only property travels only when it holds an object; it is then filled in place.
        entry.Written = travels && entry.Readable && (entry.Writable || HoldsObject(entry.Kind));
        entry.Read = travels && (entry.Writable || HoldsObject(entry.Kind));
        // Keys are the property names with their first letter in capitals.
        QString key = entry.Name;
        // userName becomes the key UserName, while entry.Name keeps the declared spelling for
        // messages and lookups. The test is needed because an empty string has no first character
        // to index.
        if (!key.isEmpty())
            key[0] = key[0].toUpper();
        QByteArray escaped;
        TJsonSerializer::WriteString(escaped, key);
        entry.Key = escaped + ':';
        entry.NameUtf8 = key.toUtf8();
        table.Properties.push_back(std::move(entry));
    }
    return table;
}

[[noreturn]] void Fail(const QString& AMessage) { throw EJsonException(AMessage); }

void AppendNumber(QByteArray& AOut, double AValue, const TJsonProperty& AProperty)
{
    if (!std::isfinite(AValue))
        Fail(QStringLiteral("Property \"%1\" holds a number that JSON cannot represent").arg(AProperty.Name));
    // The shortest text that reads back as the same double: 0.1 gives 0.1. A float is widened
    // first, so 0.1f gives 0.10000000149011612.
    AOut += QByteArray::number(AValue, 'g', QLocale::FloatingPointShortest);
}

TJsonObject* ObjectOf(const QVariant& AValue)
{
    if (!AValue.isValid())
        return nullptr;
    // Takes the raw pointer from the variant's storage, since the variant may hold a pointer to a
    // derived class. The cast adjusts nothing, so TJsonObject must lie at the start of that class.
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
        // Reads the variant's bytes directly as an int, so the enumeration has to be stored as
        // one.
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
        // The named copy keeps the entries alive for the loop; Entries returns a reference into
        // the dictionary, and a temporary one could be gone before the first pass.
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
    case TJsonPropertyKind::IntegerList: {
        AOut += '[';
        bool first = true;
        for (const int number : value.value<QList<int>>()) {
            if (!first)
                AOut += ',';
            first = false;
            AOut += QByteArray::number(number);
        }
        AOut += ']';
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

} // namespace

const TJsonProperty* TJsonPropertyTable::Find(const QString& AName) const
{
    // Property names are identifiers (nothing to trim): only the name asked for is trimmed, once.
    const QString name = TrimText(AName);
    // The first match wins, and with base classes listed first that is the base's property when a
    // derived class repeats the name. The pointer returned refers into Properties and lasts as
    // long as the table is unchanged.
    for (const auto& property : Properties)
        if (QString::compare(property.Name, name, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}

namespace {

// Names the enumeration by text, so separate QMetaEnum copies find the same entry. enumName gives
// a flag type the name of its underlying enumeration, so both share one parser.
QByteArray EnumKey(const QMetaEnum& AEnum) { return QByteArray(AEnum.scope()) + "::" + AEnum.enumName(); }

struct TEnumParsers
{
    QReadWriteLock Lock;
    QHash<QByteArray, TJsonSerializer::TEnumParser> Parsers;
};

TEnumParsers& EnumParsers()
{
    static TEnumParsers parsers;
    return parsers;
}

} // namespace

// A second registration for the same enumeration replaces the first.
void TJsonSerializer::RegisterEnumParser(const QMetaEnum& AEnum, TEnumParser AParser)
{
    TEnumParsers& parsers = EnumParsers();
    QWriteLocker lock(&parsers.Lock);
    parsers.Parsers.insert(EnumKey(AEnum), std::move(AParser));
}

TJsonSerializer::TEnumParser TJsonSerializer::EnumParser(const QMetaEnum& AEnum)
{
    TEnumParsers& parsers = EnumParsers();
    QReadLocker lock(&parsers.Lock);
    // Returns a copy, so the caller runs the parser outside the lock. Without a registration the
    // function is empty and must be tested before it is called.
    return parsers.Parsers.value(EnumKey(AEnum));
}

// The reference stays valid until the process's statics are destroyed: entries are never erased,
// and unique_ptr keeps a table's address fixed when the map rehashes.
const TJsonPropertyTable& TJsonSerializer::Table(const QMetaObject* AMetaObject)
{
    // Built once per class, possibly first on a worker thread; read-only afterwards.
    static QReadWriteLock lock;
    static std::unordered_map<const QMetaObject*, std::unique_ptr<const TJsonPropertyTable>> tables;
    {
        // The inner scope releases the read lock before the write lock is requested;
        // QReadWriteLock cannot upgrade, so asking for the second while holding the first would
        // deadlock.
        QReadLocker reader(&lock);
        const auto it = tables.find(AMetaObject);
        if (it != tables.end())
            return *it->second;
    }
    QWriteLocker writer(&lock);
    auto& table = tables[AMetaObject];
    // Another thread may have built the table between the two locks, hence the second test.
    // BuildTable runs under the write lock and so must not call Table.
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
        // Quote and backslash come first because both lie within 32 to 127, the range copied
        // unchanged.
        if (code == '"') {
            AOut += "\\\"";
        } else if (code == '\\') {
            AOut += "\\\\";
        } else if (code >= 32 && code <= 127) {
            AOut += static_cast<char>(code);
        } else {
            // Every other UTF-16 unit as \uXXXX: characters above the BMP become surrogate pairs.
            const char escape[6] = {
                '\\', 'u', Hex[(code >> 12) & 0xF], Hex[(code >> 8) & 0xF], Hex[(code >> 4) & 0xF], Hex[code & 0xF]};
            AOut.append(escape, 6);
        }
    }
    AOut += '"';
}

// Nothing records the objects already visited, so nested objects must not form a cycle.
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
        // Each item is dereferenced, so the list must hold no null items.
        WriteObject(AOut, *AList.ItemAt(i));
    }
    AOut += ']';
}

QByteArray TStreamSerializer::Encode(const QByteArray& ABytes) { return ABytes.toBase64(); }

// ABytes changes only on success. Empty text succeeds with an empty array.
bool TStreamSerializer::TryDecode(const QString& AText, QByteArray& ABytes)
{
    QByteArray text = AText.toLatin1();
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    // Line breaks are gone by now and do not count. Unpadded text such as QQ is refused, while
    // QQ== yields the single byte 0x41.
    if (text.size() % 4 != 0)
        return false;
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    ABytes = std::move(*result);
    return true;
}

QString TEncodedStringSerializer::Encode(const QString& AValue) { return THashBase64::Encode(AValue); }

QString TEncodedStringSerializer::Decode(const QString& AText)
{
    // Strict Base64 of valid UTF-8 decides; anything else was written by the keyless scramble.
    QString value;
    if (THashBase64::TryDecode(AText, value))
        return value;
    return THashRandom::Decode(AText);
}

#pragma once

#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"

#include <QByteArray>
#include <QMetaEnum>
#include <QMetaProperty>

#include <functional>
#include <vector>

// How a published property travels.
enum class TJsonPropertyKind {
    Integer,       // 32-bit and smaller integers: JSON number
    LargeInteger,  // 64-bit and unsigned integers: JSON number
    Float,         // JSON number
    Boolean,       // JSON true / false
    Text,          // JSON string
    Enumeration,   // the value's name
    DateTime,      // ISO 8601 with milliseconds and "Z"; "" for zero
    Date,          // "yyyy-MM-dd"
    Time,          // "hh:mm:ss"
    Stream,        // Base64 of the bytes; "" when empty
    EncodedString, // Base64 of the UTF-8 text
    Dictionary,    // JSON object of texts
    IntegerList,   // QList<int>: JSON array of numbers
    ObjectList,    // JSON array of the items' objects; filled in place
    Object,        // JSON object of the nested object's own class; filled in place
    Unsupported,
};

struct TJsonProperty
{
    QMetaProperty Property;
    QString Name;
    QByteArray Key; // the escaped key with its quotes and colon, ready to append
    TJsonPropertyKind Kind = TJsonPropertyKind::Unsupported;
    QMetaEnum Enumerator;
    QByteArray NameUtf8;                    // the key as it appears in JSON text
    const QMetaObject* Enclosing = nullptr; // the class that declares the property
    int RelativeIndex = -1;                 // its index within that class
    bool Written = false;                   // saved to JSON
    bool Read = false;                      // filled from JSON
    bool Writable = false;
    bool Readable = false;
};

// How the reader writes a member and reads a member's object pointer. moc's own property call writes the
// member in place from a pointer to the value, with no QVariant in between; Qt publishes it only as
// QMetaObject::d.static_metacall, which it does not document. So the direct path is taken only on the Qt
// version it was checked on (DirectVerified, a compile-time check), and the public
// QMetaProperty::writeOnGadget / readOnGadget serve on any other. Both fill a record alike (a test loads the
// same records both ways); bench/json measures what the direct path is worth.
class TJsonMemberAccess
{
public:
    static constexpr bool DirectVerified =
        QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

    // The path in use (DirectVerified at start). SetDirect(true) is ignored where the direct path is not
    // verified; it is for tests and the benchmark, before any reader runs.
    static bool Direct();
    static void SetDirect(bool ADirect);

    // Writes AValue (a value of AType) into the member; raises EJsonException when the member refuses it.
    static void Write(const TJsonProperty& AProperty, void* AGadget, QMetaType AType, void* AValue);
    // The object pointer that a READ-only member holds (null when none).
    static void* ReadPointer(const TJsonProperty& AProperty, void* AGadget);
};

// The published properties of one class, in declared order (base classes first), built once per class.
struct TJsonPropertyTable
{
    const QMetaObject* MetaObject = nullptr;
    std::vector<TJsonProperty> Properties;

    // Lookup by name, trimmed and without regard to case; null when there is none.
    const TJsonProperty* Find(const QString& AName) const;
};

// Streams travel as the Base64 text of their bytes (an empty stream as ""); reading skips line breaks and
// refuses anything else that is not Base64.
class TStreamSerializer
{
public:
    static QByteArray Encode(const QByteArray& ABytes);
    static bool TryDecode(const QString& AText, QByteArray& ABytes);
};

// TEncodedString travels as the Base64 text of its UTF-8 bytes. Reading takes the value as Base64 when it
// is strict Base64 of valid UTF-8, and otherwise as the keyless scramble.
class TEncodedStringSerializer
{
public:
    static QString Encode(const QString& AValue);
    static QString Decode(const QString& AText);
};

// The one serialiser configuration of the process: published properties only, names as declared,
// enumerations as names, compact plain-ASCII output, strict types when reading.
class TJsonSerializer
{
public:
    static const TJsonPropertyTable& Table(const QMetaObject* AMetaObject);

    static void WriteObject(QByteArray& AOut, const TJsonObject& AObject);
    static void WriteList(QByteArray& AOut, const TObjectListBase& AList);
    static void WriteString(QByteArray& AOut, const QString& AText);

    // Fill an object from the text of a JSON object, or a list from the text of a JSON array.
    // Raise EJsonException (message only; callers add the object's class) on bad text or values.
    static void ReadObject(TJsonObject& AObject, const QByteArray& AUtf8);
    static void ReadList(TObjectListBase& AList, const QByteArray& AUtf8);

    // Enumerations are read strictly: a name that names no value is an error. An enumeration whose records
    // define a parse rule with a default registers that rule once at start-up (before any reading); it is
    // then asked for every name that is not one of the enumeration's own (the empty text included), and its
    // answer is the value (an exception from it is the usual error).
    using TEnumParser = std::function<int(const QString& AName)>;
    static void RegisterEnumParser(const QMetaEnum& AEnum, TEnumParser AParser);
    static TEnumParser EnumParser(const QMetaEnum& AEnum);
};

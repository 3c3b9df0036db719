#pragma once

#include "Zo.Exception.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"

#include <QMetaEnum>
#include <QStringList>
#include <QVariant>

#include <typeindex>

// Properties of records by name (trimmed, without regard to case), through their meta-objects.
class TRttiUtils
{
public:
    static bool PropertyExists(const TJsonObject* AObject, const QString& APropertyName);
    static const TJsonProperty* FindProperty(const TJsonObject* AObject, const QString& APropertyName);

    // An invalid QVariant stands for the empty value.
    static QVariant GetPropertyValue(const TJsonObject* AObject, const TJsonProperty* AProperty);
    static QVariant GetPropertyValue(const TJsonObject* AObject, const QString& APropertyName);
    static bool TryGetPropertyValue(const TJsonObject* AObject, const QString& APropertyName, QVariant& AValue);

    // Converts the value to the property's type (enumerations from names or ordinals, date-times from
    // TDateTime, numbers or Qt date types) and stores it. Raises when the value does not convert.
    static void SetPropertyValue(TJsonObject* AObject, const TJsonProperty* AProperty, const QVariant& AValue);
    static void SetPropertyValue(TJsonObject* AObject, const QString& APropertyName, const QVariant& AValue);

    // Copies every readable and writable published property of the target that the source also has,
    // except object and list members and the ignored names. Streams are copied by content.
    static void CopyProperties(const TJsonObject* ASource, TJsonObject* ATarget,
                               const QStringList& AIgnoredPropNames = {});

    static bool IsObjectListProperty(const TJsonProperty* AProperty);
    // The first list property whose items are exactly of the given class; null when there is none.
    static TObjectListBase* GetObjectListPropertyFromObject(const TJsonObject* AObject, const QString& AItemClassName);

    template <class T>
    static QString EnumToString(T AValue)
    {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        return QString::fromLatin1(meta.valueToKey(static_cast<int>(AValue)));
    }

    // The value whose name equals the text without regard to case; an empty text gives the first value.
    template <class T>
    static T StringToEnum(const QString& AText)
    {
        return static_cast<T>(EnumValueOf(QMetaEnum::fromType<T>(), AText));
    }
    static int EnumValueOf(const QMetaEnum& AEnum, const QString& AText);

    template <class T>
    static std::type_index GetGuid()
    {
        return std::type_index(typeid(T));
    }

    template <class T, class TObject>
    static T* GetInterface(TObject* AObject)
    {
        if (!AObject)
            throw Exception(QStringLiteral("To get an interface from instance, must be informed a valid object."));
        T* result = dynamic_cast<T*>(AObject);
        if (!result)
            throw Exception(
                QStringLiteral("Unable to get the interface from instance: class %1 does not support the %2 interface.")
                    .arg(ClassNameOf(AObject), QString::fromLatin1(typeid(T).name())));
        return result;
    }

private:
    static QString ClassNameOf(const TJsonObject* AObject) { return AObject->ClassName(); }
    template <class TObject>
    static QString ClassNameOf(const TObject* AObject)
    {
        if constexpr (requires { AObject->metaObject(); })
            return QString::fromLatin1(AObject->metaObject()->className());
        else
            return QString::fromLatin1(typeid(*AObject).name());
    }
};

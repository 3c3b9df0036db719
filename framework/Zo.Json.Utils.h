#pragma once

#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <type_traits>

// JSON text to objects and back, through the one serialiser configuration of the process.
// Errors raise EJsonExceptionInvalidDeserialization / EJsonExceptionInvalidSerialization with the
// class name of the object and the cause.
class TJsonUtils
{
public:
    static void LoadObjectFromString(TJsonObject& AObject, const QString& AJson);
    static void LoadObjectFromString(TObjectListBase& AList, const QString& AJson);
    // Byte forms: the text as it is stored (ASCII, read as UTF-8). They avoid a detour through UTF-16.
    static void LoadObjectFromUtf8(TJsonObject& AObject, const QByteArray& AJson);
    static void LoadObjectFromUtf8(TObjectListBase& AList, const QByteArray& AJson);
    static void LoadObjectFromStream(TJsonObject& AObject, const QByteArray& AStream);
    static void LoadObjectFromStream(TObjectListBase& AList, const QByteArray& AStream);
    // The whole file, then LoadObjectFromStream; a leading UTF-8 byte-order mark is skipped, and a path that
    // is not a regular file (a folder, a FIFO) is refused at once.
    static void LoadObjectFromFile(TJsonObject& AObject, const QString& AFileName);
    static void LoadObjectFromFile(TObjectListBase& AList, const QString& AFileName);

    static QString SaveObjectToString(const TJsonObject* AObject);
    static QString SaveObjectToString(const TJsonObject& AObject) { return SaveObjectToString(&AObject); }
    static QString SaveObjectToString(const TObjectListBase& AList);
    static QByteArray SaveObjectToUtf8(const TJsonObject* AObject);
    static QByteArray SaveObjectToUtf8(const TObjectListBase& AList);
    static QByteArray SaveObjectToStream(const TJsonObject& AObject) { return SaveObjectToUtf8(&AObject); }
    static QByteArray SaveObjectToStream(const TObjectListBase& AList) { return SaveObjectToUtf8(AList); }
    // Replaces the file atomically: a crash never leaves a truncated file behind. A file of the per-user
    // folder (TAppUtils::IsPrivateFile) is written for its owner only (0600).
    static void SaveObjectToFile(const TJsonObject& AObject, const QString& AFileName);
    static void SaveObjectToFile(const TObjectListBase& AList, const QString& AFileName);

    // A new T (a record, or TObjectList<Item>) filled from the text; null for empty or blank text.
    // The caller owns the result; a failed load frees it and raises.
    template <class T>
    static std::unique_ptr<T> LoadObjectFromString(const QString& AJson)
    {
        if (IsBlank(AJson))
            return nullptr;
        auto result = std::make_unique<T>();
        LoadObjectFromString(*result, AJson);
        return result;
    }
    template <class T>
    static std::unique_ptr<T> LoadObjectFromUtf8(const QByteArray& AJson)
    {
        if (IsBlank(AJson))
            return nullptr;
        auto result = std::make_unique<T>();
        LoadObjectFromUtf8(*result, AJson);
        return result;
    }

    template <class T>
    static QString
    SaveObjectToString(const T& AObject) requires(!std::is_same_v<T, TJsonObject> && std::is_base_of_v<TJsonObject, T>)
    {
        return SaveObjectToString(static_cast<const TJsonObject*>(&AObject));
    }

    static bool IsBlank(const QString& AText);
    static bool IsBlank(const QByteArray& AText);
};

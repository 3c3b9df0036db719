#pragma once

#include "Zo.Json.Utils.h"

#include <QJsonValue>

// A new owning list with one object of the item class per element of the JSON array, in order.
// A value that is not an array raises; a failed element is freed and its error passes.
std::unique_ptr<TObjectListBase> JsonValueToObjectList(const QJsonValue& AValue, const QMetaObject* AItemClass);

template <class T>
std::unique_ptr<TObjectList<T>> JsonValueToObjectList(const QJsonValue& AValue)
{
    auto list = std::make_unique<TObjectList<T>>();
    FillObjectListFromJsonValue(*list, AValue);
    return list;
}

void FillObjectListFromJsonValue(TObjectListBase& AList, const QJsonValue& AValue);

// Fills the existing object from the JSON value.
void JsonValueToObject(const QJsonValue& AValue, TJsonObject& AObject);

// A new T filled from the JSON value; null for a null value.
template <class T>
std::unique_ptr<T> JsonValueToObject(const QJsonValue& AValue)
{
    if (AValue.isNull() || AValue.isUndefined())
        return nullptr;
    auto result = std::make_unique<T>();
    JsonValueToObject(AValue, *result);
    return result;
}

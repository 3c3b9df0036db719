/*
 * Fills objects and lists from already parsed JSON values. The list functions create each item and
 * pass it to JsonValueToObject, which turns the value back into compact text so that
 * TJsonSerializer::ReadObject does the actual reading.
 */
#include "Zo.Json.Helpers.h"

#include "Zo.JSon.Serializers.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void FillObjectListFromJsonValue(TObjectListBase& AList, const QJsonValue& AValue)
{
    if (!AValue.isArray())
        throw EJsonExceptionInvalidContent(
            QStringLiteral("Invalid class typecast: a JSON array was expected for a list of %1")
                .arg(AList.ItemClassName()));
    // Existing items stay, as nothing is cleared. An item joins the list only once filled, so an
    // error in the third element leaves the first two appended.
    for (const QJsonValue& element : AValue.toArray()) {
        auto item = AList.CreateItem();
        JsonValueToObject(element, *item);
        AList.AppendItem(std::move(item));
    }
}

std::unique_ptr<TObjectListBase> JsonValueToObjectList(const QJsonValue& AValue, const QMetaObject* AItemClass)
{
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(AItemClass);
    if (!entry)
        throw EJsonExceptionInvalidContent(
            QStringLiteral("Class %1 is not registered").arg(QLatin1String(AItemClass->className())));
    auto list = std::make_unique<TObjectListBase>(AItemClass, entry->Factory);
    FillObjectListFromJsonValue(*list, AValue);
    return list;
}

void JsonValueToObject(const QJsonValue& AValue, TJsonObject& AObject)
{
    // The type check sits inside the try so that its error also gains the class name.
    try {
        if (!AValue.isObject())
            throw EJsonException(QStringLiteral("JSON object expected"));
        TJsonSerializer::ReadObject(AObject, QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact));
    } catch (const std::exception& e) {
        throw EJsonExceptionInvalidDeserialization(
            QStringLiteral("Error deserializing object \"%1\": %2").arg(AObject.ClassName(), ExceptionMessage(e)));
    }
}

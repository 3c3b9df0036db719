#pragma once

#include "Zo.Http.Request.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.Change.Dto.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"
#include "Zo.Querying.Intf.h"
#include "Zo.RestClient.h"

#include <memory>

// Reads and writes any record class through the server's generic resource "/dtos/" followed by the
// class name in lower case. Called on worker threads; keeps no state. The request hooks raise for error
// statuses (a missing record: ERestClientRequestException with HttpStatus 404). Every object returned
// belongs to the caller; a null result means "none".
class TMainDtoController
{
public:
    // "tpartnerdto" for TPartnerDto.
    static QString ResourceName(const QMetaObject* AClass);

    // By class (the record windows know only the class). The class must be registered.
    static std::unique_ptr<TObjectListBase> SelectAll(const QMetaObject* AClass,
                                                      const std::shared_ptr<IQuerying>& AQuerying = nullptr);
    static std::unique_ptr<TJsonObject> Select(const QMetaObject* AClass, const std::shared_ptr<IQuerying>& AQuerying);
    static std::unique_ptr<TJsonObject> Select(const QMetaObject* AClass, int AId);
    static std::unique_ptr<TJsonObject> Select(const QMetaObject* AClass, const QString& ASlug);
    static std::unique_ptr<TJsonObject> SelectFirst(const QMetaObject* AClass);
    static std::unique_ptr<TJsonObject> SelectLast(const QMetaObject* AClass);
    static std::unique_ptr<TJsonObject> SelectPrior(const QMetaObject* AClass, const QString& ASlug);
    static std::unique_ptr<TJsonObject> SelectNext(const QMetaObject* AClass, const QString& ASlug);
    // POST "/dtos/<class>" with the change set; the stored record as the server answered it.
    static std::unique_ptr<TJsonObject> Insert(const QMetaObject* AClass, const TChangeDto& AChange);
    // POST "/dtos/obj/<class>" with the whole record.
    static std::unique_ptr<TJsonObject> Insert(const TJsonObject& ARecord);
    // PUT; the answer is not read.
    static void Update(const QMetaObject* AClass, const TChangeDto& AChange, const QString& ASlug);
    static void Update(const TJsonObject& ARecord, const QString& ASlug);
    static void Delete(const QMetaObject* AClass, const QString& ASlug);

    // By type.
    template <class T>
    static std::unique_ptr<TObjectList<T>> SelectAll(const std::shared_ptr<IQuerying>& AQuerying = nullptr)
    {
        auto list = std::make_unique<TObjectList<T>>();
        TJsonUtils::LoadObjectFromUtf8(*list, Request(&T::staticMetaObject, AQuerying).Get().RawBytes());
        return list;
    }
    template <class T>
    static std::unique_ptr<T> Select(const std::shared_ptr<IQuerying>& AQuerying)
    {
        std::unique_ptr<TObjectList<T>> list = SelectAll<T>(AQuerying);
        return list->IsEmpty() ? nullptr : list->Extract(0);
    }
    template <class T>
    static std::unique_ptr<T> SelectFirst()
    {
        auto record = std::make_unique<T>();
        THttpRequest request = Request(&T::staticMetaObject);
        TJsonUtils::LoadObjectFromUtf8(*record, request.AddPathSegment(QStringLiteral("first")).Get().RawBytes());
        return record;
    }
    template <class T>
    static std::unique_ptr<T> SelectLast()
    {
        auto record = std::make_unique<T>();
        THttpRequest request = Request(&T::staticMetaObject);
        TJsonUtils::LoadObjectFromUtf8(*record, request.AddPathSegment(QStringLiteral("last")).Get().RawBytes());
        return record;
    }

private:
    // A preset request for "/dtos/<class>" (with the query's parameters).
    static THttpRequest Request(const QMetaObject* AClass, const std::shared_ptr<IQuerying>& AQuerying = nullptr);
    static std::unique_ptr<TJsonObject> NewRecord(const QMetaObject* AClass);
    static std::unique_ptr<TJsonObject> ReadRecord(const QMetaObject* AClass, const THttpResponse& AResponse);
};

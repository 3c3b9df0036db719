/*
 * Reads and writes records of any registered class through the server's "/dtos" resources. The
 * class's meta-object gives both the path segment and, through TClassRegistry, the factory for the
 * object that receives the answer. Reads by Id or slug are filtered list queries that keep the
 * first row, while first, last, prior and next have paths of their own. Returned objects belong to
 * the caller.
 */
#include "Controller.MainDto.h"

#include "Zo.Json.Exceptions.h"
#include "Zo.Model.Consts.h"
#include "Zo.Model.h"
#include "Zo.Querying.Impl.h"

// The path uses the whole C++ class name in lower case, prefix included: TCredentialsDto would
// give "tcredentialsdto". Renaming a class therefore changes its address on the server.
QString TMainDtoController::ResourceName(const QMetaObject* AClass)
{
    return QString::fromLatin1(AClass->className()).toLower();
}

// Starts a request at "/dtos/<class>", to which callers add further segments. A null AQuerying
// gives a request without a query.
THttpRequest TMainDtoController::Request(const QMetaObject* AClass, const std::shared_ptr<IQuerying>& AQuerying)
{
    THttpRequest request = AQuerying ? TRestClient::New(AQuerying) : TRestClient::New();
    request.Resource(QStringLiteral("/dtos")).AddPathSegment(ResourceName(AClass));
    return request;
}

// Creates an empty record of the class. An unregistered class has no factory and raises here.
std::unique_ptr<TJsonObject> TMainDtoController::NewRecord(const QMetaObject* AClass)
{
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(AClass);
    if (!entry)
        throw EJsonExceptionInvalidContent(
            QStringLiteral("Class %1 is not registered").arg(QLatin1String(AClass->className())));
    return entry->Factory();
}

std::unique_ptr<TJsonObject> TMainDtoController::ReadRecord(const QMetaObject* AClass, const THttpResponse& AResponse)
{
    std::unique_ptr<TJsonObject> record = NewRecord(AClass);
    TJsonUtils::LoadObjectFromUtf8(*record, AResponse.RawBytes());
    return record;
}

std::unique_ptr<TObjectListBase> TMainDtoController::SelectAll(const QMetaObject* AClass,
                                                               const std::shared_ptr<IQuerying>& AQuerying)
{
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(AClass);
    if (!entry)
        throw EJsonExceptionInvalidContent(
            QStringLiteral("Class %1 is not registered").arg(QLatin1String(AClass->className())));
    // The list gets the factory as well, since it has to create an item for each record in the
    // answer.
    auto list = std::make_unique<TObjectListBase>(AClass, entry->Factory);
    TJsonUtils::LoadObjectFromUtf8(*list, Request(AClass, AQuerying).Get().RawBytes());
    return list;
}

std::unique_ptr<TJsonObject> TMainDtoController::Select(const QMetaObject* AClass,
                                                        const std::shared_ptr<IQuerying>& AQuerying)
{
    std::unique_ptr<TObjectListBase> list = SelectAll(AClass, AQuerying);
    // No match gives null, so callers must test the result. ExtractItem takes the record out of
    // the list, which would otherwise free it on return; further matches go with the list.
    return list->IsEmpty() ? nullptr : list->ExtractItem(0);
}

// Asks for a list filtered by Id instead of a path with the Id in it, so an unknown Id gives an
// empty list and null.
std::unique_ptr<TJsonObject> TMainDtoController::Select(const QMetaObject* AClass, int AId)
{
    const std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(TModelConsts::IdFieldName(), AId);
    return Select(AClass, query);
}

std::unique_ptr<TJsonObject> TMainDtoController::Select(const QMetaObject* AClass, const QString& ASlug)
{
    const std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(TModelConsts::SlugFieldName(), ASlug);
    return Select(AClass, query);
}

// GET "/dtos/<class>/first". The record is created before the request, so an unregistered class
// raises without a call to the server. Unlike Select, this does not answer null.
std::unique_ptr<TJsonObject> TMainDtoController::SelectFirst(const QMetaObject* AClass)
{
    std::unique_ptr<TJsonObject> record = NewRecord(AClass);
    THttpRequest request = Request(AClass);
    TJsonUtils::LoadObjectFromUtf8(*record, request.AddPathSegment(QStringLiteral("first")).Get().RawBytes());
    return record;
}

std::unique_ptr<TJsonObject> TMainDtoController::SelectLast(const QMetaObject* AClass)
{
    std::unique_ptr<TJsonObject> record = NewRecord(AClass);
    THttpRequest request = Request(AClass);
    TJsonUtils::LoadObjectFromUtf8(*record, request.AddPathSegment(QStringLiteral("last")).Get().RawBytes());
    return record;
}

// GET "/dtos/<class>/<slug>/prior": the slug names the record to start from, and the answer is its
// neighbour.
std::unique_ptr<TJsonObject> TMainDtoController::SelectPrior(const QMetaObject* AClass, const QString& ASlug)
{
    std::unique_ptr<TJsonObject> record = NewRecord(AClass);
    THttpRequest request = Request(AClass);
    request.AddPathSegment(ASlug).AddPathSegment(QStringLiteral("prior"));
    TJsonUtils::LoadObjectFromUtf8(*record, request.Get().RawBytes());
    return record;
}

std::unique_ptr<TJsonObject> TMainDtoController::SelectNext(const QMetaObject* AClass, const QString& ASlug)
{
    std::unique_ptr<TJsonObject> record = NewRecord(AClass);
    THttpRequest request = Request(AClass);
    request.AddPathSegment(ASlug).AddPathSegment(QStringLiteral("next"));
    TJsonUtils::LoadObjectFromUtf8(*record, request.Get().RawBytes());
    return record;
}

// Posts the change object to "/dtos/<class>" and returns a new record loaded from the answer, so
// the caller sees the values the server sent back.
std::unique_ptr<TJsonObject> TMainDtoController::Insert(const QMetaObject* AClass, const TChangeDto& AChange)
{
    std::unique_ptr<TJsonObject> record = NewRecord(AClass);
    THttpRequest request = Request(AClass);
    TJsonUtils::LoadObjectFromUtf8(*record, request.AddBody(TJsonUtils::SaveObjectToUtf8(&AChange)).Post().RawBytes());
    return record;
}

// Posts a whole record, for which the server has the separate path "/dtos/obj/<class>"; Request
// cannot be used because it starts at "/dtos/<class>". The class comes from the object itself, so
// a record held through a base reference still goes to its own class's path.
std::unique_ptr<TJsonObject> TMainDtoController::Insert(const TJsonObject& ARecord)
{
    const QMetaObject* recordClass = ARecord.metaObject();
    std::unique_ptr<TJsonObject> record = NewRecord(recordClass);
    THttpRequest request = TRestClient::New();
    request.Resource(QStringLiteral("/dtos/obj")).AddPathSegment(ResourceName(recordClass));
    TJsonUtils::LoadObjectFromUtf8(*record, request.AddBody(TJsonUtils::SaveObjectToUtf8(&ARecord)).Post().RawBytes());
    return record;
}

// The slug picks the record and the body carries the change. The answer's body is not read, so a
// caller that needs the stored values must select the record again.
void TMainDtoController::Update(const QMetaObject* AClass, const TChangeDto& AChange, const QString& ASlug)
{
    THttpRequest request = Request(AClass);
    request.AddPathSegment(ASlug).AddBody(TJsonUtils::SaveObjectToUtf8(&AChange)).Put();
}

// ASlug is passed apart from the record, so the address does not depend on the slug that the
// record itself may hold.
void TMainDtoController::Update(const TJsonObject& ARecord, const QString& ASlug)
{
    THttpRequest request = TRestClient::New();
    request.Resource(QStringLiteral("/dtos/obj"))
        .AddPathSegment(ResourceName(ARecord.metaObject()))
        .AddPathSegment(ASlug);
    request.AddBody(TJsonUtils::SaveObjectToUtf8(&ARecord)).Put();
}

void TMainDtoController::Delete(const QMetaObject* AClass, const QString& ASlug)
{
    THttpRequest request = Request(AClass);
    request.AddPathSegment(ASlug).Delete();
}

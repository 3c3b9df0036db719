/*
 * Creates an operation mask from the operations of an existing order item, answering POST
 * operationmasks/prodorditem/<item id>?title=... Route checks path, method, id, title and item in
 * that order, so a request with several faults is answered for the first one. Only then does it
 * draw ids from the store, copy the operations into mask items, store the mask and answer with it.
 */
#include "TestServer.OperationMasks.h"

#include "TestServer.Records.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <optional>

using namespace TTestCollections;

namespace {
const QString Masks = QStringLiteral("toperationmaskdto");

// Accepts only the plain decimal form of 1 to 2147483647. Converting the number back to text
// refuses spellings that toLongLong would read, such as "007" or "+7", which both come back as
// "7".
qint64 ItemIdOf(const QString& AText)
{
    bool ok = false;
    const qint64 id = AText.toLongLong(&ok);
    if (!ok || id <= 0 || id > std::numeric_limits<int>::max() || AText != QString::number(id))
        ThrowBadRequest(QStringLiteral("Invalid item id \"%1\"").arg(AText.left(40)));
    return id;
}

// A name given more than once yields its last value; nullopt means the name is absent, while a
// present but blank value comes back as text.
std::optional<QString> QueryText(const TTestHeaders& AQuery, const QByteArray& AName)
{
    std::optional<QString> result;
    for (const auto& [name, value] : AQuery)
        if (name == AName)
            result = QString::fromUtf8(value);
    return result;
}

// Items live nested inside their orders, so this scans the tenant's orders until one holds the id.
// An item without a numeric Id reads as 0 and can't match, since ItemIdOf lets through only
// positive ids.
std::optional<QJsonObject> FindItem(TTestServerStore& AStore, const QString& ATenant, qint64 AItemId)
{
    for (const QJsonObject& order : AStore.Records(ATenant, Orders))
        for (const QJsonValue& item : order.value(QStringLiteral("Items")).toArray())
            if (item.toObject().value(QStringLiteral("Id")).toInteger() == AItemId)
                return item.toObject();
    return std::nullopt;
}
} // namespace

bool TTestServerOperationMasks::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    const QStringList& segments = ARequest.Segments;
    // Returning false leaves the request unanswered here; once the path matches, a wrong method is
    // a 405 instead.
    if (segments.size() != 3 || segments.at(0) != QLatin1String("operationmasks")
        || segments.at(1) != QLatin1String("prodorditem"))
        return false;
    if (ARequest.Method != QLatin1String("POST"))
        ThrowStatus(405,
                    QStringLiteral("Method %1 is not allowed on %2").arg(ARequest.Method, ARequest.Path.left(200)));
    const qint64 itemId = ItemIdOf(segments.at(2));
    const std::optional<QString> title = QueryText(ARequest.Query, "title");
    // Trimming serves only this check: the title is stored with its outer spaces.
    if (!title || title->trimmed().isEmpty())
        ThrowStatus(400, QStringLiteral("A new operation mask needs a title"),
                    {{QStringLiteral("OPM-001"),
                      QString::fromUtf8("Necessário informar um título para a nova máscara de operações.")}});
    const std::optional<QJsonObject> item = FindItem(ARequest.Store, ARequest.Tenant, itemId);
    if (!item)
        ThrowStatus(404, QStringLiteral("Production order item not found: %1").arg(itemId));

    TTestServerStore& store = ARequest.Store;
    // Taken before the items are built, as each carries it in OperationMaskId.
    const qint64 maskId = store.NextId(ARequest.Tenant, Masks);
    QList<QJsonObject> operations;
    for (const QJsonValue& operation : item->value(QStringLiteral("Operations")).toArray())
        operations.append(operation.toObject());
    // Equal sequences keep their stored order, and a missing Sequence counts as 0 and goes first.
    std::stable_sort(operations.begin(), operations.end(), [](const QJsonObject& A, const QJsonObject& B) {
        return A.value(QStringLiteral("Sequence")).toInteger() < B.value(QStringLiteral("Sequence")).toInteger();
    });
    QJsonArray maskItems;
    for (const QJsonObject& operation : operations) {
        QJsonObject maskItem{
            {QStringLiteral("Id"), store.NextId(ARequest.Tenant, NestedSequence)},
            {QStringLiteral("Slug"), TTestServerWire::NewSlug()},
            {QStringLiteral("Version"), 1},
            {QStringLiteral("Inactive"), false},
            {QStringLiteral("OperationMaskId"), maskId},
        };
        // A key the operation lacks stays out of the mask item, because inserting an undefined
        // value into a QJsonObject adds nothing.
        for (const char* key :
             {"Sequence", "JobTypeId", "JobTypeName", "JobTypeInactive", "JobResourceId", "JobResourceName",
              "JobResourceInactive", "SetupTimeInSeconds", "UnitaryTimeInSeconds", "Commentary"})
            maskItem.insert(QLatin1String(key), operation.value(QLatin1String(key)));
        maskItems.append(maskItem);
    }
    const QJsonObject mask{
        {QStringLiteral("Id"), maskId},    {QStringLiteral("Slug"), TTestServerWire::NewSlug()},
        {QStringLiteral("Version"), 1},    {QStringLiteral("Inactive"), false},
        {QStringLiteral("Title"), *title}, {QStringLiteral("Items"), maskItems},
    };
    store.PutRecord(ARequest.Tenant, Masks, mask);
    AAnswer = {201, TTestServerWire::Compact(mask), "application/json"};
    return true;
}

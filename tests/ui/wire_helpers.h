#pragma once

#include "TestSupport.TestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// The criteria of a request's "condition" parameter as "Field Relation Value" texts (nested groups
// included, in order); empty when the request carried none.
inline QStringList SentCriteria(const TReceivedRequest& ARequest)
{
    QStringList result;
    const std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& ACondition) {
        for (const QJsonValue item : ACondition[QStringLiteral("Items")].toArray())
            result.append(QStringLiteral("%1 %2 %3")
                              .arg(item[QStringLiteral("Field")].toString(),
                                   item[QStringLiteral("Relation")].toString(),
                                   item[QStringLiteral("Value")].toVariant().toString()));
        for (const QJsonValue group : ACondition[QStringLiteral("Conditions")].toArray())
            walk(group.toObject());
    };
    walk(ARequest.WireParam("condition"));
    return result;
}

// The sort of a request as "Field Order" texts.
inline QStringList SentSort(const TReceivedRequest& ARequest)
{
    QStringList result;
    for (const QJsonValue item : ARequest.WireParam("sort")[QStringLiteral("Items")].toArray())
        result.append(QStringLiteral("%1 %2").arg(item[QStringLiteral("Field")].toString(),
                                                  item[QStringLiteral("Order")].toString()));
    return result;
}

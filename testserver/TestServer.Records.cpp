#include "TestServer.Records.h"

#include "TestServer.Domain.h"

#include <QJsonArray>

#include <algorithm>

namespace TTestRecords {

qint64 IntOf(const QJsonObject& AObject, const QString& AKey) { return AObject.value(AKey).toInteger(); }

QString TextOf(const QJsonObject& AObject, const QString& AKey) { return AObject.value(AKey).toString(); }

std::optional<QJsonObject> ById(const QList<QJsonObject>& ARecords, qint64 AId)
{
    for (const QJsonObject& record : ARecords)
        if (IntOf(record, QStringLiteral("Id")) == AId)
            return record;
    return std::nullopt;
}

QByteArray QueryValue(const TTestHeaders& AQuery, const QByteArray& AName)
{
    QByteArray result;
    for (const auto& [name, value] : AQuery)
        if (name == AName)
            result = value;
    return result;
}

bool IsOpen(const QJsonObject& ATimesheet)
{
    return TextOf(ATimesheet, QStringLiteral("FinishDateTime")).trimmed().isEmpty();
}

qint64 SecondsOf(const QJsonObject& ATimesheet, const QDateTime& ANow)
{
    const QDateTime start = TTestServerDomain::ParseIso(TextOf(ATimesheet, QStringLiteral("StartDateTime")));
    const QDateTime finish =
        IsOpen(ATimesheet) ? ANow : TTestServerDomain::ParseIso(TextOf(ATimesheet, QStringLiteral("FinishDateTime")));
    if (!start.isValid() || !finish.isValid())
        return 0;
    return std::max<qint64>(0, start.secsTo(finish));
}

std::optional<TOperationRef> FindOperation(const QList<QJsonObject>& AOrders,
                                           const std::function<bool(const QJsonObject&)>& AMatch)
{
    for (const QJsonObject& order : AOrders) {
        const QJsonArray items = order.value(QStringLiteral("Items")).toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i).toObject();
            const QJsonArray operations = item.value(QStringLiteral("Operations")).toArray();
            for (qsizetype j = 0; j < operations.size(); ++j) {
                const QJsonObject operation = operations.at(j).toObject();
                if (AMatch(operation))
                    return TOperationRef{order, item, operation, i, j};
            }
        }
    }
    return std::nullopt;
}

std::optional<TOperationRef> FindOperation(const QList<QJsonObject>& AOrders, qint64 AOperationId)
{
    return FindOperation(AOrders, [AOperationId](const QJsonObject& AOperation) {
        return IntOf(AOperation, QStringLiteral("Id")) == AOperationId;
    });
}

} // namespace TTestRecords

/*
 * Reads fields out of JSON records and finds orders' operations and timesheets by their keys. The
 * free functions scan a list at each call, while TOperationIndex and TTimesheetIndex walk a record
 * set once and then answer from their maps. The timesheet index stores positions, so its answers
 * hold only for the set it was built from, in the same order. Where several records share a key,
 * the single-result lookups over orders and open timesheets give the first in stored order.
 */
#include "TestServer.Records.h"

#include "TestServer.Domain.h"

#include <QJsonArray>

#include <algorithm>

namespace TTestRecords {

// A missing or non-numeric member gives 0, so records without the key are treated as having the id
// 0.
qint64 IntOf(const QJsonObject& AObject, const QString& AKey) { return AObject.value(AKey).toInteger(); }

// A missing member or one that is not a text gives an empty text.
QString TextOf(const QJsonObject& AObject, const QString& AKey) { return AObject.value(AKey).toString(); }

std::optional<QJsonObject> ById(const QList<QJsonObject>& ARecords, qint64 AId)
{
    for (const QJsonObject& record : ARecords)
        if (IntOf(record, QStringLiteral("Id")) == AId)
            return record;
    return std::nullopt;
}

std::optional<QJsonObject> ById(const TTestRecordSet& ARecords, qint64 AId)
{
    const QJsonObject* record = ARecords.Find(AId);
    return record ? std::optional<QJsonObject>(*record) : std::nullopt;
}

QByteArray QueryValue(const TTestHeaders& AQuery, const QByteArray& AName)
{
    // The loop runs to the end, so the last of several equal names wins: a=1&a=2 gives "2". An
    // absent name and an empty value both give an empty result.
    QByteArray result;
    for (const auto& [name, value] : AQuery)
        if (name == AName)
            result = value;
    return result;
}

bool IsOpen(const QJsonObject& ATimesheet)
{
    // A finish that is missing, null or blank means that the timesheet is still running.
    return TextOf(ATimesheet, QStringLiteral("FinishDateTime")).trimmed().isEmpty();
}

// A running timesheet is counted up to ANow, a finished one does not use ANow at all. From
// 08:00:00 to 09:30:00 gives 5400.
qint64 SecondsOf(const QJsonObject& ATimesheet, const QDateTime& ANow)
{
    const QDateTime start = TTestServerDomain::ParseIso(TextOf(ATimesheet, QStringLiteral("StartDateTime")));
    const QDateTime finish =
        IsOpen(ATimesheet) ? ANow : TTestServerDomain::ParseIso(TextOf(ATimesheet, QStringLiteral("FinishDateTime")));
    // An unreadable start or finish counts as no time, so sums over timesheets go on. A finish
    // before the start is raised to 0 below.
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
                // The search ends at the first match. i is the place of the item in its order and
                // j the place of the operation in that item, both from 0.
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

// Unfolds orders, items and operations once, for callers that look up many operations and would
// otherwise repeat the walk of FindOperation.
TOperationIndex::TOperationIndex(const TTestRecordSet& AOrders)
{
    for (const QJsonObject& order : AOrders) {
        const QJsonArray items = order.value(QStringLiteral("Items")).toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i).toObject();
            const QJsonArray operations = item.value(QStringLiteral("Operations")).toArray();
            for (qsizetype j = 0; j < operations.size(); ++j) {
                const QJsonObject operation = operations.at(j).toObject();
                const TOperationRef ref{order, item, operation, i, j};
                const qint64 id = IntOf(operation, QStringLiteral("Id"));
                // insert would replace an earlier entry. The check keeps the first one, so Find
                // agrees with FindOperation on duplicates; slugs follow the same rule.
                if (!FById.contains(id))
                    FById.insert(id, ref);
                const QString slug = TextOf(operation, QStringLiteral("Slug"));
                if (!FBySlug.contains(slug))
                    FBySlug.insert(slug, ref);
            }
        }
    }
}

std::optional<TOperationRef> TOperationIndex::Find(qint64 AOperationId) const
{
    const auto found = FById.constFind(AOperationId);
    return found == FById.constEnd() ? std::nullopt : std::optional<TOperationRef>(*found);
}

std::optional<TOperationRef> TOperationIndex::FindSlug(const QString& ASlug) const
{
    const auto found = FBySlug.constFind(ASlug);
    return found == FBySlug.constEnd() ? std::nullopt : std::optional<TOperationRef>(*found);
}

// One pass groups the timesheets by operation and job resource and notes the facts that are costly
// to read from JSON. FFacts gets one entry per timesheet, so it shares its positions with the set.
TTimesheetIndex::TTimesheetIndex(const TTestRecordSet& ATimesheets)
{
    for (qsizetype i = 0; i < ATimesheets.size(); ++i) {
        const QJsonObject& timesheet = ATimesheets.All().at(i);
        const qint64 operationId = IntOf(timesheet, QStringLiteral("ProdOrdItemOperationId"));
        const qint64 resourceId = IntOf(timesheet, QStringLiteral("JobResourceId"));
        // The map creates the list at its first use. Positions are appended in rising order, so
        // each list keeps the stored order.
        FByOperation[operationId].append(i);
        FByJobResource[resourceId].append(i);
        TFacts facts;
        const QString kind = TextOf(timesheet, QStringLiteral("Kind"));
        facts.Kind = kind == QLatin1String("Setup")        ? TKind::Setup
                     : kind == QLatin1String("Production") ? TKind::Production
                     : kind == QLatin1String("Downtime")   ? TKind::Downtime
                                                           : TKind::Other;
        facts.Open = IsOpen(timesheet);
        // A finished timesheet has a fixed length, so it is worked out here; the empty time passed
        // is not used for it. The length of an open one depends on the moment of asking and is
        // left to SecondsAt.
        if (!facts.Open)
            facts.Seconds = SecondsOf(timesheet, {});
        facts.Start = TextOf(timesheet, QStringLiteral("StartDateTime"));
        FFacts.append(std::move(facts));
        if (IsOpen(timesheet)) {
            FOpen.append(i);
            if (!FFirstOpenByJobResource.contains(resourceId))
                FFirstOpenByJobResource.insert(resourceId, i);
            const qint64 employeeId = IntOf(timesheet, QStringLiteral("EmployeeId"));
            if (!FFirstOpenByEmployee.contains(employeeId))
                FFirstOpenByEmployee.insert(employeeId, i);
        }
    }
}

// ATimesheets must be the set that the index was built from, and APosition a valid position in it,
// as neither is checked.
qint64 TTimesheetIndex::SecondsAt(const TTestRecordSet& ATimesheets, qsizetype APosition, const QDateTime& ANow) const
{
    const TFacts& facts = FFacts.at(APosition);
    return facts.Open ? SecondsOf(ATimesheets.All().at(APosition), ANow) : facts.Seconds;
}

const QList<qsizetype>& TTimesheetIndex::OfOperation(qint64 AOperationId) const
{
    // The shared empty list allows a reference to be returned for an unknown id. A found list
    // belongs to the index and must not be used after it is gone.
    static const QList<qsizetype> none;
    const auto found = FByOperation.constFind(AOperationId);
    return found == FByOperation.constEnd() ? none : *found;
}

const QList<qsizetype>& TTimesheetIndex::OfJobResource(qint64 AJobResourceId) const
{
    static const QList<qsizetype> none;
    const auto found = FByJobResource.constFind(AJobResourceId);
    return found == FByJobResource.constEnd() ? none : *found;
}

} // namespace TTestRecords

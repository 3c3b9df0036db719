#pragma once

#include "TestServer.Store.h"
#include "TestServer.Wire.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The stored collections that several route modules read (the lower-cased record classes).
namespace TTestCollections {
inline const QString Orders = QStringLiteral("tprodorddto");
inline const QString Employees = QStringLiteral("temployeedto");
inline const QString EmployeeLinks = QStringLiteral("temployeejobresourcedto");
inline const QString JobResources = QStringLiteral("tjobresourcedto");
inline const QString JobTypes = QStringLiteral("tjobtypedto");
inline const QString Downtimes = QStringLiteral("tjobdowntimedto");
inline const QString Timesheets = QStringLiteral("ttimesheet");
inline const QString HourCostTables = QStringLiteral("thourcosttabledto");
inline const QString Shifts = QStringLiteral("tshiftdto");
inline const QString Terminals = QStringLiteral("ttimesheetterminaldto");
// The collections that the route modules join record by record: the store keeps them parsed.
inline QSet<QString> Joined()
{
    return {Orders,    Employees,  EmployeeLinks,  JobResources, JobTypes,
            Downtimes, Timesheets, HourCostTables, Shifts,       Terminals};
}
// The sequence of nested rows' ids, shared by the generic record routes and the mask routes.
inline const QString NestedSequence = QStringLiteral("#nested");
} // namespace TTestCollections

// Readers of stored records shared by the route modules: members read leniently (a missing or mistyped
// member reads as 0 or empty), lookups by id, and the timesheet and operation rules they agree on.
namespace TTestRecords {

qint64 IntOf(const QJsonObject& AObject, const QString& AKey);
QString TextOf(const QJsonObject& AObject, const QString& AKey);

// The first record whose "Id" is AId.
std::optional<QJsonObject> ById(const QList<QJsonObject>& ARecords, qint64 AId);
// The stored record whose "Id" is AId (looked up, not searched).
std::optional<QJsonObject> ById(const TTestRecordSet& ARecords, qint64 AId);

// The last value of a query item of that name; empty when absent.
QByteArray QueryValue(const TTestHeaders& AQuery, const QByteArray& AName);

// A timesheet is open (running) while it has no finish time.
bool IsOpen(const QJsonObject& ATimesheet);
// Whole seconds from a timesheet's start to its finish, or to ANow while it runs; never negative.
qint64 SecondsOf(const QJsonObject& ATimesheet, const QDateTime& ANow);

// An operation inside the stored orders, with its item and order and its place in them.
struct TOperationRef
{
    QJsonObject Order;
    QJsonObject Item;
    QJsonObject Operation;
    qsizetype ItemIndex = -1;
    qsizetype OperationIndex = -1;
};

// The first operation of the orders that AMatch accepts.
std::optional<TOperationRef> FindOperation(const QList<QJsonObject>& AOrders,
                                           const std::function<bool(const QJsonObject&)>& AMatch);
// The operation with that id.
std::optional<TOperationRef> FindOperation(const QList<QJsonObject>& AOrders, qint64 AOperationId);

// The operations of a set of stored orders by Id and by Slug, each the first that FindOperation would find
// (TTestRecordSet::Index).
class TOperationIndex
{
public:
    explicit TOperationIndex(const TTestRecordSet& AOrders);
    std::optional<TOperationRef> Find(qint64 AOperationId) const;
    std::optional<TOperationRef> FindSlug(const QString& ASlug) const;

private:
    QHash<qint64, TOperationRef> FById;
    QHash<QString, TOperationRef> FBySlug;
};

// The timesheets of a set of stored timesheets by the operation and the job resource they were recorded
// on, and the running ones, as positions in the set, in Id order (TTestRecordSet::Index).
class TTimesheetIndex
{
public:
    explicit TTimesheetIndex(const TTestRecordSet& ATimesheets);
    const QList<qsizetype>& OfOperation(qint64 AOperationId) const;
    const QList<qsizetype>& OfJobResource(qint64 AJobResourceId) const;
    const QList<qsizetype>& Open() const { return FOpen; }
    // The first running timesheet of a job resource or of an employee; -1 when there is none.
    qsizetype FirstOpenOfJobResource(qint64 AJobResourceId) const
    {
        return FFirstOpenByJobResource.value(AJobResourceId, -1);
    }
    qsizetype FirstOpenOfEmployee(qint64 AEmployeeId) const { return FFirstOpenByEmployee.value(AEmployeeId, -1); }

    enum class TKind { Other, Setup, Production, Downtime };
    // The kind of the timesheet at a position and its start as stored.
    TKind KindAt(qsizetype APosition) const { return FFacts.at(APosition).Kind; }
    const QString& StartAt(qsizetype APosition) const { return FFacts.at(APosition).Start; }
    // SecondsOf the timesheet at a position of ATimesheets (the set this index was built from): read once
    // for a stopped timesheet, up to ANow for a running one.
    qint64 SecondsAt(const TTestRecordSet& ATimesheets, qsizetype APosition, const QDateTime& ANow) const;

private:
    QHash<qint64, QList<qsizetype>> FByOperation;
    QHash<qint64, QList<qsizetype>> FByJobResource;
    QHash<qint64, qsizetype> FFirstOpenByJobResource;
    QHash<qint64, qsizetype> FFirstOpenByEmployee;
    QList<qsizetype> FOpen;
    struct TFacts
    {
        TKind Kind = TKind::Other;
        bool Open = false;
        qint64 Seconds = 0; // stopped ones
        QString Start;
    };
    QList<TFacts> FFacts; // by position
};

} // namespace TTestRecords

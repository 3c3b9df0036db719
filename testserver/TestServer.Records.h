#pragma once

#include "TestServer.Wire.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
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

} // namespace TTestRecords

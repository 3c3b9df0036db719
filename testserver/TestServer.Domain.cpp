/*
 * Answers the production routes of the server: orders and their status changes, finished
 * operations, timesheets and shop-floor terminals, machine load and employee passwords. Route
 * reads the clock once, picks a handler by the first path segment and passes that time on, so all
 * times written or measured in one request agree. Handlers read JSON records from the store,
 * compute on copies and write back whole records with a raised Version. Errors are thrown, so a
 * returned answer always means success. Times are kept as UTC-labelled wall-clock values, which
 * IsoText writes and ParseIso reads.
 */
#include "TestServer.Domain.h"

#include "TestServer.Query.h"
#include "TestServer.Records.h"
#include "TestServer.Wire.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace TTestCollections;
using namespace TTestRecords;

namespace {

using TAnswer = TTestServerDomain::TAnswer;

// Throws, so callers go on without a return and may dereference what they have just checked.
// AMessages maps a message code to a text for the user, beside the technical details, which are
// cut to 300 characters.
[[noreturn]] void Fail(int AStatus, const QString& ADetails, const QMap<QString, QString>& AMessages = {})
{
    ThrowStatus(AStatus, ADetails.left(300), AMessages);
}

TAnswer Json(const QJsonObject& AObject, int AStatus = 200) { return {AStatus, TTestServerWire::Compact(AObject)}; }
TAnswer Json(const QJsonArray& AArray) { return {200, QJsonDocument(AArray).toJson(QJsonDocument::Compact)}; }
TAnswer Empty(int AStatus = 204) { return {AStatus, {}}; }

// A blank body, broken JSON and a JSON array all end in the same 400; callers always receive an
// object, though possibly one without members.
QJsonObject BodyObject(const QByteArray& ABody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ABody, &error);
    if (ABody.trimmed().isEmpty() || error.error != QJsonParseError::NoError || !document.isObject())
        Fail(400, QStringLiteral("The request has no JSON object body"));
    return document.object();
}

// A member that must be a whole number in the 32-bit range.
qint64 BodyInteger(const QJsonObject& AObject, const QString& AKey)
{
    // Missing and null both read as 0 instead of failing, so a caller that needs a real id must
    // still look it up.
    const QJsonValue value = AObject.value(AKey);
    if (value.isUndefined() || value.isNull())
        return 0;
    // The checks run before the cast, so the conversion can't overflow: 3.0 is accepted as 3, 2.5
    // is refused, and a text such as "3" is refused because it is no JSON number. The limit is
    // symmetric, so -2147483647 is the lowest value taken.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::trunc(number) != number || std::fabs(number) > std::numeric_limits<int>::max())
        Fail(400, QStringLiteral("Member \"%1\" is not a whole number").arg(AKey));
    return static_cast<qint64>(number);
}

// Missing and null read as an empty text, but a value of another type, such as a number, is
// refused with 400 rather than converted.
QString BodyText(const QJsonObject& AObject, const QString& AKey)
{
    const QJsonValue value = AObject.value(AKey);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        Fail(400, QStringLiteral("Member \"%1\" is not a text").arg(AKey));
    return value.toString();
}

// A decimal id in a path: 1 or more, 32 bits.
qint64 PathId(const QString& AText)
{
    bool ok = false;
    const qint64 id = AText.toLongLong(&ok);
    // Comparing with the number written back refuses other spellings of the same id: "007" and
    // "+7" both parse to 7 but differ from "7". Each record thus has one path.
    if (!ok || id <= 0 || id > std::numeric_limits<int>::max() || AText != QString::number(id))
        Fail(400, QStringLiteral("Invalid id \"%1\"").arg(AText.left(40)));
    return id;
}

// Whole seconds of a timesheet inside [AFrom, ATo]; a running one counts up to ANow.
qint64 SecondsWithin(const QJsonObject& ATimesheet, const QDateTime& AFrom, const QDateTime& ATo, const QDateTime& ANow)
{
    // Cuts the timesheet to the window and measures what is left: one from 08:00 to 10:00 in a
    // window from 09:00 to 12:00 counts 3600 seconds. One that lies wholly outside ends up with
    // its finish before its start and counts 0, as does one with an unreadable time. Callers that
    // want no lower bound pass the epoch as AFrom.
    QDateTime start = TTestServerDomain::ParseIso(TextOf(ATimesheet, QStringLiteral("StartDateTime")));
    QDateTime finish =
        IsOpen(ATimesheet) ? ANow : TTestServerDomain::ParseIso(TextOf(ATimesheet, QStringLiteral("FinishDateTime")));
    if (!start.isValid() || !finish.isValid())
        return 0;
    start = std::max(start, AFrom);
    finish = std::min(finish, ATo);
    return finish > start ? start.secsTo(finish) : 0;
}

// Writes a changed operation back into its order. JSON values are copies, so the change has to be
// carried outward step by step: operation into array, array into item, item into array, array into
// order. Leaving out a step would store the order unchanged. The two indexes must still belong to
// the order held in ARef.
void ReplaceOperation(TTestServerStore& AStore, const QString& ATenant, TOperationRef ARef)
{
    QJsonArray items = ARef.Order.value(QStringLiteral("Items")).toArray();
    QJsonObject item = items.at(ARef.ItemIndex).toObject();
    QJsonArray operations = item.value(QStringLiteral("Operations")).toArray();
    operations.replace(ARef.OperationIndex, ARef.Operation);
    item.insert(QStringLiteral("Operations"), operations);
    items.replace(ARef.ItemIndex, item);
    ARef.Order.insert(QStringLiteral("Items"), items);
    // The order's own Version rises too, since an operation is stored only as part of its order.
    ARef.Order.insert(QStringLiteral("Version"), IntOf(ARef.Order, QStringLiteral("Version")) + 1);
    AStore.PutRecord(ATenant, Orders, ARef.Order);
}

// The four standard members are set last and overwrite whatever ARecord brought along. The
// returned record is the stored one, with its new Id and Slug, ready to be sent as an answer.
QJsonObject NewRecord(TTestServerStore& AStore, const QString& ATenant, const QString& AClass, QJsonObject ARecord)
{
    ARecord.insert(QStringLiteral("Id"), AStore.NextId(ATenant, AClass));
    ARecord.insert(QStringLiteral("Slug"), TTestServerWire::NewSlug());
    ARecord.insert(QStringLiteral("Version"), 1);
    ARecord.insert(QStringLiteral("Inactive"), false);
    AStore.PutRecord(ATenant, AClass, ARecord);
    return ARecord;
}

// ---- Production orders -------------------------------------------------------------------------------

// The members of an order that its search row holds (those it has).
const QStringList& SearchRowKeys()
{
    static const QStringList keys = {QStringLiteral("Id"),           QStringLiteral("Slug"),
                                     QStringLiteral("Title"),        QStringLiteral("PartnerId"),
                                     QStringLiteral("PartnerName"),  QStringLiteral("Quantity"),
                                     QStringLiteral("DeliveryDate"), QStringLiteral("DraftDate"),
                                     QStringLiteral("ApprovalDate"), QStringLiteral("CompletionDate"),
                                     QStringLiteral("CancelDate"),   QStringLiteral("Status")};
    return keys;
}

// Members that the order lacks are left out of the row rather than sent as null.
QJsonObject SearchRow(const QJsonObject& AOrder)
{
    QJsonObject row;
    for (const QString& key : SearchRowKeys())
        if (AOrder.contains(key))
            row.insert(key, AOrder.value(key));
    return row;
}

// A member of an order's search row, read from the order (the keys differ in more than case).
QJsonValue SearchRowMember(const QJsonObject& AOrder, const QString& AField)
{
    // Lets a criterion be tested on the order itself, without building a row for orders that are
    // then dropped. It shares the key list with SearchRow, so a search can test just what a row
    // can show. Unknown fields and absent members both give undefined.
    const QString field = AField.trimmed();
    for (const QString& key : SearchRowKeys())
        if (key.compare(field, Qt::CaseInsensitive) == 0)
            return AOrder.contains(key) ? AOrder.value(key) : QJsonValue(QJsonValue::Undefined);
    return QJsonValue(QJsonValue::Undefined);
}

// An order without a status counts as a draft. Code that decides by status should ask here rather
// than read the member, or such orders fall through.
QString StatusOf(const QJsonObject& AOrder)
{
    const QString status = TextOf(AOrder, QStringLiteral("Status"));
    return status.isEmpty() ? QStringLiteral("Draft") : status;
}

// The cost per hour of a job type in the order's table (0: the current table).
double CostPerHour(const QList<QJsonObject>& ATables, qint64 ATableId, qint64 AJobTypeId)
{
    // The first table that matches decides alone. If it has no entry for the job type the cost is
    // 0, with no fallback to another table; the same goes for an unknown table id.
    for (const QJsonObject& table : ATables) {
        const bool chosen = ATableId > 0 ? IntOf(table, QStringLiteral("Id")) == ATableId
                                         : table.value(QStringLiteral("Current")).toBool();
        if (!chosen)
            continue;
        for (const QJsonValue& entry : table.value(QStringLiteral("Items")).toArray())
            if (IntOf(entry.toObject(), QStringLiteral("JobTypeId")) == AJobTypeId)
                return entry.toObject().value(QStringLiteral("CostPerHour")).toDouble();
        return 0.0;
    }
    return 0.0;
}

// The expected cost of an order: the hour cost of every operation (cut to cents) and the additional costs.
double ExpectedCost(const QJsonObject& AOrder, const QList<QJsonObject>& ATables)
{
    const qint64 quantity = IntOf(AOrder, QStringLiteral("Quantity"));
    const qint64 table = IntOf(AOrder, QStringLiteral("HourCostTableId"));
    double total = 0.0;
    for (const QJsonValue& itemValue : AOrder.value(QStringLiteral("Items")).toArray()) {
        const QJsonObject item = itemValue.toObject();
        const qint64 itemQuantity = IntOf(item, QStringLiteral("Quantity"));
        for (const QJsonValue& operationValue : item.value(QStringLiteral("Operations")).toArray()) {
            const QJsonObject operation = operationValue.toObject();
            const double rate = CostPerHour(ATables, table, IntOf(operation, QStringLiteral("JobTypeId")));
            // Setup counts once per operation, not per piece. An order quantity of 10, an item
            // quantity of 2, 90 seconds a piece and 600 of setup make 10 * 2 * 90 + 600 = 2400
            // seconds. The factors become doubles first, so the product can't overflow an integer.
            const double seconds = static_cast<double>(quantity) * static_cast<double>(itemQuantity)
                                       * static_cast<double>(IntOf(operation, QStringLiteral("UnitaryTimeInSeconds")))
                                   + static_cast<double>(IntOf(operation, QStringLiteral("SetupTimeInSeconds")));
            // Each operation is cut to cents before it is added, so the total can be lower than
            // one cut at the end. 2400 seconds at 50.00 an hour are 33.333..., which adds 33.33.
            // Additional costs are added as they stand.
            total += std::trunc(seconds / 3600.0 * rate * 100.0) / 100.0;
        }
        for (const QJsonValue& cost : item.value(QStringLiteral("Costs")).toArray())
            total += cost.toObject().value(QStringLiteral("TotalCost")).toDouble();
    }
    return total;
}

// Moves an order through its states: Draft to Approved, Approved to Completed or Canceled, and
// back to Approved by a revoke. Each branch checks the present status before it changes anything,
// and the order is a copy until PutRecord, so a refused change leaves the store as it was.
TAnswer ChangeStatus(TTestServerStore& AStore, const QString& ATenant, const QString& ASlug, const QString& AAction,
                     const QDateTime& ANow)
{
    auto order = AStore.RecordBySlug(ATenant, Orders, ASlug);
    if (!order)
        ThrowNotFound(QStringLiteral("Production order not found: \"%1\"").arg(ASlug.left(100)));
    const QString status = StatusOf(*order);
    const QString now = TTestServerDomain::IsoText(ANow);
    // Throws through Fail, so the line after a refusal runs only for an allowed status. The user's
    // text travels under a message code, the technical one in the details.
    const auto refuse = [&](const QString& AText) {
        Fail(422, QStringLiteral("Order %1 is %2").arg(ASlug.left(100), status), {{QStringLiteral("POR-001"), AText}});
    };
    if (AAction == QLatin1String("approveds")) {
        if (status != QLatin1String("Draft"))
            refuse(QStringLiteral("Somente ordens em cadastramento podem ser aprovadas."));
        order->insert(QStringLiteral("Status"), QStringLiteral("Approved"));
        order->insert(QStringLiteral("ApprovalDate"), now);
        // The cost is computed once, from the tables as they are at approval, and stored. Later
        // table changes don't alter it, and a revoke leaves it alone.
        order->insert(QStringLiteral("ApprovalCost"), ExpectedCost(*order, AStore.Records(ATenant, HourCostTables)));
    } else if (AAction == QLatin1String("completeds") || AAction == QLatin1String("canceleds")) {
        if (status != QLatin1String("Approved"))
            refuse(QStringLiteral("Somente ordens aprovadas podem ser concluídas ou canceladas."));
        const bool completing = AAction == QLatin1String("completeds");
        order->insert(QStringLiteral("Status"), completing ? QStringLiteral("Completed") : QStringLiteral("Canceled"));
        order->insert(completing ? QStringLiteral("CompletionDate") : QStringLiteral("CancelDate"), now);
    } else { // revoke
        // This branch takes every action that is not one of the three names above; RouteOrders
        // passes only "revoke" here.
        if (status != QLatin1String("Completed") && status != QLatin1String("Canceled"))
            refuse(QStringLiteral("Somente ordens concluídas ou canceladas podem ser estornadas."));
        order->insert(QStringLiteral("Status"), QStringLiteral("Approved"));
        // Both dates are cleared, whichever of the two was set, so an approved order never keeps
        // the mark of its earlier end. ApprovalDate and ApprovalCost stay from the first approval.
        order->insert(QStringLiteral("CompletionDate"), QString());
        order->insert(QStringLiteral("CancelDate"), QString());
    }
    order->insert(QStringLiteral("Version"), IntOf(*order, QStringLiteral("Version")) + 1);
    AStore.PutRecord(ATenant, Orders, *order);
    return Empty();
}

// The order of the tests is part of the routing: fixed words are tried before a segment is taken
// as a slug. PUT with "approveds" and a second segment is an approval even if that segment reads
// "revoke", and "quantifiers", "first" and "last" are never looked up as slugs.
TAnswer RouteOrders(TTestServerStore& AStore, const QString& ATenant, const QString& AMethod,
                    const QStringList& ASegments, const TTestServerDomain::TQuery& AQuery, const QString& APath,
                    const QDateTime& ANow)
{
    // First, last, prior and next all mean positions in this list, so they follow the order in
    // which the store returns the records.
    const QList<QJsonObject> all = AStore.Records(ATenant, Orders);
    if (ASegments.isEmpty()) {
        if (AMethod != QLatin1String("GET"))
            ThrowMethodNotAllowed(AMethod, APath);
        const TTestQuery query =
            TTestQuery::FromParams(QueryValue(AQuery, "condition"), QueryValue(AQuery, "pagination"),
                                   QueryValue(AQuery, "sort"), QueryValue(AQuery, "options"));
        // Only the orders that the criteria keep become rows.
        QList<QJsonObject> rows;
        for (const QJsonObject& order : all)
            if (query.Condition.Matches([&order](const QString& AField) { return SearchRowMember(order, AField); }))
                rows.append(SearchRow(order));
        QJsonArray answer;
        // Arrange receives only the rows that met the criteria, so its work on them starts after
        // the filtering.
        for (const QJsonObject& row : query.Arrange(rows))
            answer.append(row);
        return Json(answer);
    }
    const QString first = ASegments.first();
    if (ASegments.size() == 2
        && (first == QLatin1String("approveds") || first == QLatin1String("completeds")
            || first == QLatin1String("canceleds")))
    {
        if (AMethod != QLatin1String("PUT"))
            ThrowMethodNotAllowed(AMethod, APath);
        return ChangeStatus(AStore, ATenant, ASegments.at(1), first, ANow);
    }
    if (ASegments.size() == 1 && first == QLatin1String("quantifiers")) {
        if (AMethod != QLatin1String("GET"))
            ThrowMethodNotAllowed(AMethod, APath);
        QMap<QString, int> counts;
        int delayed = 0;
        const QString now = TTestServerDomain::IsoText(ANow);
        for (const QJsonObject& order : all) {
            const QString status = StatusOf(order);
            ++counts[status];
            const QString delivery = TextOf(order, QStringLiteral("DeliveryDate"));
            // Compares texts, not times. That works because IsoText has a fixed width from year
            // down to millisecond, so alphabetical order is time order, provided that the delivery
            // date is written in the same layout. Only approved orders can be delayed; completed
            // ones no longer count.
            if (status == QLatin1String("Approved") && !delivery.isEmpty() && delivery < now)
                ++delayed;
        }
        // A status that no order has reads as 0 from the map. DelayedCount overlaps ApprovedCount,
        // so the five numbers don't add up to the number of orders.
        return Json(QJsonObject{{QStringLiteral("DraftCount"), counts.value(QStringLiteral("Draft"))},
                                {QStringLiteral("ApprovedCount"), counts.value(QStringLiteral("Approved"))},
                                {QStringLiteral("CanceledCount"), counts.value(QStringLiteral("Canceled"))},
                                {QStringLiteral("CompletedCount"), counts.value(QStringLiteral("Completed"))},
                                {QStringLiteral("DelayedCount"), delayed}});
    }
    // Stands before the GET test, which refuses every other method from here on.
    if (AMethod == QLatin1String("PUT") && ASegments.size() == 2 && ASegments.at(1) == QLatin1String("revoke"))
        return ChangeStatus(AStore, ATenant, first, QStringLiteral("revoke"), ANow);
    if (AMethod != QLatin1String("GET"))
        ThrowMethodNotAllowed(AMethod, APath);
    if (ASegments.size() == 1 && (first == QLatin1String("first") || first == QLatin1String("last"))) {
        if (all.isEmpty())
            ThrowNotFound(QStringLiteral("There is no production order"));
        return Json(first == QLatin1String("first") ? all.first() : all.last());
    }
    // Keeps the iterator rather than a copy of the order, because prior and next step from it to
    // the neighbours.
    const auto at = std::find_if(all.begin(), all.end(), [&](const QJsonObject& AOrder) {
        return TextOf(AOrder, QStringLiteral("Slug")) == first;
    });
    if (at == all.end())
        ThrowNotFound(QStringLiteral("Production order not found: \"%1\"").arg(first.left(100)));
    if (ASegments.size() == 1)
        return Json(*at);
    if (ASegments.size() == 2 && ASegments.at(1) == QLatin1String("prior")) {
        // Stepping back from the first element would leave the list, so the first order answers
        // 404 here. The branch for the next order guards the other end in the same way.
        if (at == all.begin())
            ThrowNotFound(QStringLiteral("No production order before \"%1\"").arg(first.left(100)));
        return Json(*(at - 1));
    }
    if (ASegments.size() == 2 && ASegments.at(1) == QLatin1String("next")) {
        if (at + 1 == all.end())
            ThrowNotFound(QStringLiteral("No production order after \"%1\"").arg(first.left(100)));
        return Json(*(at + 1));
    }
    ThrowNotFound(QStringLiteral("Route not found: %1").arg(APath.left(200)));
}

// ---- Timesheets -------------------------------------------------------------------------------------

struct TTimesheetData
{
    // Everything a timesheet request reads, gathered once: the record sets and the indexes over
    // them. Index entries are positions in the All() list of the set they were built from, so an
    // index must be used only with its own set.
    TTestRecordSet Timesheets;
    TTestRecordSet Employees;
    TTestRecordSet Resources;
    TTestRecordSet Orders;
    TTestRecordSet Downtimes;
    // Declared after the sets on purpose: members are initialised in the order of their
    // declaration, and both indexes are built from sets that must exist by then.
    std::shared_ptr<const TTimesheetIndex> TimesheetIndex;
    std::shared_ptr<const TOperationIndex> Operations;

    // The leading "::" picks the record class names. Without it, a name such as Timesheets would
    // mean the member being initialised.
    TTimesheetData(TTestServerStore& AStore, const QString& ATenant)
        : Timesheets(AStore.RecordSet(ATenant, ::Timesheets)),
          Employees(AStore.RecordSet(ATenant, ::Employees)),
          Resources(AStore.RecordSet(ATenant, JobResources)),
          Orders(AStore.RecordSet(ATenant, ::Orders)),
          Downtimes(AStore.RecordSet(ATenant, ::Downtimes)),
          TimesheetIndex(Timesheets.Index<TTimesheetIndex>()),
          Operations(Orders.Index<TOperationIndex>())
    {}

    // The timesheets of an operation, in Id order.
    QList<QJsonObject> OfOperation(qint64 AOperationId) const
    {
        QList<QJsonObject> result;
        for (const qsizetype at : TimesheetIndex->OfOperation(AOperationId))
            result.append(Timesheets.All().at(at));
        return result;
    }

    // The first running timesheet of an employee ("EmployeeId") or a job resource ("JobResourceId").
    std::optional<QJsonObject> OpenOf(const QString& AKey, qint64 AId) const
    {
        // Every key but "JobResourceId" is looked up as an employee. The assertion below catches a
        // mistyped key in debug builds only. A negative position means that nothing is running.
        const qsizetype at = AKey == QLatin1String("JobResourceId") ? TimesheetIndex->FirstOpenOfJobResource(AId)
                                                                    : TimesheetIndex->FirstOpenOfEmployee(AId);
        Q_ASSERT(AKey == QLatin1String("JobResourceId") || AKey == QLatin1String("EmployeeId"));
        return at < 0 ? std::nullopt : std::optional<QJsonObject>(Timesheets.All().at(at));
    }
    // The status shown for an employee or resource is simply the Kind of its first running
    // timesheet, or "Idle" without one; it is derived here on each call and not stored.
    QString StatusOf(const QString& AKey, qint64 AId) const
    {
        const auto open = OpenOf(AKey, AId);
        return open ? TextOf(*open, QStringLiteral("Kind")) : QStringLiteral("Idle");
    }
};

// Copies a fixed list of members, so anything else in the employee's record stays out of the
// answer. A listed member that the record lacks is left out too, since inserting an undefined
// value into a QJsonObject adds no key.
QJsonObject TerminalEmployee(const QJsonObject& AEmployee, const TTimesheetData& AData)
{
    QJsonObject row;
    for (const QString& key :
         {QStringLiteral("Id"), QStringLiteral("Slug"), QStringLiteral("FirstName"), QStringLiteral("Code"),
          QStringLiteral("LastName"), QStringLiteral("NickName"), QStringLiteral("Avatar"),
          QStringLiteral("ManagesTimeSheet"), QStringLiteral("ExecutesTimeSheet")})
        row.insert(key, AEmployee.value(key));
    row.insert(QStringLiteral("TimesheetStatus"),
               AData.StatusOf(QStringLiteral("EmployeeId"), IntOf(AEmployee, QStringLiteral("Id"))));
    return row;
}

// The first job type flagged as main wins; id 0 with an empty name says that there is none.
// MachineLoad and QueueOf use only the id.
QPair<qint64, QString> MainJobType(const QJsonObject& AResource)
{
    for (const QJsonValue& value : AResource.value(QStringLiteral("JobTypes")).toArray())
        if (value.toObject().value(QStringLiteral("MainType")).toBool())
            return {IntOf(value.toObject(), QStringLiteral("JobTypeId")),
                    TextOf(value.toObject(), QStringLiteral("JobTypeName"))};
    return {0, QString()};
}

QJsonObject TerminalResource(const QJsonObject& AResource, const TTimesheetData& AData)
{
    const qint64 id = IntOf(AResource, QStringLiteral("Id"));
    const auto [mainId, mainName] = MainJobType(AResource);
    // Looked up once and used for both the status and the current operation, so the two always
    // describe the same timesheet. An idle resource reports operation 0.
    const auto open = AData.OpenOf(QStringLiteral("JobResourceId"), id);
    return QJsonObject{
        {QStringLiteral("Id"), id},
        {QStringLiteral("Code"), AResource.value(QStringLiteral("Code"))},
        {QStringLiteral("Name"), AResource.value(QStringLiteral("Name"))},
        {QStringLiteral("Picture"), AResource.value(QStringLiteral("Picture")).toString()},
        {QStringLiteral("MainJobTypeId"), mainId},
        {QStringLiteral("MainJobTypeName"), mainName},
        {QStringLiteral("TimesheetStatus"), open ? TextOf(*open, QStringLiteral("Kind")) : QStringLiteral("Idle")},
        {QStringLiteral("DisplayOperationsQueue"), AResource.value(QStringLiteral("DisplayOperationsQueue")).toBool()},
        {QStringLiteral("CurrentProdOrdItemOperationId"),
         open ? IntOf(*open, QStringLiteral("ProdOrdItemOperationId")) : 0}};
}

// Reads the employee links in either direction: AKey names the side that is known, AOther the side
// to return. With "JobResourceId", 4 and "EmployeeId" it gives the employees linked to resource 4.
// Inactive links don't count.
QList<qint64> LinkedIds(TTestServerStore& AStore, const QString& ATenant, const QString& AKey, qint64 AId,
                        const QString& AOther)
{
    QList<qint64> ids;
    for (const QJsonObject& link : AStore.Records(ATenant, EmployeeLinks))
        if (IntOf(link, AKey) == AId && !link.value(QStringLiteral("Inactive")).toBool())
            ids.append(IntOf(link, AOther));
    return ids;
}

// The running timesheet joined with what it refers to.
QJsonObject OpenedRow(const QJsonObject& ATimesheet, const TTimesheetData& AData, const QDateTime& ANow)
{
    QJsonObject row;
    // The employee, operation, resource and downtime may each be missing from the store. Their
    // members are then filled with an empty text or 0, so that the row keeps its shape for the
    // reader.
    const auto employee = ById(AData.Employees, IntOf(ATimesheet, QStringLiteral("EmployeeId")));
    row.insert(QStringLiteral("EmployeeId"), IntOf(ATimesheet, QStringLiteral("EmployeeId")));
    row.insert(QStringLiteral("EmployeeFirstName"),
               employee ? TextOf(*employee, QStringLiteral("FirstName")) : QString());
    row.insert(QStringLiteral("EmployeeLastName"),
               employee ? TextOf(*employee, QStringLiteral("LastName")) : QString());
    row.insert(QStringLiteral("EmployeeNickName"),
               employee ? TextOf(*employee, QStringLiteral("NickName")) : QString());
    row.insert(QStringLiteral("EmployeeAvatar"), employee ? TextOf(*employee, QStringLiteral("Avatar")) : QString());
    const qint64 operationId = IntOf(ATimesheet, QStringLiteral("ProdOrdItemOperationId"));
    const auto ref = AData.Operations->Find(operationId);
    row.insert(QStringLiteral("ProdOrdId"), ref ? IntOf(ref->Order, QStringLiteral("Id")) : 0);
    row.insert(QStringLiteral("ProdOrdTitle"), ref ? TextOf(ref->Order, QStringLiteral("Title")) : QString());
    row.insert(QStringLiteral("ProdOrdQuantity"), ref ? IntOf(ref->Order, QStringLiteral("Quantity")) : 0);
    row.insert(QStringLiteral("ProdOrdItemId"), ref ? IntOf(ref->Item, QStringLiteral("Id")) : 0);
    row.insert(QStringLiteral("ProdOrdItemCode"), ref ? IntOf(ref->Item, QStringLiteral("Code")) : 0);
    row.insert(QStringLiteral("ProdOrdItemTitle"), ref ? TextOf(ref->Item, QStringLiteral("Title")) : QString());
    row.insert(QStringLiteral("ProdOrdItemQuantity"), ref ? IntOf(ref->Item, QStringLiteral("Quantity")) : 0);
    const qint64 resourceId = IntOf(ATimesheet, QStringLiteral("JobResourceId"));
    const auto resource = ById(AData.Resources, resourceId);
    row.insert(QStringLiteral("JobResourceId"), resourceId);
    row.insert(QStringLiteral("JobResourceName"), resource ? TextOf(*resource, QStringLiteral("Name")) : QString());
    row.insert(QStringLiteral("ProdOrdItemOperationSequence"),
               ref ? IntOf(ref->Operation, QStringLiteral("Sequence")) : 0);
    // The two kinds of row differ from here on: a downtime tells its reason and start, while other
    // work tells expected and registered times.
    if (TextOf(ATimesheet, QStringLiteral("Kind")) == QLatin1String("Downtime")) {
        const qint64 downtimeId = IntOf(ATimesheet, QStringLiteral("JobDowntimeId"));
        const auto downtime = ById(AData.Downtimes, downtimeId);
        row.insert(QStringLiteral("JobDowntimeId"), downtimeId);
        row.insert(QStringLiteral("JobDowntimeTitle"),
                   downtime ? TextOf(*downtime, QStringLiteral("Title")) : QString());
        row.insert(QStringLiteral("StartDatetime"), TextOf(ATimesheet, QStringLiteral("StartDateTime")));
    } else {
        row.insert(QStringLiteral("ExpectedSetupTimeInSeconds"),
                   ref ? IntOf(ref->Operation, QStringLiteral("SetupTimeInSeconds")) : 0);
        row.insert(QStringLiteral("ExpectedUnitaryTimeInSeconds"),
                   ref ? IntOf(ref->Operation, QStringLiteral("UnitaryTimeInSeconds")) : 0);
        // Everything registered on the operation so far, the running timesheet up to now included.
        qint64 registered = 0;
        // Sums over all timesheets of the operation, whoever ran them and on whichever resource.
        // The epoch as lower bound means from the beginning, and downtimes are left out because
        // they are no work on the operation.
        for (const QJsonObject& other : AData.OfOperation(operationId))
            if (TextOf(other, QStringLiteral("Kind")) != QLatin1String("Downtime"))
                registered += SecondsWithin(other, QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()), ANow, ANow);
        row.insert(QStringLiteral("RegisteredTimeInSeconds"), registered);
    }
    return row;
}

// Builds the work queue of a resource: the unfinished operations assigned to it in approved
// orders, each with its times so far and its present state. The rows are collected in store order,
// then sorted by delivery date, and numbered last, since a position is known only after the
// sorting.
QList<QJsonObject> QueueOf(qint64 AResourceId, const TTimesheetData& AData, const QDateTime& ANow)
{
    // Keeps the sort key beside the finished row, so the comparison needn't dig it out of the JSON
    // each time.
    struct TEntry
    {
        QString Delivery;
        QJsonObject Row;
    };
    QList<TEntry> entries;
    const auto resource = ById(AData.Resources, AResourceId);
    // Serves only to flag rows in IsMainJobType. An operation assigned to the resource is queued
    // even if it needs another job type. An unknown resource gives 0 here; RouteTimesheets refuses
    // it before calling.
    const qint64 mainJobType = resource ? MainJobType(*resource).first : 0;
    for (const QJsonObject& order : AData.Orders) {
        if (StatusOf(order) != QLatin1String("Approved"))
            continue;
        for (const QJsonValue& itemValue : order.value(QStringLiteral("Items")).toArray()) {
            const QJsonObject item = itemValue.toObject();
            for (const QJsonValue& operationValue : item.value(QStringLiteral("Operations")).toArray()) {
                const QJsonObject operation = operationValue.toObject();
                if (IntOf(operation, QStringLiteral("JobResourceId")) != AResourceId
                    || operation.value(QStringLiteral("Finished")).toBool())
                    continue;
                const qint64 operationId = IntOf(operation, QStringLiteral("Id"));
                qint64 setup = 0;
                qint64 productive = 0;
                QString currentStart;
                QString status = QStringLiteral("Idle");
                QString downtimeTitle;
                for (const QJsonObject& timesheet : AData.OfOperation(operationId)) {
                    const QString kind = TextOf(timesheet, QStringLiteral("Kind"));
                    const qint64 seconds =
                        SecondsWithin(timesheet, QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()), ANow, ANow);
                    // Downtime seconds go into neither total. A running timesheet counts up to
                    // now, so the totals grow from one request to the next.
                    if (kind == QLatin1String("Setup"))
                        setup += seconds;
                    else if (kind == QLatin1String("Production"))
                        productive += seconds;
                    // Should several timesheets of the operation be running, the last one in Id
                    // order sets the status and the start. With none, the status stays "Idle" and
                    // the start empty.
                    if (IsOpen(timesheet)) {
                        status = kind;
                        currentStart = TextOf(timesheet, QStringLiteral("StartDateTime"));
                        if (const auto downtime =
                                ById(AData.Downtimes, IntOf(timesheet, QStringLiteral("JobDowntimeId"))))
                            downtimeTitle = kind == QLatin1String("Downtime")
                                                ? TextOf(*downtime, QStringLiteral("Title"))
                                                : QString();
                    }
                }
                QJsonObject row{
                    {QStringLiteral("Id"), operationId},
                    {QStringLiteral("Slug"), operation.value(QStringLiteral("Slug"))},
                    {QStringLiteral("Version"), operation.value(QStringLiteral("Version"))},
                    {QStringLiteral("Inactive"), false},
                    {QStringLiteral("ProdOrdId"), order.value(QStringLiteral("Id"))},
                    {QStringLiteral("ProdOrdSlug"), order.value(QStringLiteral("Slug"))},
                    {QStringLiteral("ProdOrdTitle"), order.value(QStringLiteral("Title"))},
                    {QStringLiteral("ProdOrdDeliveryDate"), order.value(QStringLiteral("DeliveryDate"))},
                    {QStringLiteral("ProdOrdQuantity"), order.value(QStringLiteral("Quantity"))},
                    {QStringLiteral("ProdOrdItemId"), item.value(QStringLiteral("Id"))},
                    {QStringLiteral("ProdOrdItemSlug"), item.value(QStringLiteral("Slug"))},
                    {QStringLiteral("ProdOrdItemCode"), item.value(QStringLiteral("Code"))},
                    {QStringLiteral("ProdOrdItemTitle"), item.value(QStringLiteral("Title"))},
                    {QStringLiteral("ProdOrdItemDrawingNumber"),
                     item.value(QStringLiteral("DrawingNumber")).toString()},
                    {QStringLiteral("ProdOrdItemQuantity"), item.value(QStringLiteral("Quantity"))},
                    {QStringLiteral("ProdOrdItemOperationId"), operationId},
                    {QStringLiteral("ProdOrdItemOperationSlug"), operation.value(QStringLiteral("Slug"))},
                    {QStringLiteral("ProdOrdItemOperationSequence"), operation.value(QStringLiteral("Sequence"))},
                    {QStringLiteral("ProdOrdItemOperationJobTypeId"), operation.value(QStringLiteral("JobTypeId"))},
                    {QStringLiteral("ProdOrdItemOperationJobTypeName"), operation.value(QStringLiteral("JobTypeName"))},
                    {QStringLiteral("ProdOrdItemOperationUnitaryTimeInSeconds"),
                     operation.value(QStringLiteral("UnitaryTimeInSeconds"))},
                    {QStringLiteral("ProdOrdItemOperationTotalSetupTimeInSeconds"), setup},
                    {QStringLiteral("ProdOrdItemOperationTotalProductiveTimeInSeconds"), productive},
                    {QStringLiteral("ProdOrdItemOperationCurrentStartDateTime"), currentStart},
                    {QStringLiteral("TimesheetStatus"), status},
                    {QStringLiteral("JobDowntimeTitle"), downtimeTitle},
                    {QStringLiteral("IsMainJobType"), IntOf(operation, QStringLiteral("JobTypeId")) == mainJobType}};
                entries.append({TextOf(order, QStringLiteral("DeliveryDate")), row});
            }
        }
    }
    // Dates are compared as texts, so an order without a delivery date, whose key is empty, comes
    // first. The stable sort keeps operations of equal delivery in their order within the item and
    // the order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& A, const TEntry& B) { return A.Delivery < B.Delivery; });
    QList<QJsonObject> rows;
    for (const TEntry& entry : entries) {
        QJsonObject row = entry.Row;
        // Counts from 1: the list doesn't hold this row yet, so its size is 0 for the first one.
        row.insert(QStringLiteral("OrderIndex"), rows.size() + 1);
        rows.append(row);
    }
    return rows;
}

// An empty text does not parse, so a blank parameter and a malformed one give the same 400, which
// names the parameter.
QDateTime RequiredDateTime(const TTestServerDomain::TQuery& AQuery, const QByteArray& AName)
{
    const QDateTime value = TTestServerDomain::ParseIso(QString::fromUtf8(QueryValue(AQuery, AName)));
    if (!value.isValid())
        Fail(400, QStringLiteral("Missing or invalid query parameter \"%1\"").arg(QLatin1String(AName)));
    return value;
}

// Divides the window among the four states of a resource. Setup, production and downtime come from
// its timesheets, cut to the window; idle time is what they leave over.
TAnswer Productivity(const TTimesheetData& AData, qint64 AResourceId, const TTestServerDomain::TQuery& AQuery,
                     const QDateTime& ANow)
{
    if (!ById(AData.Resources, AResourceId))
        ThrowNotFound(QStringLiteral("Job resource not found: %1").arg(AResourceId));
    const QDateTime from = RequiredDateTime(AQuery, "InitialDateTime");
    const QDateTime to = RequiredDateTime(AQuery, "FinalDateTime");
    if (to < from)
        Fail(400, QStringLiteral("The final date-time comes before the initial one"));
    const qint64 window = from.secsTo(to);
    QMap<QString, qint64> seconds;
    qint64 busy = 0;
    for (const qsizetype at : AData.TimesheetIndex->OfJobResource(AResourceId)) {
        const QJsonObject& timesheet = AData.Timesheets.All().at(at);
        const qint64 within = SecondsWithin(timesheet, from, to, ANow);
        seconds[TextOf(timesheet, QStringLiteral("Kind"))] += within;
        busy += within;
    }
    // Set after the sum, because idle time is derived and not recorded. Overlapping timesheets can
    // add up to more than the window, hence the lower limit of 0. The part of a window that lies
    // after now counts as idle, since running timesheets stop at now.
    seconds[QStringLiteral("Idle")] = std::max<qint64>(0, window - busy);
    QJsonArray answer;
    // The fixed list gives the answer its four rows in the same order each time, with 0 for a
    // state that did not occur.
    for (const QString& status :
         {QStringLiteral("Idle"), QStringLiteral("Setup"), QStringLiteral("Production"), QStringLiteral("Downtime")})
    {
        const qint64 value = seconds.value(status);
        // Rounds to two decimals: 1234 of 86400 seconds are 0.014282..., times 10000 is 142.82,
        // rounded to 143, which gives 1.43. An empty window, where both ends are equal, is allowed
        // and gives 0 for every state instead of a division by zero.
        const double percent =
            window > 0 ? std::round(static_cast<double>(value) / static_cast<double>(window) * 10000.0) / 100.0 : 0.0;
        answer.append(QJsonObject{{QStringLiteral("TimesheetStatus"), status},
                                  {QStringLiteral("Percent"), percent},
                                  {QStringLiteral("ElapsedTimeInSeconds"), value}});
    }
    return Json(answer);
}

// Ranks the downtime reasons by the time lost to them in a period that ends now. Downtimes of the
// whole tenant count, not those of one resource.
TAnswer Greatests(const TTimesheetData& AData, const TTestServerDomain::TQuery& AQuery, const QDateTime& ANow)
{
    const QString period = QString::fromUtf8(QueryValue(AQuery, "period"));
    QDateTime from;
    // The current month starts at midnight on its first day, whereas the other periods go back
    // whole days from this very moment and so start at the same time of day.
    if (period == QLatin1String("CurrentMonth"))
        from = QDateTime(QDate(ANow.date().year(), ANow.date().month(), 1), QTime(0, 0), QTimeZone::utc());
    else if (period == QLatin1String("LastThirtyDays"))
        from = ANow.addDays(-30);
    else if (period == QLatin1String("LastSixtyDays"))
        from = ANow.addDays(-60);
    else if (period == QLatin1String("LastNinetyDays"))
        from = ANow.addDays(-90);
    else
        Fail(400, QStringLiteral("Missing or invalid query parameter \"period\""));
    bool ok = false;
    // An empty or non-numeric value leaves ok false, so the parameter is required; there is no
    // default number of rows.
    const int top = QueryValue(AQuery, "topitems").toInt(&ok);
    if (!ok || top < 1)
        Fail(400, QStringLiteral("Missing or invalid query parameter \"topitems\""));
    QMap<qint64, qint64> seconds;
    for (const QJsonObject& timesheet : AData.Timesheets)
        if (TextOf(timesheet, QStringLiteral("Kind")) == QLatin1String("Downtime"))
            seconds[IntOf(timesheet, QStringLiteral("JobDowntimeId"))] += SecondsWithin(timesheet, from, ANow, ANow);
    QList<QPair<qint64, qint64>> ranked;
    // Reasons whose downtimes all lie outside the period have an entry of 0 seconds in the map and
    // are dropped here, so the answer can be shorter than the number asked for.
    for (auto it = seconds.cbegin(); it != seconds.cend(); ++it)
        if (it.value() > 0)
            ranked.append({it.key(), it.value()});
    // The map hands over its keys in ascending order and the sort is stable, so reasons with equal
    // time are listed by ascending id.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& A, const auto& B) { return A.second > B.second; });
    QJsonArray answer;
    for (const auto& [id, elapsed] : ranked) {
        if (answer.size() >= top)
            break;
        const auto downtime = ById(AData.Downtimes, id);
        answer.append(QJsonObject{
            {QStringLiteral("Sequence"), answer.size() + 1},
            {QStringLiteral("JobDowntimeId"), id},
            {QStringLiteral("JobDowntimeTitle"), downtime ? TextOf(*downtime, QStringLiteral("Title")) : QString()},
            {QStringLiteral("ElapsedTimeInSeconds"), elapsed}});
    }
    return Json(answer);
}

// Each branch ends in a return or an exception, and the tests run from top to bottom, so a path
// that fits no branch falls through to the 404 at the end. Most branches only read; creating or
// deleting a terminal and starting or stopping a downtime write to the store.
TAnswer RouteTimesheets(TTestServerStore& AStore, const QString& ATenant, const QString& AMethod,
                        const QStringList& ASegments, const TTestServerDomain::TQuery& AQuery, const QByteArray& ABody,
                        const QString& APath, const QDateTime& ANow)
{
    // Loaded before any branch runs. The branches that write do so at their end and don't read
    // from it again, so they needn't refresh it.
    const TTimesheetData data(AStore, ATenant);
    const qsizetype count = ASegments.size();
    const QString first = count > 0 ? ASegments.first() : QString();
    const auto requireGet = [&] {
        if (AMethod != QLatin1String("GET"))
            ThrowMethodNotAllowed(AMethod, APath);
    };

    if (first == QLatin1String("employees") && count <= 2) {
        requireGet();
        QList<qint64> allowed;
        // With a resource id, only the employees linked to it are listed; without one, all active
        // employees are. The list of allowed ids stays empty in the second case, which is why the
        // filter below tests the count first.
        if (count == 2) {
            const qint64 resourceId = PathId(ASegments.at(1));
            if (!ById(data.Resources, resourceId))
                ThrowNotFound(QStringLiteral("Job resource not found: %1").arg(resourceId));
            allowed =
                LinkedIds(AStore, ATenant, QStringLiteral("JobResourceId"), resourceId, QStringLiteral("EmployeeId"));
        }
        QJsonArray answer;
        for (const QJsonObject& employee : data.Employees)
            if (!employee.value(QStringLiteral("Inactive")).toBool()
                && (count == 1 || allowed.contains(IntOf(employee, QStringLiteral("Id")))))
                answer.append(TerminalEmployee(employee, data));
        return Json(answer);
    }
    if (first == QLatin1String("jobresources") && count == 2) {
        requireGet();
        const qint64 employeeId = PathId(ASegments.at(1));
        // Looked up only to tell an unknown employee, 404, from a known one without linked
        // resources, who gets an empty array.
        if (!ById(data.Employees, employeeId))
            ThrowNotFound(QStringLiteral("Employee not found: %1").arg(employeeId));
        const QList<qint64> allowed =
            LinkedIds(AStore, ATenant, QStringLiteral("EmployeeId"), employeeId, QStringLiteral("JobResourceId"));
        QJsonArray answer;
        for (const QJsonObject& resource : data.Resources)
            if (!resource.value(QStringLiteral("Inactive")).toBool()
                && allowed.contains(IntOf(resource, QStringLiteral("Id"))))
                answer.append(TerminalResource(resource, data));
        return Json(answer);
    }
    if (first == QLatin1String("jobresources") && count == 3 && ASegments.at(2) == QLatin1String("productivity")) {
        requireGet();
        return Productivity(data, PathId(ASegments.at(1)), AQuery, ANow);
    }
    if (first == QLatin1String("operations") && count == 2) {
        requireGet();
        const qint64 resourceId = PathId(ASegments.at(1));
        // Checked here because QueueOf does not report an unknown resource: it would just return a
        // queue without rows.
        if (!ById(data.Resources, resourceId))
            ThrowNotFound(QStringLiteral("Job resource not found: %1").arg(resourceId));
        QJsonArray answer;
        for (const QJsonObject& row : QueueOf(resourceId, data, ANow))
            answer.append(row);
        return Json(answer);
    }
    if (first == QLatin1String("openeds") && count == 2
        && (ASegments.at(1) == QLatin1String("downtimes") || ASegments.at(1) == QLatin1String("productives")))
    {
        requireGet();
        const bool downtimes = ASegments.at(1) == QLatin1String("downtimes");
        QJsonArray answer;
        for (const qsizetype at : data.TimesheetIndex->Open()) {
            const QJsonObject& timesheet = data.Timesheets.All().at(at);
            // Compares two truths: for "downtimes" it keeps the timesheets that are downtimes, for
            // "productives" those that are not. Every running timesheet thus appears in exactly
            // one of the two lists.
            if ((TextOf(timesheet, QStringLiteral("Kind")) == QLatin1String("Downtime")) == downtimes)
                answer.append(OpenedRow(timesheet, data, ANow));
        }
        return Json(answer);
    }
    if (first == QLatin1String("terminals")) {
        const QList<QJsonObject> terminals = AStore.Records(ATenant, Terminals);
        if (count == 1) {
            if (AMethod != QLatin1String("POST"))
                ThrowMethodNotAllowed(AMethod, APath);
            const QJsonObject body = BodyObject(ABody);
            // A missing JobResourceId becomes 0 and is left to the lookup below. The checks run in
            // a fixed order, code, resource, duplicate, so a request with several errors reports
            // the first.
            const qint64 resourceId = BodyInteger(body, QStringLiteral("JobResourceId"));
            const QString code = BodyText(body, QStringLiteral("Code")).trimmed();
            if (code.isEmpty())
                Fail(422, QStringLiteral("A terminal needs a code"),
                     {{QStringLiteral("TRM-001"), QStringLiteral("Informe o código do terminal.")}});
            if (!ById(data.Resources, resourceId))
                Fail(422, QStringLiteral("Job resource not found: %1").arg(resourceId));
            // Codes must be unique without regard to case, because the lookup by code ignores case
            // as well and would find only the first of two.
            for (const QJsonObject& terminal : terminals)
                if (TextOf(terminal, QStringLiteral("Code")).compare(code, Qt::CaseInsensitive) == 0)
                    Fail(409, QStringLiteral("A terminal with code \"%1\" exists already").arg(code.left(100)));
            const QJsonObject stored =
                NewRecord(AStore, ATenant, Terminals,
                          QJsonObject{{QStringLiteral("JobResourceId"), resourceId},
                                      {QStringLiteral("Code"), code},
                                      {QStringLiteral("Description"), BodyText(body, QStringLiteral("Description"))}});
            return Json(stored, 201);
        }
        if (count == 2) {
            const QString code = ASegments.at(1);
            // Found before the method is looked at, so an unknown code answers 404 for every
            // method.
            const auto terminal = std::find_if(terminals.begin(), terminals.end(), [&](const QJsonObject& ATerminal) {
                return TextOf(ATerminal, QStringLiteral("Code")).compare(code, Qt::CaseInsensitive) == 0;
            });
            if (terminal == terminals.end())
                ThrowNotFound(QStringLiteral("Terminal not found: \"%1\"").arg(code.left(100)));
            // Comes before the resource is looked up, so a terminal can still be deleted when its
            // resource no longer exists.
            if (AMethod == QLatin1String("DELETE")) {
                AStore.DeleteRecord(ATenant, Terminals, TextOf(*terminal, QStringLiteral("Slug")));
                return Empty();
            }
            requireGet();
            const auto resource = ById(data.Resources, IntOf(*terminal, QStringLiteral("JobResourceId")));
            if (!resource)
                ThrowNotFound(
                    QStringLiteral("The job resource of terminal \"%1\" no longer exists").arg(code.left(100)));
            return Json(TerminalResource(*resource, data));
        }
    }
    if (first == QLatin1String("downtimes") && count == 1) {
        if (AMethod != QLatin1String("POST"))
            ThrowMethodNotAllowed(AMethod, APath);
        const QJsonObject body = BodyObject(ABody);
        const QString origin = BodyText(body, QStringLiteral("Origin"));
        // Compared exactly, case included; a missing member reads as an empty text and fails here
        // too.
        if (origin != QLatin1String("Eletronic") && origin != QLatin1String("Manual"))
            Fail(400, QStringLiteral("Member \"Origin\" is not Eletronic or Manual"));
        const qint64 employeeId = BodyInteger(body, QStringLiteral("EmployeeId"));
        const qint64 resourceId = BodyInteger(body, QStringLiteral("JobResourceId"));
        const qint64 operationId = BodyInteger(body, QStringLiteral("ProdOrdItemOperationId"));
        const qint64 downtimeId = BodyInteger(body, QStringLiteral("JobDowntimeId"));
        // One check covers all four references, and also an id missing from the body, which
        // BodyInteger turned into 0. Nothing has been stored up to here, so a refused request
        // leaves no trace.
        if (!ById(data.Employees, employeeId) || !ById(data.Resources, resourceId) || !ById(data.Downtimes, downtimeId)
            || !data.Operations->Find(operationId))
            Fail(422, QStringLiteral("The employee, job resource, operation or downtime reason does not exist"));
        // A running downtime is refused; a running setup or production stops now.
        if (const auto running = data.OpenOf(QStringLiteral("JobResourceId"), resourceId)) {
            // A resource can have one running downtime at a time through this route. The test
            // precedes the first write, so the conflict leaves the running one untouched.
            if (TextOf(*running, QStringLiteral("Kind")) == QLatin1String("Downtime"))
                Fail(409, QStringLiteral("Job resource %1 is down already").arg(resourceId),
                     {{QStringLiteral("TMS-001"), QStringLiteral("O recurso já possui uma parada em andamento.")}});
            QJsonObject stopped = *running;
            // The interrupted work ends at the same instant at which the downtime below begins,
            // since both use ANow. The resource's time thus has neither a gap nor an overlap that
            // Productivity would count.
            stopped.insert(QStringLiteral("FinishDateTime"), TTestServerDomain::IsoText(ANow));
            stopped.insert(QStringLiteral("Version"), IntOf(stopped, QStringLiteral("Version")) + 1);
            AStore.PutRecord(ATenant, Timesheets, stopped);
        }
        // The finish time is stored as an empty text, because the downtime has just begun; the PUT
        // route fills it in.
        NewRecord(AStore, ATenant, Timesheets,
                  QJsonObject{{QStringLiteral("EmployeeId"), employeeId},
                              {QStringLiteral("JobResourceId"), resourceId},
                              {QStringLiteral("ProdOrdItemOperationId"), operationId},
                              {QStringLiteral("JobDowntimeId"), downtimeId},
                              {QStringLiteral("Kind"), QStringLiteral("Downtime")},
                              {QStringLiteral("Origin"), origin},
                              {QStringLiteral("StartDateTime"), TTestServerDomain::IsoText(ANow)},
                              {QStringLiteral("FinishDateTime"), QString()}});
        return Empty(201);
    }
    // "greatests" is excluded because PathId would refuse it as an id with 400; it has its own
    // branch below.
    if (first == QLatin1String("downtimes") && count == 2 && ASegments.at(1) != QLatin1String("greatests")) {
        if (AMethod != QLatin1String("PUT"))
            ThrowMethodNotAllowed(AMethod, APath);
        const qint64 operationId = PathId(ASegments.at(1));
        // Iterates by value, so the members can be changed on a copy before it is stored. The
        // first running downtime in Id order is ended and the loop left, so one request ends one
        // downtime. Work that the downtime interrupted is not started again here.
        for (QJsonObject timesheet : data.OfOperation(operationId))
            if (IsOpen(timesheet) && TextOf(timesheet, QStringLiteral("Kind")) == QLatin1String("Downtime")) {
                timesheet.insert(QStringLiteral("FinishDateTime"), TTestServerDomain::IsoText(ANow));
                timesheet.insert(QStringLiteral("Version"), IntOf(timesheet, QStringLiteral("Version")) + 1);
                AStore.PutRecord(ATenant, Timesheets, timesheet);
                return Empty();
            }
        ThrowNotFound(QStringLiteral("No running downtime on operation %1").arg(operationId));
    }
    if (first == QLatin1String("downtimes") && count == 2) {
        requireGet();
        return Greatests(data, AQuery, ANow);
    }
    ThrowNotFound(QStringLiteral("Route not found: %1").arg(APath.left(200)));
}

// ---- Machine load -----------------------------------------------------------------------------------

qint64 ScheduleSeconds(const QJsonObject& AShift, int ADayOfWeek)
{
    // The list runs from Monday to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for
    // Sunday; hence the minus 1 below. ADayOfWeek must lie in that range, because at() does not
    // check it in release builds.
    static const QStringList keys = {QStringLiteral("SchedulesMon"), QStringLiteral("SchedulesTue"),
                                     QStringLiteral("SchedulesWed"), QStringLiteral("SchedulesThu"),
                                     QStringLiteral("SchedulesFri"), QStringLiteral("SchedulesSat"),
                                     QStringLiteral("SchedulesSun")};
    qint64 total = 0;
    for (const QJsonValue& value : AShift.value(keys.at(ADayOfWeek - 1)).toArray()) {
        const QTime start =
            QTime::fromString(TextOf(value.toObject(), QStringLiteral("StartTime")), QStringLiteral("HH:mm:ss"));
        const QTime finish =
            QTime::fromString(TextOf(value.toObject(), QStringLiteral("FinishTime")), QStringLiteral("HH:mm:ss"));
        // A slot counts only if it ends later on the same day: 08:00:00 to 12:00:00 adds 14400
        // seconds, while 22:00:00 to 06:00:00 adds nothing. Slots with an unreadable time are
        // skipped.
        if (start.isValid() && finish.isValid() && finish > start)
            total += start.secsTo(finish);
    }
    return total;
}

// Sets the working time available per job type against the time planned for it. Demand is gathered
// first in one pass over the orders, then supply is summed for each active job type. A job type
// without resources or orders still appears, with zeros.
TAnswer MachineLoad(TTestServerStore& AStore, const QString& ATenant, const TTestServerDomain::TQuery& AQuery,
                    const QDateTime& ANow)
{
    const QString period = QString::fromUtf8(QueryValue(AQuery, "period"));
    int days = 0;
    if (period == QLatin1String("ThirtyDays"))
        days = 30;
    else if (period == QLatin1String("SixtyDays"))
        days = 60;
    else if (period == QLatin1String("NinetyDays"))
        days = 90;
    else
        Fail(400, QStringLiteral("Missing or invalid query parameter \"period\""));
    const QDate initial = ANow.date();
    // The period includes today, so it ends one day short of the full number: thirty days from the
    // 1st of a month end on the 30th, not the 31st.
    const QDate final = initial.addDays(days - 1);
    const TTestRecordSet shifts = AStore.RecordSet(ATenant, Shifts);
    const QList<QJsonObject> resources = AStore.Records(ATenant, JobResources);
    // Planned work: the unfinished operations of approved orders, by job type.
    QHash<qint64, qint64> occupiedByJobType;
    for (const QJsonObject& order : AStore.RecordSet(ATenant, Orders)) {
        if (StatusOf(order) != QLatin1String("Approved"))
            continue;
        const qint64 quantity = IntOf(order, QStringLiteral("Quantity"));
        for (const QJsonValue& itemValue : order.value(QStringLiteral("Items")).toArray()) {
            const QJsonObject item = itemValue.toObject();
            for (const QJsonValue& operationValue : item.value(QStringLiteral("Operations")).toArray()) {
                const QJsonObject operation = operationValue.toObject();
                // The whole planned time counts until the operation is finished; hours already
                // registered on it are not deducted. Ten orders of 2 pieces at 90 seconds with 600
                // of setup occupy 10 * 2 * 90 + 600 = 2400 seconds. Neither the assigned resource
                // nor the delivery date matters, so work due after the period is included.
                if (!operation.value(QStringLiteral("Finished")).toBool())
                    occupiedByJobType[IntOf(operation, QStringLiteral("JobTypeId"))] +=
                        quantity * IntOf(item, QStringLiteral("Quantity"))
                            * IntOf(operation, QStringLiteral("UnitaryTimeInSeconds"))
                        + IntOf(operation, QStringLiteral("SetupTimeInSeconds"));
            }
        }
    }
    QJsonArray items;
    for (const QJsonObject& jobType : AStore.Records(ATenant, JobTypes)) {
        if (jobType.value(QStringLiteral("Inactive")).toBool())
            continue;
        const qint64 jobTypeId = IntOf(jobType, QStringLiteral("Id"));
        // Working time of the active resources whose main job type it is, over the days of the period.
        qint64 available = 0;
        for (const QJsonObject& resource : resources) {
            // A resource counts only under its main job type, so its hours aren't offered twice
            // when it can do several kinds of work.
            if (resource.value(QStringLiteral("Inactive")).toBool() || MainJobType(resource).first != jobTypeId)
                continue;
            for (const QJsonValue& link : resource.value(QStringLiteral("Shifts")).toArray()) {
                const auto shift = ById(shifts, IntOf(link.toObject(), QStringLiteral("ShiftId")));
                if (!shift || shift->value(QStringLiteral("Inactive")).toBool())
                    continue;
                // Both ends are included. A shift of 8 hours from Monday to Friday, over thirty
                // days that start on a Monday, has 22 working days: 20 in four full weeks and 2 in
                // the remaining days, 22 * 28800 = 633600 seconds. Each linked shift adds its own
                // hours.
                for (QDate day = initial; day <= final; day = day.addDays(1))
                    available += ScheduleSeconds(*shift, day.dayOfWeek());
            }
        }
        const qint64 occupied = occupiedByJobType.value(jobTypeId);
        items.append(QJsonObject{{QStringLiteral("JobTypeId"), jobTypeId},
                                 {QStringLiteral("JobTypeName"), jobType.value(QStringLiteral("Name"))},
                                 {QStringLiteral("AvailableTimeInSeconds"), available},
                                 {QStringLiteral("OccupiedTimeInSeconds"), occupied}});
    }
    return Json(QJsonObject{{QStringLiteral("Period"), period},
                            {QStringLiteral("InitialDate"), initial.toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("FinalDate"), final.toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("Items"), items}});
}

} // namespace

// A readable "clock.now" setting replaces the system clock and stands still, which makes
// time-dependent answers repeatable. An unset or unreadable one falls back to the real time.
QDateTime TTestServerDomain::Now(TTestServerStore& AStore)
{
    const QDateTime fixed = ParseIso(QString::fromUtf8(AStore.Setting(QStringLiteral("clock.now"))));
    if (fixed.isValid())
        return fixed;
    const QDateTime local = QDateTime::currentDateTime();
    // Relabels the local time as UTC without converting it: 14:30 on the wall becomes 14:30Z
    // whatever the time zone. ParseIso treats its input the same way, so stored and current times
    // can be subtracted. Converting here would shift every running duration by the zone's offset.
    return QDateTime(local.date(), local.time(), QTimeZone::utc());
}

// Writes the fields as they stand and adds the "Z" without converting, so the value must already
// be labelled UTC, as those from Now and ParseIso are. The width is fixed, which the comparison of
// delivery dates as texts depends on.
QString TTestServerDomain::IsoText(const QDateTime& AValue)
{
    return AValue.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Returns an invalid QDateTime for text it can't read, and callers have to test for that:
// SecondsWithin counts such a time as 0, RequiredDateTime refuses the request, and Now takes the
// system clock.
QDateTime TTestServerDomain::ParseIso(const QString& AText)
{
    QString text = AText.trimmed();
    QDate plainDate;
    QTime plainTime;
    if (TTestServerWire::ParsePlainIso(text, plainDate, plainTime))
        return QDateTime(plainDate, plainTime, QTimeZone::utc());
    // The formats below have no zone mark, so the "Z" goes first. Text with and without it
    // therefore gives the same time.
    if (text.endsWith(QLatin1Char('Z')))
        text.chop(1);
    for (const QString& format : {QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
        const QDateTime value = QDateTime::fromString(text, format);
        // fromString reads the text as local time. Taking only the date and time fields and
        // labelling them UTC keeps the digits as they were written.
        if (value.isValid())
            return QDateTime(value.date(), value.time(), QTimeZone::utc());
    }
    return {};
}

// Returns false when no route here fits the path, and leaves AAnswer alone in that case. Once a
// route is recognised, an unsuitable method throws instead of returning false.
bool TTestServerDomain::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    TTestServerStore& store = ARequest.Store;
    const QString& tenant = ARequest.Tenant;
    const QString& method = ARequest.Method;
    const QString& path = ARequest.Path;
    QStringList segments = ARequest.Segments;
    if (segments.isEmpty())
        return false;
    const QString root = segments.takeFirst();
    // Read once and handed to the handlers, so that a stop and a start stored by the same request
    // carry the same time.
    const QDateTime now = Now(store);
    // Compares all remaining segments at once: only the single segment "password" fits, and other
    // paths under "employees" fall through to the final false.
    if (root == QLatin1String("employees") && segments == QStringList{QStringLiteral("password")}) {
        if (method != QLatin1String("PUT"))
            ThrowMethodNotAllowed(method, path);
        const QJsonObject body = BodyObject(ARequest.Body);
        const qint64 employeeId = BodyInteger(body, QStringLiteral("EmployeeId"));
        const QString encoded = BodyText(body, QStringLiteral("NewPassword"));
        QByteArray password;
        // Text that isn't Base64 and a password that decodes to nothing get the same 422 and the
        // same message for the user.
        if (!TTestServerWire::DecodeBase64(encoded.toLatin1(), password) || password.isEmpty())
            Fail(422, QStringLiteral("The new password is empty or not Base64"),
                 {{QStringLiteral("EMP-001"), QStringLiteral("A nova senha não pode ficar em branco.")}});
        const QList<QJsonObject> employees = store.Records(tenant, Employees);
        if (!ById(employees, employeeId))
            ThrowNotFound(QStringLiteral("Employee not found: %1").arg(employeeId));
        // Only a salted digest is kept.
        const QByteArray salt = TTestServerWire::NewSlug().toLatin1();
        // The setting holds the salt, a colon and the digest in hexadecimal. The salt has to be
        // stored in front, because the digest can't be computed again from a password without it.
        // The key names tenant and employee, so a new password overwrites the earlier entry.
        store.SetSetting(QStringLiteral("employee.password.%1.%2").arg(tenant).arg(employeeId),
                         salt + ':' + QCryptographicHash::hash(salt + password, QCryptographicHash::Sha256).toHex());
        AAnswer = Empty();
        return true;
    }
    // A doubled or trailing slash shows up as an empty segment. Such paths are turned away here,
    // before any handler could take the empty text for a slug or an id.
    if (segments.contains(QString()))
        return false;
    if (root == QLatin1String("productionorders")) {
        AAnswer = RouteOrders(store, tenant, method, segments, ARequest.Query, path, now);
        return true;
    }
    if (root == QLatin1String("productionorderoperations") && segments.size() == 2
        && segments.first() == QLatin1String("finisheds"))
    {
        if (method != QLatin1String("POST") && method != QLatin1String("DELETE"))
            ThrowMethodNotAllowed(method, path);
        const QString slug = segments.at(1);
        // Finds the operation across all orders of the tenant by its own slug. The result also
        // carries the order and the positions inside it, which ReplaceOperation needs to write it
        // back.
        auto ref = store.RecordSet(tenant, Orders).Index<TOperationIndex>()->FindSlug(slug);
        if (!ref)
            ThrowNotFound(QStringLiteral("Operation not found: \"%1\"").arg(slug.left(100)));
        // One route serves both directions: POST marks the operation finished and DELETE takes the
        // mark away. Repeating a request leaves the mark as it is but still raises the versions. A
        // finished operation leaves the resource's queue and the machine load.
        ref->Operation.insert(QStringLiteral("Finished"), method == QLatin1String("POST"));
        ref->Operation.insert(QStringLiteral("Version"), IntOf(ref->Operation, QStringLiteral("Version")) + 1);
        ReplaceOperation(store, tenant, *ref);
        AAnswer = Empty();
        return true;
    }
    // "timesheets" without a further segment is not taken and ends in false, unlike
    // "productionorders", where the bare path is the search.
    if (root == QLatin1String("timesheets") && !segments.isEmpty()) {
        AAnswer = RouteTimesheets(store, tenant, method, segments, ARequest.Query, ARequest.Body, path, now);
        return true;
    }
    if (root == QLatin1String("machineload") && segments.isEmpty()) {
        if (method != QLatin1String("GET"))
            ThrowMethodNotAllowed(method, path);
        AAnswer = MachineLoad(store, tenant, ARequest.Query, now);
        return true;
    }
    return false;
}

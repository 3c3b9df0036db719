#include "TestServer.Management.h"

#include "TestServer.Domain.h"
#include "TestServer.Query.h"
#include "TestServer.Records.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace TTestCollections;
using namespace TTestRecords;

namespace {

// A member added to the rows while they are filtered and taken out before they are answered.
const QString RowIndex = QStringLiteral("#row");

TTestQuery QueryOf(const TTestHeaders& AQuery)
{
    return TTestQuery::FromParams(QueryValue(AQuery, "condition"), QueryValue(AQuery, "pagination"),
                                  QueryValue(AQuery, "sort"), QueryValue(AQuery, "options"));
}

QByteArray Compact(const QJsonArray& AArray) { return QJsonDocument(AArray).toJson(QJsonDocument::Compact); }
QByteArray Compact(const QJsonObject& AObject) { return QJsonDocument(AObject).toJson(QJsonDocument::Compact); }

// ---- Timesheets -----------------------------------------------------------------------------------------

struct TTimesheetSources
{
    QList<QJsonObject> Orders;
    QList<QJsonObject> Employees;
    QList<QJsonObject> JobResources;
    QList<QJsonObject> Downtimes;

    TTimesheetSources(TTestServerStore& AStore, const QString& ATenant)
        : Orders(AStore.Records(ATenant, ::Orders)),
          Employees(AStore.Records(ATenant, ::Employees)),
          JobResources(AStore.Records(ATenant, ::JobResources)),
          Downtimes(AStore.Records(ATenant, ::Downtimes))
    {}
};

QJsonObject TimesheetRow(const QJsonObject& ATimesheet, const TTimesheetSources& ASources)
{
    QJsonObject row{
        {QStringLiteral("TimesheetId"), IntOf(ATimesheet, QStringLiteral("Id"))},
        {QStringLiteral("TimesheetSlug"), TextOf(ATimesheet, QStringLiteral("Slug"))},
        {QStringLiteral("TimesheetStartDateTime"), TextOf(ATimesheet, QStringLiteral("StartDateTime"))},
        {QStringLiteral("TimesheetFinishDateTime"), TextOf(ATimesheet, QStringLiteral("FinishDateTime"))},
        {QStringLiteral("TimesheetOrigin"), TextOf(ATimesheet, QStringLiteral("Origin"))},
        {QStringLiteral("TimesheetKind"), TextOf(ATimesheet, QStringLiteral("Kind"))},
    };
    const qint64 employeeId = IntOf(ATimesheet, QStringLiteral("EmployeeId"));
    const auto employee = ById(ASources.Employees, employeeId);
    row.insert(QStringLiteral("EmployeeId"), employeeId);
    for (const char* key : {"FirstName", "LastName", "NickName"})
        row.insert(QStringLiteral("Employee") + QLatin1String(key),
                   employee ? TextOf(*employee, QLatin1String(key)) : QString());
    const qint64 resourceId = IntOf(ATimesheet, QStringLiteral("JobResourceId"));
    const auto resource = ById(ASources.JobResources, resourceId);
    row.insert(QStringLiteral("JobResourceId"), resourceId);
    row.insert(QStringLiteral("JobResourceName"), resource ? TextOf(*resource, QStringLiteral("Name")) : QString());
    const qint64 downtimeId = IntOf(ATimesheet, QStringLiteral("JobDowntimeId"));
    const auto downtime = downtimeId != 0 ? ById(ASources.Downtimes, downtimeId) : std::nullopt;
    row.insert(QStringLiteral("JobDowntimeId"), downtime ? downtimeId : 0);
    row.insert(QStringLiteral("JobDowntimeTitle"), downtime ? TextOf(*downtime, QStringLiteral("Title")) : QString());
    const auto ref = FindOperation(ASources.Orders, IntOf(ATimesheet, QStringLiteral("ProdOrdItemOperationId")));
    const QJsonObject order = ref ? ref->Order : QJsonObject();
    const QJsonObject item = ref ? ref->Item : QJsonObject();
    const QJsonObject operation = ref ? ref->Operation : QJsonObject();
    row.insert(QStringLiteral("JobTypeId"), IntOf(operation, QStringLiteral("JobTypeId")));
    row.insert(QStringLiteral("JobTypeName"), TextOf(operation, QStringLiteral("JobTypeName")));
    row.insert(QStringLiteral("ProdOrdId"), IntOf(order, QStringLiteral("Id")));
    row.insert(QStringLiteral("ProdOrdTitle"), TextOf(order, QStringLiteral("Title")));
    row.insert(QStringLiteral("ProdOrdQuantity"), IntOf(order, QStringLiteral("Quantity")));
    row.insert(QStringLiteral("ProdOrdApprovalDate"), TextOf(order, QStringLiteral("ApprovalDate")));
    row.insert(QStringLiteral("ProdOrdDeliveryDate"), TextOf(order, QStringLiteral("DeliveryDate")));
    row.insert(QStringLiteral("ProdOrdItemId"), IntOf(item, QStringLiteral("Id")));
    row.insert(QStringLiteral("ProdOrdItemCode"), IntOf(item, QStringLiteral("Code")));
    row.insert(QStringLiteral("ProdOrdItemTitle"), TextOf(item, QStringLiteral("Title")));
    row.insert(QStringLiteral("ProdOrdItemQuantity"), IntOf(item, QStringLiteral("Quantity")));
    row.insert(QStringLiteral("ProdOrdItemOperationId"), IntOf(operation, QStringLiteral("Id")));
    row.insert(QStringLiteral("ProdOrdItemOperationSequence"), IntOf(operation, QStringLiteral("Sequence")));
    row.insert(QStringLiteral("ProdOrdItemOperationSetupTimeInSeconds"),
               IntOf(operation, QStringLiteral("SetupTimeInSeconds")));
    row.insert(QStringLiteral("ProdOrdItemOperationUnitaryTimeInSeconds"),
               IntOf(operation, QStringLiteral("UnitaryTimeInSeconds")));
    row.insert(QStringLiteral("ProdOrdItemOperationFinished"), operation.value(QStringLiteral("Finished")).toBool());
    return row;
}

// The rows the query selects, in its order. Each row is filtered on a copy in which a running timesheet
// finishes now.
QList<QJsonObject> Select(const QList<QJsonObject>& ARows, const TTestQuery& AQuery, const QDateTime& ANow)
{
    QList<QJsonObject> copies;
    for (qsizetype i = 0; i < ARows.size(); ++i) {
        QJsonObject copy = ARows.at(i);
        copy.insert(RowIndex, static_cast<qint64>(i));
        if (TextOf(copy, QStringLiteral("TimesheetFinishDateTime")).trimmed().isEmpty()
            && copy.contains(QStringLiteral("TimesheetId")))
            copy.insert(QStringLiteral("TimesheetFinishDateTime"), TTestServerDomain::IsoText(ANow));
        copies.append(copy);
    }
    QList<QJsonObject> result;
    for (const QJsonObject& copy : AQuery.Apply(copies))
        result.append(ARows.at(IntOf(copy, RowIndex)));
    return result;
}

void CheckManagesTimesheets(const TTestRouteRequest& ARequest)
{
    for (const QJsonObject& employee : ARequest.Store.Records(ARequest.Tenant, Employees))
        if (TextOf(employee, QStringLiteral("Username")).compare(ARequest.UserName, Qt::CaseInsensitive) == 0
            && !employee.value(QStringLiteral("Inactive")).toBool()
            && employee.value(QStringLiteral("ManagesTimeSheet")).toBool())
            return;
    ThrowStatus(403, QStringLiteral("The user may not change timesheets"),
                {{QStringLiteral("TSM-403"),
                  QString::fromUtf8("Usuário sem permissão para gerenciar apontamentos de horas.")}});
}

// A date and a time of the correction body as one wall-clock value; invalid for a blank date or
// 1899-12-30 (no finish). Raises 400 for texts that do not read.
QDateTime BodyDateTime(const QJsonObject& ABody, const QString& ADateKey, const QString& ATimeKey)
{
    const QJsonValue dateValue = ABody.value(ADateKey);
    const QJsonValue timeValue = ABody.value(ATimeKey);
    if ((!dateValue.isString() && !dateValue.isUndefined() && !dateValue.isNull())
        || (!timeValue.isString() && !timeValue.isUndefined() && !timeValue.isNull()))
        ThrowBadRequest(QStringLiteral("Members \"%1\" and \"%2\" must be texts").arg(ADateKey, ATimeKey));
    const QString dateText = dateValue.toString().trimmed();
    if (dateText.isEmpty() || dateText == QLatin1String("1899-12-30"))
        return {};
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    const QString timeText = timeValue.toString().trimmed();
    const QTime time = timeText.isEmpty() ? QTime(0, 0) : QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        ThrowBadRequest(
            QStringLiteral("\"%1\" / \"%2\" is not a date and time").arg(dateText.left(20), timeText.left(20)));
    return QDateTime(date, time, QTimeZone::utc());
}

TTestRouteAnswer RouteTimesheet(const TTestRouteRequest& ARequest, const QStringList& ASegments, const QDateTime& ANow)
{
    TTestServerStore& store = ARequest.Store;
    const TTimesheetSources sources(store, ARequest.Tenant);
    if (ASegments.isEmpty()) {
        if (ARequest.Method != QLatin1String("GET"))
            ThrowMethodNotAllowed(ARequest.Method, ARequest.Path);
        QList<QJsonObject> rows;
        for (const QJsonObject& timesheet : store.Records(ARequest.Tenant, Timesheets))
            rows.append(TimesheetRow(timesheet, sources));
        QJsonArray answer;
        for (const QJsonObject& row : Select(rows, QueryOf(ARequest.Query), ANow))
            answer.append(row);
        return {200, Compact(answer)};
    }
    if (ASegments.size() != 1)
        ThrowStatus(404, QStringLiteral("Route not found: %1").arg(ARequest.Path.left(200)));
    const QString slug = ASegments.first();
    std::optional<QJsonObject> timesheet = store.RecordBySlug(ARequest.Tenant, Timesheets, slug);
    if (!timesheet)
        ThrowStatus(404, QStringLiteral("Timesheet not found: \"%1\"").arg(slug.left(100)));
    if (ARequest.Method == QLatin1String("GET"))
        return {200, Compact(TimesheetRow(*timesheet, sources))};
    if (ARequest.Method == QLatin1String("DELETE")) {
        CheckManagesTimesheets(ARequest);
        store.DeleteRecord(ARequest.Tenant, Timesheets, slug);
        return {204, {}};
    }
    if (ARequest.Method != QLatin1String("PUT"))
        ThrowMethodNotAllowed(ARequest.Method, ARequest.Path);
    CheckManagesTimesheets(ARequest);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ARequest.Body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        ThrowBadRequest(QStringLiteral("The request has no JSON object body"));
    const QJsonObject body = document.object();
    if (body.contains(QStringLiteral("TimesheetSlug")) && TextOf(body, QStringLiteral("TimesheetSlug")) != slug)
        ThrowBadRequest(QStringLiteral("The body's TimesheetSlug is not the one of the path"));
    const QDateTime start =
        BodyDateTime(body, QStringLiteral("TimesheetStartDate"), QStringLiteral("TimesheetStartTime"));
    const QDateTime finish =
        BodyDateTime(body, QStringLiteral("TimesheetFinishDate"), QStringLiteral("TimesheetFinishTime"));
    if (!start.isValid())
        ThrowStatus(422, QStringLiteral("A timesheet needs a start"),
                    {{QStringLiteral("TSM-001"), QString::fromUtf8("Necessário informar o início do apontamento.")}});
    if (finish.isValid() && finish < start)
        ThrowStatus(
            422, QStringLiteral("The finish is before the start"),
            {{QStringLiteral("TSM-002"), QString::fromUtf8("O fim do apontamento não pode ser anterior ao início.")}});
    timesheet->insert(QStringLiteral("StartDateTime"), TTestServerDomain::IsoText(start));
    timesheet->insert(QStringLiteral("FinishDateTime"),
                      finish.isValid() ? TTestServerDomain::IsoText(finish) : QString());
    timesheet->insert(QStringLiteral("Version"), IntOf(*timesheet, QStringLiteral("Version")) + 1);
    store.PutRecord(ARequest.Tenant, Timesheets, *timesheet);
    return {204, {}};
}

// ---- Production ---------------------------------------------------------------------------------------

// The cost per hour of each job type in the table that prices an order.
QHash<qint64, double> CostsPerHour(const QList<QJsonObject>& ATables, qint64 ATableId)
{
    std::optional<QJsonObject> table = ATableId != 0 ? ById(ATables, ATableId) : std::nullopt;
    if (!table)
        for (const QJsonObject& candidate : ATables)
            if (candidate.value(QStringLiteral("Current")).toBool()) {
                table = candidate;
                break;
            }
    if (!table && !ATables.isEmpty())
        table = ATables.first();
    QHash<qint64, double> result;
    if (table)
        for (const QJsonValue& item : table->value(QStringLiteral("Items")).toArray())
            result.insert(IntOf(item.toObject(), QStringLiteral("JobTypeId")),
                          item.toObject().value(QStringLiteral("CostPerHour")).toDouble());
    return result;
}

double HourCost(qint64 ASeconds, double ACostPerHour)
{
    return std::trunc(static_cast<double>(ASeconds) / 3600.0 * ACostPerHour * 100.0) / 100.0;
}

QJsonObject ProductionRow(const QJsonObject& AOrder, const QJsonObject& AItem, const QList<QJsonObject>& ATimesheets,
                          const QHash<qint64, double>& ACosts, const QDateTime& ANow)
{
    const qint64 orderQuantity = IntOf(AOrder, QStringLiteral("Quantity"));
    const qint64 itemQuantity = IntOf(AItem, QStringLiteral("Quantity"));
    const qint64 totalQuantity = orderQuantity * itemQuantity;
    qint64 expectedSetup = 0, expectedUnitary = 0, realizedSetup = 0, production = 0, registered = 0;
    double expectedCost = 0, projectedCost = 0, registeredCost = 0;
    QString firstTimesheet;
    QString currentStep = TextOf(AItem, QStringLiteral("CurrentStep"));
    bool finished = true;
    const QJsonArray operations = AItem.value(QStringLiteral("Operations")).toArray();
    for (const QJsonValue& value : operations) {
        const QJsonObject operation = value.toObject();
        const qint64 operationId = IntOf(operation, QStringLiteral("Id"));
        const double costPerHour = ACosts.value(IntOf(operation, QStringLiteral("JobTypeId")));
        const qint64 setup = IntOf(operation, QStringLiteral("SetupTimeInSeconds"));
        const qint64 unitary = IntOf(operation, QStringLiteral("UnitaryTimeInSeconds"));
        expectedSetup += setup;
        expectedUnitary += unitary;
        expectedCost += HourCost(setup + totalQuantity * unitary, costPerHour);
        qint64 operationSetup = 0, operationProduction = 0, operationRegistered = 0;
        for (const QJsonObject& timesheet : ATimesheets) {
            if (IntOf(timesheet, QStringLiteral("ProdOrdItemOperationId")) != operationId)
                continue;
            const qint64 seconds = SecondsOf(timesheet, ANow);
            const QString kind = TextOf(timesheet, QStringLiteral("Kind"));
            if (kind == QLatin1String("Setup"))
                operationSetup += seconds;
            else if (kind == QLatin1String("Production"))
                operationProduction += seconds;
            operationRegistered += seconds;
            const QString start = TextOf(timesheet, QStringLiteral("StartDateTime"));
            if (firstTimesheet.isEmpty() || start < firstTimesheet)
                firstTimesheet = start;
        }
        realizedSetup += operationSetup;
        production += operationProduction;
        registered += operationRegistered;
        projectedCost += HourCost(operationSetup + operationProduction, costPerHour);
        registeredCost += HourCost(operationRegistered, costPerHour);
        if (!operation.value(QStringLiteral("Finished")).toBool()) {
            if (finished && currentStep.isEmpty())
                currentStep = QStringLiteral("%1 (%2)")
                                  .arg(TextOf(operation, QStringLiteral("JobTypeName")))
                                  .arg(IntOf(operation, QStringLiteral("Sequence")));
            finished = false;
        }
    }
    finished = finished && !operations.isEmpty();
    if (finished && currentStep.isEmpty())
        currentStep = QString::fromUtf8("Concluído");
    const qint64 realizedUnitary = totalQuantity > 0 ? production / totalQuantity : 0;
    return QJsonObject{
        {QStringLiteral("ProdOrdId"), IntOf(AOrder, QStringLiteral("Id"))},
        {QStringLiteral("ProdOrdSlug"), TextOf(AOrder, QStringLiteral("Slug"))},
        {QStringLiteral("ProdOrdTilte"), TextOf(AOrder, QStringLiteral("Title"))},
        {QStringLiteral("ProdOrdQuantity"), orderQuantity},
        {QStringLiteral("ProdOrdStatus"), TextOf(AOrder, QStringLiteral("Status"))},
        {QStringLiteral("ProdOrdDeliveryDate"), TextOf(AOrder, QStringLiteral("DeliveryDate"))},
        {QStringLiteral("ProdOrdDraftDate"), TextOf(AOrder, QStringLiteral("DraftDate"))},
        {QStringLiteral("ProdOrdApprovalDate"), TextOf(AOrder, QStringLiteral("ApprovalDate"))},
        {QStringLiteral("ProdOrdCompletionDate"), TextOf(AOrder, QStringLiteral("CompletionDate"))},
        {QStringLiteral("ProdOrdCancelDate"), TextOf(AOrder, QStringLiteral("CancelDate"))},
        {QStringLiteral("PartnerId"), IntOf(AOrder, QStringLiteral("PartnerId"))},
        {QStringLiteral("PartnerName"), TextOf(AOrder, QStringLiteral("PartnerName"))},
        {QStringLiteral("ProdOrdItemId"), IntOf(AItem, QStringLiteral("Id"))},
        {QStringLiteral("ProdOrdItemCode"), IntOf(AItem, QStringLiteral("Code"))},
        {QStringLiteral("ProdOrdItemTitle"), TextOf(AItem, QStringLiteral("Title"))},
        {QStringLiteral("ProdOrdItemQuantity"), itemQuantity},
        {QStringLiteral("ProdOrdItemDrawingNumber"), TextOf(AItem, QStringLiteral("DrawingNumber"))},
        {QStringLiteral("ProdOrdItemIsFinished"), finished},
        {QStringLiteral("ProdOrdItemFinishedDateTime"), TextOf(AItem, QStringLiteral("FinishedDateTime"))},
        {QStringLiteral("ProdOrdItemFirstTimesheetDateTime"), firstTimesheet},
        {QStringLiteral("ProdOrdItemCurrentStep"), currentStep},
        {QStringLiteral("ExpectedUnitarySetupTimeInSeconds"), expectedSetup},
        {QStringLiteral("ExpectedUnitaryTimeInSeconds"), expectedUnitary},
        {QStringLiteral("RealizedUnitarySetupTimeInSeconds"), realizedSetup},
        {QStringLiteral("RealizedUnitaryTimeInSeconds"), realizedUnitary},
        {QStringLiteral("RealizedRegisteredTimeInSeconds"), registered},
        {QStringLiteral("ExpectedCost"), expectedCost},
        {QStringLiteral("RealizedProjectedCost"), projectedCost},
        {QStringLiteral("RealizedRegisteredCost"), registeredCost},
    };
}

TTestRouteAnswer RouteProduction(const TTestRouteRequest& ARequest, const QDateTime& ANow)
{
    if (ARequest.Method != QLatin1String("GET"))
        ThrowMethodNotAllowed(ARequest.Method, ARequest.Path);
    TTestServerStore& store = ARequest.Store;
    const QList<QJsonObject> timesheets = store.Records(ARequest.Tenant, Timesheets);
    const QList<QJsonObject> tables = store.Records(ARequest.Tenant, HourCostTables);
    QList<QJsonObject> rows;
    for (const QJsonObject& order : store.Records(ARequest.Tenant, Orders)) {
        const QHash<qint64, double> costs = CostsPerHour(tables, IntOf(order, QStringLiteral("HourCostTableId")));
        for (const QJsonValue& item : order.value(QStringLiteral("Items")).toArray()) {
            QJsonObject row = ProductionRow(order, item.toObject(), timesheets, costs, ANow);
            // Criteria may name the title by its own spelling.
            row.insert(QStringLiteral("ProdOrdTitle"), TextOf(order, QStringLiteral("Title")));
            rows.append(row);
        }
    }
    QJsonArray answer;
    for (QJsonObject row : Select(rows, QueryOf(ARequest.Query), ANow)) {
        row.remove(QStringLiteral("ProdOrdTitle"));
        answer.append(row);
    }
    return {200, Compact(answer)};
}

} // namespace

bool TTestServerManagement::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    QStringList segments = ARequest.Segments;
    if (segments.size() < 2 || segments.first() != QLatin1String("management"))
        return false;
    segments.removeFirst();
    const QString resource = segments.takeFirst();
    const QDateTime now = TTestServerDomain::Now(ARequest.Store);
    if (resource == QLatin1String("timesheet")) {
        if (segments.contains(QString()))
            return false;
        AAnswer = RouteTimesheet(ARequest, segments, now);
        return true;
    }
    if (resource == QLatin1String("production") && segments.isEmpty()) {
        AAnswer = RouteProduction(ARequest, now);
        return true;
    }
    return false;
}

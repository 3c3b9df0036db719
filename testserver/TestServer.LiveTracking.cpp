/*
 * Builds the live-tracking answer, one row for each active job resource. Route fetches the record
 * sets and their indexes once and reads the clock once; Row then finds the resource's open
 * timesheet and follows its ids to the employee, the operation with its order and item, and the
 * downtime reason. Look-ups that find nothing shorten or blank a part of the row and do not fail
 * the request.
 */
#include "TestServer.LiveTracking.h"

#include "TestServer.Domain.h"
#include "TestServer.Records.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <optional>

using namespace TTestCollections;
using namespace TTestRecords;

namespace {

// Writes seconds as hours, minutes and seconds with the sign in front: 3725 gives 01:02:05 and -90
// gives -00:01:30. Hours are not wrapped into days and grow past two digits, so 360000 gives
// 100:00:00.
QString TimeText(qint64 ASeconds)
{
    const qint64 total = ASeconds < 0 ? -ASeconds : ASeconds;
    return QStringLiteral("%1%2:%3:%4")
        .arg(ASeconds < 0 ? QStringLiteral("-") : QString())
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// An employee that is not found becomes an object with Id 0 and no names. The outer trim drops the
// joining space when one name is blank: a first name "Ana" alone with the nickname "Bia" gives
// "Ana (Bia)".
QJsonObject EmployeeOf(const std::optional<QJsonObject>& AEmployee)
{
    if (!AEmployee)
        return QJsonObject{{QStringLiteral("Id"), 0}};
    const QString first = TextOf(*AEmployee, QStringLiteral("FirstName")).trimmed();
    const QString last = TextOf(*AEmployee, QStringLiteral("LastName")).trimmed();
    const QString nick = TextOf(*AEmployee, QStringLiteral("NickName")).trimmed();
    QString full = QStringList{first, last}.join(QLatin1Char(' ')).trimmed();
    if (!nick.isEmpty())
        full += QStringLiteral(" (%1)").arg(nick);
    return QJsonObject{{QStringLiteral("Id"), IntOf(*AEmployee, QStringLiteral("Id"))},
                       {QStringLiteral("FirstName"), first},
                       {QStringLiteral("LastName"), last},
                       {QStringLiteral("NickName"), nick},
                       {QStringLiteral("FullName"), full}};
}

// What the cards are made of: the stored records and their look-ups.
struct TLiveSources
{
    TTestRecordSet Timesheets;
    TTestRecordSet Employees;
    TTestRecordSet Downtimes;
    // Holds places in Timesheets, not ids, so it must be the index of that very record set.
    std::shared_ptr<const TTimesheetIndex> TimesheetIndex;
    std::shared_ptr<const TOperationIndex> Operations;
};

// Starts from an idle row and returns it unchanged when nothing is running; otherwise the later
// inserts replace Status and add the rest.
QJsonObject Row(const QJsonObject& AResource, const TLiveSources& ASources, const QDateTime& ANow)
{
    const qint64 resourceId = IntOf(AResource, QStringLiteral("Id"));
    QJsonObject row{{QStringLiteral("JobResourceId"), resourceId},
                    {QStringLiteral("JobResourceCode"), TextOf(AResource, QStringLiteral("Code"))},
                    {QStringLiteral("JobResourceName"), TextOf(AResource, QStringLiteral("Name"))},
                    {QStringLiteral("Status"), QStringLiteral("Idle")}};
    const qsizetype openAt = ASources.TimesheetIndex->FirstOpenOfJobResource(resourceId);
    if (openAt < 0)
        return row;
    // Points into the record set held by ASources, so it stays good for the whole call.
    const QJsonObject* open = &ASources.Timesheets.All().at(openAt);
    const QString kind = TextOf(*open, QStringLiteral("Kind"));
    row.insert(QStringLiteral("Status"), kind);
    row.insert(QStringLiteral("StartDateTime"), TextOf(*open, QStringLiteral("StartDateTime")));
    row.insert(QStringLiteral("Employee"),
               EmployeeOf(ById(ASources.Employees, IntOf(*open, QStringLiteral("EmployeeId")))));
    const qint64 operationId = IntOf(*open, QStringLiteral("ProdOrdItemOperationId"));
    // When the operation is not found, the row goes out without order, item, operation and times,
    // but keeps its status, start and employee.
    if (const auto ref = ASources.Operations->Find(operationId)) {
        const qint64 orderQuantity = IntOf(ref->Order, QStringLiteral("Quantity"));
        const qint64 itemQuantity = IntOf(ref->Item, QStringLiteral("Quantity"));
        const qint64 setup = IntOf(ref->Operation, QStringLiteral("SetupTimeInSeconds"));
        const qint64 unitary = IntOf(ref->Operation, QStringLiteral("UnitaryTimeInSeconds"));
        // Setup is left out here and added once where needed: 2 orders x 3 items x 60 s is 360 s,
        // and a setup of 600 s makes 960 s, written 00:16:00.
        const qint64 total = orderQuantity * itemQuantity * unitary;
        row.insert(QStringLiteral("ProdOrd"),
                   QJsonObject{{QStringLiteral("Id"), IntOf(ref->Order, QStringLiteral("Id"))},
                               {QStringLiteral("Title"), TextOf(ref->Order, QStringLiteral("Title"))},
                               {QStringLiteral("Quantity"), orderQuantity}});
        // Padded to three digits in the qualified code: item 7 of order 12 becomes 12/007.
        const qint64 code = IntOf(ref->Item, QStringLiteral("Code"));
        row.insert(QStringLiteral("ProdOrdItem"),
                   QJsonObject{{QStringLiteral("Id"), IntOf(ref->Item, QStringLiteral("Id"))},
                               {QStringLiteral("Code"), code},
                               {QStringLiteral("QualifiedCode"), QStringLiteral("%1/%2")
                                                                     .arg(IntOf(ref->Order, QStringLiteral("Id")))
                                                                     .arg(code, 3, 10, QLatin1Char('0'))},
                               {QStringLiteral("Title"), TextOf(ref->Item, QStringLiteral("Title"))},
                               {QStringLiteral("DrawingNumber"), TextOf(ref->Item, QStringLiteral("DrawingNumber"))},
                               {QStringLiteral("Quantity"), itemQuantity},
                               {QStringLiteral("TotalQuantity"), orderQuantity * itemQuantity}});
        row.insert(QStringLiteral("Operation"),
                   QJsonObject{{QStringLiteral("Id"), operationId},
                               {QStringLiteral("SetupTimeInSeconds"), setup},
                               {QStringLiteral("SetupTimeFormatted"), TimeText(setup)},
                               {QStringLiteral("UnitaryTimeInSeconds"), unitary},
                               {QStringLiteral("UnitaryTimeFormatted"), TimeText(unitary)},
                               {QStringLiteral("TotalTimeInSeconds"), total},
                               {QStringLiteral("TotalTimeFormatted"), TimeText(total)},
                               {QStringLiteral("TotalTimeWithSetupInSeconds"), total + setup},
                               {QStringLiteral("TotalTimeWithSetupFormatted"), TimeText(total + setup)}});
        // A downtime may also name an operation; it then shows the order, item and operation but
        // no expected or registered times.
        if (kind != QLatin1String("Downtime")) {
            qint64 registered = 0;
            // Covers the operation's timesheets on every job resource, not just this one. ANow is
            // passed on so that those still running can be counted up to it.
            for (const qsizetype at : ASources.TimesheetIndex->OfOperation(operationId))
                if (ASources.TimesheetIndex->KindAt(at) != TTimesheetIndex::TKind::Downtime)
                    registered += ASources.TimesheetIndex->SecondsAt(ASources.Timesheets, at, ANow);
            row.insert(QStringLiteral("ExpectedTimeInSeconds"), total + setup);
            row.insert(QStringLiteral("ExpectedTimeFormatted"), TimeText(total + setup));
            row.insert(QStringLiteral("RegisteredTimeInSeconds"), registered);
            row.insert(QStringLiteral("RegisteredTimeFormatted"), TimeText(registered));
        }
    }
    // Stands outside the operation block because a downtime need not have an operation. An unknown
    // reason keeps its id and gets an empty title.
    if (kind == QLatin1String("Downtime")) {
        const qint64 downtimeId = IntOf(*open, QStringLiteral("JobDowntimeId"));
        const auto downtime = ById(ASources.Downtimes, downtimeId);
        row.insert(QStringLiteral("JobDowntimeId"), downtimeId);
        row.insert(QStringLiteral("JobDowntimeTitle"),
                   downtime ? TextOf(*downtime, QStringLiteral("Title")) : QString());
    }
    return row;
}

} // namespace

bool TTestServerLiveTracking::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    // Another path returns false before the method is looked at, so that other modules can still
    // answer it.
    if (ARequest.Segments != QStringList{QStringLiteral("livetracking")})
        return false;
    if (ARequest.Method != QLatin1String("GET"))
        ThrowStatus(405, QStringLiteral("Method %1 is not allowed on %2").arg(ARequest.Method, ARequest.Path));
    TTestServerStore& store = ARequest.Store;
    const QString& tenant = ARequest.Tenant;
    // The indexes start as null and are filled next from the sets held here, which keeps their
    // places in step with the records.
    TLiveSources sources{store.RecordSet(tenant, Timesheets), store.RecordSet(tenant, Employees),
                         store.RecordSet(tenant, Downtimes), nullptr, nullptr};
    sources.TimesheetIndex = sources.Timesheets.Index<TTimesheetIndex>();
    sources.Operations = store.RecordSet(tenant, Orders).Index<TOperationIndex>();
    // Read once, so that the registered times of all rows are measured at the same moment.
    const QDateTime now = TTestServerDomain::Now(store);
    QJsonArray answer;
    for (const QJsonObject& resource : store.RecordSet(tenant, JobResources))
        if (!resource.value(QStringLiteral("Inactive")).toBool())
            answer.append(Row(resource, sources, now));
    AAnswer.Body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return true;
}

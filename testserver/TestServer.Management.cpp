/*
 * Answers the management lists of timesheets and of production items, and reads, corrects or
 * deletes one timesheet by its slug. Each list has a table of named members: TMemberNames turns a
 * criterion's field into a place in it, the filter and the sort read single values that way, and
 * WriteRows writes the kept rows in the same column order. Long lists are split over threads that
 * share the record sets and fill only their own slots. For production, the hour costs must be in
 * place before the writing threads start.
 */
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
#include <exception>
#include <optional>
#include <thread>
#include <vector>

using namespace TTestCollections;
using namespace TTestRecords;

namespace {

// Both lists read their criteria through this function, so filter, paging, sort and options are
// understood alike in each.
TTestQuery QueryOf(const TTestHeaders& AQuery)
{
    return TTestQuery::FromParams(QueryValue(AQuery, "condition"), QueryValue(AQuery, "pagination"),
                                  QueryValue(AQuery, "sort"), QueryValue(AQuery, "options"));
}

QByteArray Compact(const QJsonObject& AObject) { return QJsonDocument(AObject).toJson(QJsonDocument::Compact); }

// Long lists are gone through by a few threads at once, each a part of them (what they read is stored
// records and indexes, which every reading request shares anyway).
int PartsFor(qsizetype ACount)
{
    constexpr qsizetype ShortList = 4096;
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1,
    // so callers never divide by zero parts, and holds large machines to 4.
    return ACount < ShortList ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

// AWork(begin, end, part) over the parts of [0, ACount); an exception of a part is raised once all ended.
template <class F>
void RunInParts(qsizetype ACount, int AParts, const F& AWork)
{
    // One slot for each part lets the threads store a failure without a lock. The exception must
    // be caught inside the thread, since one that leaves a thread's function ends the program.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(AParts));
    const auto part = [&](int APart) {
        try {
            // Neighbouring parts share a bound, so nothing is skipped or done twice: 10 rows in 4
            // parts give 0-2, 2-5, 5-7 and 7-10, each end excluded.
            AWork(ACount * APart / AParts, ACount * (APart + 1) / AParts, APart);
        } catch (...) {
            failures[std::size_t(APart)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int other = 1; other < AParts; ++other)
        threads.emplace_back(part, other);
    // The calling thread does part 0 itself, so a short list with one part starts no thread at
    // all.
    part(0);
    // All threads are joined before anything is raised: they use the locals of this function and
    // of the caller, and destroying a thread that was not joined ends the program. If several
    // parts failed, the lowest part's exception is the one raised.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// The rows at the places AOrder gives, made by ARowOf and written as one JSON array (each part of the list
// written on its own, the parts joined in order).
template <class FRow>
QByteArray WriteRows(const QList<qsizetype>& AOrder, const QStringList& ANames, const QStringList& AOmitted,
                     const FRow& ARowOf)
{
    const int parts = PartsFor(AOrder.size());
    // Each part writes to its own buffer, so no lock is needed and the order of AOrder survives
    // however the threads are scheduled.
    std::vector<QByteArray> written(static_cast<std::size_t>(parts));
    RunInParts(AOrder.size(), parts, [&](qsizetype ABegin, qsizetype AEnd, int APart) {
        // The writer is made inside the part, so threads do not share it. ARowOf is shared,
        // though, and must bear being called from several threads at once.
        TTestRowWriter writer(ANames, AOmitted);
        for (qsizetype at = ABegin; at < AEnd; ++at)
            writer.Append(written[std::size_t(APart)], ARowOf(AOrder.at(at)));
    });
    QByteArray answer = "[";
    for (QByteArray& part : written) {
        // A part without rows adds neither text nor comma; with no rows at all the answer is [].
        if (part.isEmpty())
            continue;
        if (answer.size() > 1)
            answer += ',';
        answer += part;
        // Drops the part's buffer once it is copied, so that a long answer is not held twice in
        // full until the end.
        part = QByteArray();
    }
    answer += ']';
    return answer;
}

// ---- Timesheets -----------------------------------------------------------------------------------------

struct TTimesheetSources
{
    TTestRecordSet Orders;
    TTestRecordSet Employees;
    TTestRecordSet JobResources;
    TTestRecordSet Downtimes;
    // Must stay declared after Orders: members are initialised in the order of their declaration,
    // and the constructor builds this index from Orders.
    std::shared_ptr<const TOperationIndex> Operations;

    // The leading :: picks the collection names, which the members of the same name would
    // otherwise hide inside this struct.
    TTimesheetSources(TTestServerStore& AStore, const QString& ATenant)
        : Orders(AStore.RecordSet(ATenant, ::Orders)),
          Employees(AStore.RecordSet(ATenant, ::Employees)),
          JobResources(AStore.RecordSet(ATenant, ::JobResources)),
          Downtimes(AStore.RecordSet(ATenant, ::Downtimes)),
          Operations(Orders.Index<TOperationIndex>())
    {}
};

// A timesheet with what it refers to (employee, job resource, downtime reason, the operation with its item
// and order), each looked up when a member first needs it.
class TTimesheetView
{
public:
    // Keeps references only: the timesheet and the sources must outlive the view. The look-ups
    // write to the view, so each thread needs its own.
    TTimesheetView(const QJsonObject& ATimesheet, const TTimesheetSources& ASources)
        : Timesheet(ATimesheet), FSources(ASources)
    {}

    const QJsonObject& Timesheet;

    const QJsonObject* Employee()
    {
        // The optional tells whether the look-up was done, the pointer inside whether it found
        // something. A missing employee is therefore remembered as null and not searched for
        // again.
        if (!FEmployee)
            FEmployee = FSources.Employees.Find(IntOf(Timesheet, QStringLiteral("EmployeeId")));
        return *FEmployee;
    }
    const QJsonObject* JobResource()
    {
        if (!FJobResource)
            FJobResource = FSources.JobResources.Find(IntOf(Timesheet, QStringLiteral("JobResourceId")));
        return *FJobResource;
    }
    // Null both for id 0 and for an id without a record. The row's JobDowntimeId tests this
    // pointer, so an id whose reason no longer exists is shown as 0.
    const QJsonObject* Downtime()
    {
        if (!FDowntime) {
            const qint64 id = IntOf(Timesheet, QStringLiteral("JobDowntimeId"));
            FDowntime = id != 0 ? FSources.Downtimes.Find(id) : nullptr;
        }
        return *FDowntime;
    }
    const TOperationRef& Operation()
    {
        if (!FOperation) {
            const auto ref = FSources.Operations->Find(IntOf(Timesheet, QStringLiteral("ProdOrdItemOperationId")));
            // A missing operation becomes an empty reference, so the members that read the order,
            // item or operation need no null test.
            FOperation = ref ? *ref : TOperationRef{};
        }
        return *FOperation;
    }

private:
    const TTimesheetSources& FSources;
    std::optional<const QJsonObject*> FEmployee;
    std::optional<const QJsonObject*> FJobResource;
    std::optional<const QJsonObject*> FDowntime;
    std::optional<TOperationRef> FOperation;
};

using TTimesheetMember = QJsonValue (*)(TTimesheetView&);

QJsonValue EmployeeText(TTimesheetView& AView, const QString& AKey)
{
    const QJsonObject* employee = AView.Employee();
    return employee ? TextOf(*employee, AKey) : QString();
}

// The members of a timesheet's row, each read from the view on its own, so that criteria can be tested on
// the few they name before the row is built.
const QList<QPair<QString, TTimesheetMember>>& TimesheetMembers()
{
    using V = TTimesheetView;
    // The order of this table is a contract: a place in it is what TMemberNames returns, and the
    // names and values given to WriteRows are both taken in this order. It is built once, on first
    // use, and only read afterwards, so threads can share it.
    static const QList<QPair<QString, TTimesheetMember>> members = {
        {QStringLiteral("TimesheetId"), [](V& A) -> QJsonValue { return IntOf(A.Timesheet, QStringLiteral("Id")); }},
        {QStringLiteral("TimesheetSlug"),
         [](V& A) -> QJsonValue { return TextOf(A.Timesheet, QStringLiteral("Slug")); }},
        {QStringLiteral("TimesheetStartDateTime"),
         [](V& A) -> QJsonValue { return TextOf(A.Timesheet, QStringLiteral("StartDateTime")); }},
        {QStringLiteral("TimesheetFinishDateTime"),
         [](V& A) -> QJsonValue { return TextOf(A.Timesheet, QStringLiteral("FinishDateTime")); }},
        {QStringLiteral("TimesheetOrigin"),
         [](V& A) -> QJsonValue { return TextOf(A.Timesheet, QStringLiteral("Origin")); }},
        {QStringLiteral("TimesheetKind"),
         [](V& A) -> QJsonValue { return TextOf(A.Timesheet, QStringLiteral("Kind")); }},
        {QStringLiteral("EmployeeId"),
         [](V& A) -> QJsonValue { return IntOf(A.Timesheet, QStringLiteral("EmployeeId")); }},
        {QStringLiteral("EmployeeFirstName"),
         [](V& A) -> QJsonValue { return EmployeeText(A, QStringLiteral("FirstName")); }},
        {QStringLiteral("EmployeeLastName"),
         [](V& A) -> QJsonValue { return EmployeeText(A, QStringLiteral("LastName")); }},
        {QStringLiteral("EmployeeNickName"),
         [](V& A) -> QJsonValue { return EmployeeText(A, QStringLiteral("NickName")); }},
        {QStringLiteral("JobResourceId"),
         [](V& A) -> QJsonValue { return IntOf(A.Timesheet, QStringLiteral("JobResourceId")); }},
        {QStringLiteral("JobResourceName"),
         [](V& A) -> QJsonValue {
             const QJsonObject* resource = A.JobResource();
             return resource ? TextOf(*resource, QStringLiteral("Name")) : QString();
         }},
        {QStringLiteral("JobDowntimeId"),
         [](V& A) -> QJsonValue { return A.Downtime() ? IntOf(A.Timesheet, QStringLiteral("JobDowntimeId")) : 0; }},
        {QStringLiteral("JobDowntimeTitle"),
         [](V& A) -> QJsonValue {
             const QJsonObject* downtime = A.Downtime();
             return downtime ? TextOf(*downtime, QStringLiteral("Title")) : QString();
         }},
        {QStringLiteral("JobTypeId"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Operation, QStringLiteral("JobTypeId")); }},
        {QStringLiteral("JobTypeName"),
         [](V& A) -> QJsonValue { return TextOf(A.Operation().Operation, QStringLiteral("JobTypeName")); }},
        {QStringLiteral("ProdOrdId"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Order, QStringLiteral("Id")); }},
        {QStringLiteral("ProdOrdTitle"),
         [](V& A) -> QJsonValue { return TextOf(A.Operation().Order, QStringLiteral("Title")); }},
        {QStringLiteral("ProdOrdQuantity"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Order, QStringLiteral("Quantity")); }},
        {QStringLiteral("ProdOrdApprovalDate"),
         [](V& A) -> QJsonValue { return TextOf(A.Operation().Order, QStringLiteral("ApprovalDate")); }},
        {QStringLiteral("ProdOrdDeliveryDate"),
         [](V& A) -> QJsonValue { return TextOf(A.Operation().Order, QStringLiteral("DeliveryDate")); }},
        {QStringLiteral("ProdOrdItemId"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Item, QStringLiteral("Id")); }},
        {QStringLiteral("ProdOrdItemCode"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Item, QStringLiteral("Code")); }},
        {QStringLiteral("ProdOrdItemTitle"),
         [](V& A) -> QJsonValue { return TextOf(A.Operation().Item, QStringLiteral("Title")); }},
        {QStringLiteral("ProdOrdItemQuantity"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Item, QStringLiteral("Quantity")); }},
        {QStringLiteral("ProdOrdItemOperationId"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Operation, QStringLiteral("Id")); }},
        {QStringLiteral("ProdOrdItemOperationSequence"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Operation, QStringLiteral("Sequence")); }},
        {QStringLiteral("ProdOrdItemOperationSetupTimeInSeconds"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Operation, QStringLiteral("SetupTimeInSeconds")); }},
        {QStringLiteral("ProdOrdItemOperationUnitaryTimeInSeconds"),
         [](V& A) -> QJsonValue { return IntOf(A.Operation().Operation, QStringLiteral("UnitaryTimeInSeconds")); }},
        {QStringLiteral("ProdOrdItemOperationFinished"),
         [](V& A) -> QJsonValue { return A.Operation().Operation.value(QStringLiteral("Finished")).toBool(); }},
    };
    return members;
}

// Builds a whole row as an object, for the answer about one timesheet. The list route writes plain
// values instead and does not go through here.
QJsonObject TimesheetRow(TTimesheetView& AView)
{
    QJsonObject row;
    for (const auto& [name, member] : TimesheetMembers())
        row.insert(name, member(AView));
    return row;
}

QJsonObject TimesheetRow(const QJsonObject& ATimesheet, const TTimesheetSources& ASources)
{
    TTimesheetView view(ATimesheet, ASources);
    return TimesheetRow(view);
}

// Which member of a table a criterion's field names (as TestRecordMember finds it in a row of those
// members, whose names differ in more than case); -1 for none. Remembered per field for one request.
class TMemberNames
{
public:
    // A plain list of names takes this constructor, as a non-template is preferred on an equal
    // match; the template below is for tables of name and function pairs.
    explicit TMemberNames(const QStringList& ANames) : FNames(ANames) {}
    template <class TMembers>
    explicit TMemberNames(const TMembers& AMembers)
    {
        for (const auto& member : AMembers)
            FNames.append(member.first);
    }

    // Changes the remembered look-ups even though it only answers a question, so one object must
    // not be used by two threads at the same time.
    qsizetype IndexOf(const QString& AField)
    {
        const auto known = FFound.constFind(AField);
        if (known != FFound.constEnd())
            return *known;
        // An exact name is looked for first and case is ignored only after that. In the timesheet
        // table, " employeeid " is trimmed, fails the exact search and then gives 6, the place of
        // EmployeeId.
        const QString field = AField.trimmed();
        qsizetype index = FNames.indexOf(field);
        if (index < 0)
            for (qsizetype i = 0; i < FNames.size() && index < 0; ++i)
                if (FNames.at(i).compare(field, Qt::CaseInsensitive) == 0)
                    index = i;
        // Stored under the field as it was given, untrimmed, so the same criterion hits at once on
        // the next row. A -1 is remembered too, which spares unknown fields the repeated search.
        FFound.insert(AField, index);
        return index;
    }

private:
    QStringList FNames;
    QHash<QString, qsizetype> FFound;
};

template <class TMembers>
QStringList MemberNamesOf(const TMembers& AMembers)
{
    QStringList names;
    for (const auto& member : AMembers)
        names.append(member.first);
    return names;
}

// Returns quietly when the user may change timesheets and raises 403 otherwise. The user must be
// an active employee, matched by user name without case, whose ManagesTimeSheet is true; a record
// lacking that member does not qualify.
void CheckManagesTimesheets(const TTestRouteRequest& ARequest)
{
    // The search goes on past a record that fails a condition, so an inactive employee does not
    // hide an active one with the same user name.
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
    // A missing or null member passes as blank; a number, a list or an object is refused with 400
    // instead of being read as an empty text.
    const QJsonValue dateValue = ABody.value(ADateKey);
    const QJsonValue timeValue = ABody.value(ATimeKey);
    if ((!dateValue.isString() && !dateValue.isUndefined() && !dateValue.isNull())
        || (!timeValue.isString() && !timeValue.isUndefined() && !timeValue.isNull()))
        ThrowBadRequest(QStringLiteral("Members \"%1\" and \"%2\" must be texts").arg(ADateKey, ATimeKey));
    const QString dateText = dateValue.toString().trimmed();
    // Returns before the time is parsed, so the time text beside a blank date does not matter. The
    // caller decides what the invalid value means: an error for the start, still running for the
    // finish.
    if (dateText.isEmpty() || dateText == QLatin1String("1899-12-30"))
        return {};
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    const QString timeText = timeValue.toString().trimmed();
    // A date without a time means midnight, 00:00:00.
    const QTime time = timeText.isEmpty() ? QTime(0, 0) : QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        ThrowBadRequest(
            QStringLiteral("\"%1\" / \"%2\" is not a date and time").arg(dateText.left(20), timeText.left(20)));
    // UTC is used as a zone without clock changes: the wall-clock value is kept as typed, and no
    // hour is missing or doubled.
    return QDateTime(date, time, QTimeZone::utc());
}

// Without a segment this is the list, with one it is the timesheet of that slug. For a single
// timesheet the checks run in a fixed order that decides which error a bad request gets: unknown
// slug 404, wrong method 405, no permission 403, unreadable body 400, then impossible times 422.
TTestRouteAnswer RouteTimesheet(const TTestRouteRequest& ARequest, const QStringList& ASegments, const QDateTime& ANow)
{
    TTestServerStore& store = ARequest.Store;
    const TTimesheetSources sources(store, ARequest.Tenant);
    if (ASegments.isEmpty()) {
        if (ARequest.Method != QLatin1String("GET"))
            ThrowMethodNotAllowed(ARequest.Method, ARequest.Path);
        // The criteria are tested on the members they name, a running timesheet finishing now; the rows of
        // the timesheets they keep are made one at a time as they are written.
        const TTestQuery query = QueryOf(ARequest.Query);
        const QString now = TTestServerDomain::IsoText(ANow);
        // Gives one value of a timesheet to the filter and the sort, undefined for a name that is
        // not in the table. The names object is passed in because each thread brings its own.
        const auto memberOf = [&](TMemberNames& ANames, TTimesheetView& AView, const QString& AField) -> QJsonValue {
            const qsizetype index = ANames.IndexOf(AField);
            if (index < 0)
                return QJsonValue(QJsonValue::Undefined);
            const QJsonValue value = TimesheetMembers().at(index).second(AView);
            // Only criteria see the current time in place of a blank finish; the written rows call
            // the table directly and keep the blank.
            if (TimesheetMembers().at(index).first == QLatin1String("TimesheetFinishDateTime")
                && value.toString().trimmed().isEmpty())
                return now;
            return value;
        };
        // Must live until the answer is written, since the kept pointers lead into its records.
        const TTestRecordSet timesheets = store.RecordSet(ARequest.Tenant, Timesheets);
        const int parts = PartsFor(timesheets.size());
        // One list for each part, so threads append without a lock. Joined in part order below,
        // they give the kept timesheets in the order of the record set.
        std::vector<QList<const QJsonObject*>> keptParts(static_cast<std::size_t>(parts));
        RunInParts(timesheets.size(), parts, [&](qsizetype ABegin, qsizetype AEnd, int APart) {
            TMemberNames names(TimesheetMembers()); // its look-ups are remembered: one per thread
            for (qsizetype at = ABegin; at < AEnd; ++at) {
                TTimesheetView view(timesheets.All().at(at), sources);
                if (query.Condition.Matches([&](const QString& AField) { return memberOf(names, view, AField); }))
                    keptParts[std::size_t(APart)].append(&timesheets.All().at(at));
            }
        });
        QList<const QJsonObject*> kept;
        for (const QList<const QJsonObject*>& part : keptParts)
            kept += part;
        // Sorted as the criteria saw the rows.
        TMemberNames names(TimesheetMembers());
        // ARow is a place in kept, not in the record set. Sorting therefore handles only the
        // timesheets that passed the filter.
        const auto seen = [&](qsizetype ARow, const QString& AField) {
            TTimesheetView view(*kept.at(ARow), sources);
            return memberOf(names, view, AField);
        };
        const QByteArray answer =
            WriteRows(query.ArrangeRows(kept.size(), seen), MemberNamesOf(TimesheetMembers()), {}, [&](qsizetype ARow) {
                TTimesheetView view(*kept.at(ARow), sources);
                QList<QJsonValue> row;
                row.reserve(TimesheetMembers().size());
                // The values go in by position, without names; they fit the header only because
                // both come from TimesheetMembers.
                for (const auto& member : TimesheetMembers())
                    row.append(member.second(view));
                return row;
            });
        return {200, answer};
    }
    if (ASegments.size() != 1)
        ThrowStatus(404, QStringLiteral("Route not found: %1").arg(ARequest.Path.left(200)));
    const QString slug = ASegments.first();
    // This is a copy of the stored record. Changes reach the store only through PutRecord at the
    // end, so a refused correction leaves the timesheet as it was.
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
    // Comes before the body is parsed, so a user without the right gets 403 even for a body that
    // would not read.
    CheckManagesTimesheets(ARequest);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ARequest.Body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        ThrowBadRequest(QStringLiteral("The request has no JSON object body"));
    const QJsonObject body = document.object();
    // The slug in the body is optional, but when present it must equal the one in the path
    // exactly, case included.
    if (body.contains(QStringLiteral("TimesheetSlug")) && TextOf(body, QStringLiteral("TimesheetSlug")) != slug)
        ThrowBadRequest(QStringLiteral("The body's TimesheetSlug is not the one of the path"));
    const QDateTime start =
        BodyDateTime(body, QStringLiteral("TimesheetStartDate"), QStringLiteral("TimesheetStartTime"));
    const QDateTime finish =
        BodyDateTime(body, QStringLiteral("TimesheetFinishDate"), QStringLiteral("TimesheetFinishTime"));
    if (!start.isValid())
        ThrowStatus(422, QStringLiteral("A timesheet needs a start"),
                    {{QStringLiteral("TSM-001"), QString::fromUtf8("Necessário informar o início do apontamento.")}});
    // A finish equal to the start is accepted. An invalid finish means none was given and is not
    // compared.
    if (finish.isValid() && finish < start)
        ThrowStatus(
            422, QStringLiteral("The finish is before the start"),
            {{QStringLiteral("TSM-002"), QString::fromUtf8("O fim do apontamento não pode ser anterior ao início.")}});
    // Only the two times and the version change; other members of the body are not taken over, and
    // the record keeps what it had there.
    timesheet->insert(QStringLiteral("StartDateTime"), TTestServerDomain::IsoText(start));
    // An empty text marks the timesheet as running, so a correction without a finish opens a
    // finished timesheet again.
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
    // The table named by the order is tried first, then the first one marked Current, then simply
    // the first. An id that is 0 or unknown therefore still gets prices as long as there is a
    // table; with none the result is empty.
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
    // Cuts to whole cents and does not round: 1000 s at 50 per hour is 13.888..., which gives
    // 13.88. Callers add amounts already cut, so three such operations sum to 41.64, while cutting
    // once at the end would give 41.66.
    return std::trunc(static_cast<double>(ASeconds) / 3600.0 * ACostPerHour * 100.0) / 100.0;
}

// The members of a production row that come from the order and the item alone.
using TProductionMember = QJsonValue (*)(const QJsonObject& AOrder, const QJsonObject& AItem);

const QList<QPair<QString, TProductionMember>>& ProductionMembers()
{
    using O = const QJsonObject&;
    // Both arguments are passed to each function, though it reads one of them, so that order and
    // item members fit in one table. As with the timesheets, the order here is the order of the
    // columns.
    static const QList<QPair<QString, TProductionMember>> members = {
        {QStringLiteral("ProdOrdId"), [](O A, O) -> QJsonValue { return IntOf(A, QStringLiteral("Id")); }},
        {QStringLiteral("ProdOrdSlug"), [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("Slug")); }},
        {QStringLiteral("ProdOrdTilte"), [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("Title")); }},
        // Criteria may name the title by its own spelling; the answer leaves it out.
        {QStringLiteral("ProdOrdTitle"), [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("Title")); }},
        {QStringLiteral("ProdOrdQuantity"), [](O A, O) -> QJsonValue { return IntOf(A, QStringLiteral("Quantity")); }},
        {QStringLiteral("ProdOrdStatus"), [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("Status")); }},
        {QStringLiteral("ProdOrdDeliveryDate"),
         [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("DeliveryDate")); }},
        {QStringLiteral("ProdOrdDraftDate"),
         [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("DraftDate")); }},
        {QStringLiteral("ProdOrdApprovalDate"),
         [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("ApprovalDate")); }},
        {QStringLiteral("ProdOrdCompletionDate"),
         [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("CompletionDate")); }},
        {QStringLiteral("ProdOrdCancelDate"),
         [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("CancelDate")); }},
        {QStringLiteral("PartnerId"), [](O A, O) -> QJsonValue { return IntOf(A, QStringLiteral("PartnerId")); }},
        {QStringLiteral("PartnerName"), [](O A, O) -> QJsonValue { return TextOf(A, QStringLiteral("PartnerName")); }},
        {QStringLiteral("ProdOrdItemId"), [](O, O A) -> QJsonValue { return IntOf(A, QStringLiteral("Id")); }},
        {QStringLiteral("ProdOrdItemCode"), [](O, O A) -> QJsonValue { return IntOf(A, QStringLiteral("Code")); }},
        {QStringLiteral("ProdOrdItemTitle"), [](O, O A) -> QJsonValue { return TextOf(A, QStringLiteral("Title")); }},
        {QStringLiteral("ProdOrdItemQuantity"),
         [](O, O A) -> QJsonValue { return IntOf(A, QStringLiteral("Quantity")); }},
        {QStringLiteral("ProdOrdItemDrawingNumber"),
         [](O, O A) -> QJsonValue { return TextOf(A, QStringLiteral("DrawingNumber")); }},
        {QStringLiteral("ProdOrdItemFinishedDateTime"),
         [](O, O A) -> QJsonValue { return TextOf(A, QStringLiteral("FinishedDateTime")); }},
    };
    return members;
}

// A production row: the members of the order and the item, then the item's figures summed over its
// operations and their timesheets.
// The members of a production row summed from the item's operations and their timesheets, after those of
// ProductionMembers.
const QStringList& ProductionFigures()
{
    // Must match, name for name, the values appended at the end of ProductionRow; a figure added
    // in one place only would shift the columns after it.
    static const QStringList names = {QStringLiteral("ProdOrdItemIsFinished"),
                                      QStringLiteral("ProdOrdItemFirstTimesheetDateTime"),
                                      QStringLiteral("ProdOrdItemCurrentStep"),
                                      QStringLiteral("ExpectedUnitarySetupTimeInSeconds"),
                                      QStringLiteral("ExpectedUnitaryTimeInSeconds"),
                                      QStringLiteral("RealizedUnitarySetupTimeInSeconds"),
                                      QStringLiteral("RealizedUnitaryTimeInSeconds"),
                                      QStringLiteral("RealizedRegisteredTimeInSeconds"),
                                      QStringLiteral("ExpectedCost"),
                                      QStringLiteral("RealizedProjectedCost"),
                                      QStringLiteral("RealizedRegisteredCost")};
    return names;
}

// A production row: the values of ProductionMembers, then those of ProductionFigures.
QList<QJsonValue> ProductionRow(const QJsonObject& AOrder, const QJsonObject& AItem, const TTestRecordSet& ATimesheets,
                                const TTimesheetIndex& AIndex, const QHash<qint64, double>& ACosts,
                                const QDateTime& ANow)
{
    const qint64 orderQuantity = IntOf(AOrder, QStringLiteral("Quantity"));
    const qint64 itemQuantity = IntOf(AItem, QStringLiteral("Quantity"));
    // Pieces to make in all: an order for 2 with 3 of the item each needs 6.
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
        // A job type without an entry in the costs reads as 0, so its operations add time but no
        // money.
        const double costPerHour = ACosts.value(IntOf(operation, QStringLiteral("JobTypeId")));
        const qint64 setup = IntOf(operation, QStringLiteral("SetupTimeInSeconds"));
        const qint64 unitary = IntOf(operation, QStringLiteral("UnitaryTimeInSeconds"));
        expectedSetup += setup;
        expectedUnitary += unitary;
        // Setup counts once and the unitary time for each piece: 600 s of setup and 6 pieces of 60
        // s are priced as 960 s.
        expectedCost += HourCost(setup + totalQuantity * unitary, costPerHour);
        qint64 operationSetup = 0, operationProduction = 0, operationRegistered = 0;
        for (const qsizetype at : AIndex.OfOperation(operationId)) {
            const qint64 seconds = AIndex.SecondsAt(ATimesheets, at, ANow);
            const TTimesheetIndex::TKind kind = AIndex.KindAt(at);
            if (kind == TTimesheetIndex::TKind::Setup)
                operationSetup += seconds;
            else if (kind == TTimesheetIndex::TKind::Production)
                operationProduction += seconds;
            // Counts timesheets of any kind, downtime included. This is why the registered cost
            // can exceed the projected one, which takes setup and production only.
            operationRegistered += seconds;
            const QString& start = AIndex.StartAt(at);
            // Starts are compared as texts, which puts them in time order as long as they share
            // one fixed-width ISO form.
            if (firstTimesheet.isEmpty() || start < firstTimesheet)
                firstTimesheet = start;
        }
        realizedSetup += operationSetup;
        production += operationProduction;
        registered += operationRegistered;
        projectedCost += HourCost(operationSetup + operationProduction, costPerHour);
        registeredCost += HourCost(operationRegistered, costPerHour);
        if (!operation.value(QStringLiteral("Finished")).toBool()) {
            // While finished is still true no earlier operation was open, so this names the first
            // open one, for example "Milling (20)" for sequence 20. A CurrentStep stored with the
            // item takes precedence.
            if (finished && currentStep.isEmpty())
                currentStep = QStringLiteral("%1 (%2)")
                                  .arg(TextOf(operation, QStringLiteral("JobTypeName")))
                                  .arg(IntOf(operation, QStringLiteral("Sequence")));
            finished = false;
        }
    }
    // The loop leaves the flag true when there is nothing to go through; an item without
    // operations must not count as finished.
    finished = finished && !operations.isEmpty();
    if (finished && currentStep.isEmpty())
        currentStep = QString::fromUtf8("Concluído");
    // Whole seconds, the remainder dropped: 1000 s of production over 6 pieces give 166. A total
    // of 0 gives 0 and avoids the division.
    const qint64 realizedUnitary = totalQuantity > 0 ? production / totalQuantity : 0;
    QList<QJsonValue> row;
    row.reserve(ProductionMembers().size() + ProductionFigures().size());
    for (const auto& member : ProductionMembers())
        row.append(member.second(AOrder, AItem));
    // From here on the order of the appends is that of ProductionFigures.
    row.append(finished);
    row.append(firstTimesheet);
    row.append(currentStep);
    row.append(expectedSetup);
    row.append(expectedUnitary);
    row.append(realizedSetup);
    row.append(realizedUnitary);
    row.append(registered);
    row.append(expectedCost);
    row.append(projectedCost);
    row.append(registeredCost);
    return row;
}

TTestRouteAnswer RouteProduction(const TTestRouteRequest& ARequest, const QDateTime& ANow)
{
    if (ARequest.Method != QLatin1String("GET"))
        ThrowMethodNotAllowed(ARequest.Method, ARequest.Path);
    TTestServerStore& store = ARequest.Store;
    const TTestRecordSet timesheets = store.RecordSet(ARequest.Tenant, Timesheets);
    // Its places refer to the timesheets set above, so the two must be passed on together.
    const std::shared_ptr<const TTimesheetIndex> index = timesheets.Index<TTimesheetIndex>();
    const QList<QJsonObject> tables = store.Records(ARequest.Tenant, HourCostTables);
    const TTestQuery query = QueryOf(ARequest.Query);
    // The criteria are tested on the order's and the item's own members first; only a criterion on a
    // figure needs the row, and only the items the criteria keep are summed, as their rows are written.
    const QStringList allNames = MemberNamesOf(ProductionMembers()) + ProductionFigures();
    TMemberNames names(allNames);
    // Places below this are read straight from the order or the item; from it on they are figures
    // and need the computed row.
    const qsizetype direct = ProductionMembers().size();
    // The costs of each order's table, filled as the orders are gone through (before the rows are written,
    // on several threads, which only read them).
    QHash<qint64, QHash<qint64, double>> costsByTable;
    // Fills the costs for the order's table id once, also for 0 or an unknown id, which then hold
    // the fallback table's prices.
    const auto costsOf = [&](const QJsonObject& AOrder) {
        const qint64 table = IntOf(AOrder, QStringLiteral("HourCostTableId"));
        if (!costsByTable.contains(table))
            costsByTable.insert(table, CostsPerHour(tables, table));
        return table;
    };
    // costsOf must have run for the order before this is called: the look-up result is used
    // without a test for a miss, and it must not insert, since several threads run it while
    // writing.
    const auto rowOf = [&](const QJsonObject& AOrder, const QJsonObject& AItem) {
        const auto costs = costsByTable.constFind(IntOf(AOrder, QStringLiteral("HourCostTableId")));
        return ProductionRow(AOrder, AItem, timesheets, *index, *costs, ANow);
    };
    struct TItemRef
    {
        // The order is pointed to inside the orders set, which stays alive to the end. The item is
        // held by value, because the array it is read from is a temporary.
        const QJsonObject* Order;
        QJsonObject Item;
    };
    const TTestRecordSet orders = store.RecordSet(ARequest.Tenant, Orders);
    QList<TItemRef> kept;
    for (const QJsonObject& order : orders) {
        for (const QJsonValue& value : order.value(QStringLiteral("Items")).toArray()) {
            const QJsonObject item = value.toObject();
            // Filled by the first criterion that asks for a figure and reused by the others on
            // this item, so its timesheets are summed at most once while filtering.
            std::optional<QList<QJsonValue>> row;
            const auto memberOf = [&](const QString& AField) -> QJsonValue {
                const qsizetype at = names.IndexOf(AField);
                if (at < 0)
                    return QJsonValue(QJsonValue::Undefined);
                if (at < direct)
                    return ProductionMembers().at(at).second(order, item);
                if (!row) {
                    costsOf(order);
                    row = rowOf(order, item);
                }
                return row->at(at);
            };
            if (query.Condition.Matches(memberOf)) {
                // Needed even when no criterion touched a figure: each kept item has its costs
                // ready before the rows are written.
                costsOf(order);
                kept.append({&order, item});
            }
        }
    }
    // Nothing is remembered between calls, so sorting on a figure computes the item's row again
    // for each value asked for; sorting on an order or item member does not.
    const auto seen = [&](qsizetype ARow, const QString& AField) -> QJsonValue {
        const qsizetype at = names.IndexOf(AField);
        const TItemRef& ref = kept.at(ARow);
        if (at < 0)
            return QJsonValue(QJsonValue::Undefined);
        return at < direct ? ProductionMembers().at(at).second(*ref.Order, ref.Item)
                           : rowOf(*ref.Order, ref.Item).at(at);
    };
    // The title's own spelling answers the criteria only.
    return {200, WriteRows(query.ArrangeRows(kept.size(), seen), allNames, {QStringLiteral("ProdOrdTitle")},
                           [&](qsizetype ARow) { return rowOf(*kept.at(ARow).Order, kept.at(ARow).Item); })};
}

} // namespace

bool TTestServerManagement::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    // A copy, since the segments are taken off one by one. The size test guarantees that both
    // takes below find something.
    QStringList segments = ARequest.Segments;
    if (segments.size() < 2 || segments.first() != QLatin1String("management"))
        return false;
    segments.removeFirst();
    const QString resource = segments.takeFirst();
    // Read once and passed down, so that all running timesheets of one answer are measured against
    // the same moment.
    const QDateTime now = TTestServerDomain::Now(ARequest.Store);
    if (resource == QLatin1String("timesheet")) {
        // An empty segment is not treated as a slug; the path is left to whoever comes next.
        if (segments.contains(QString()))
            return false;
        AAnswer = RouteTimesheet(ARequest, segments, now);
        return true;
    }
    // Anything after "production" is not claimed here, unlike timesheet paths with too many
    // segments, which RouteTimesheet answers with 404 itself.
    if (resource == QLatin1String("production") && segments.isEmpty()) {
        AAnswer = RouteProduction(ARequest, now);
        return true;
    }
    return false;
}

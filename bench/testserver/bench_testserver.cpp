// Prints the time the test server takes to answer each route that the windows use, on a store of a plant's
// size built in this process (ORDERS production orders of 1-3 items of 1-3 operations, TIMESHEETS timesheets
// on their operations over the year before now, a few hundred of them running, PARTNERS partners and
// EMPLOYEES employees), against the time of the same answer's bytes served as a scripted answer (the
// transport alone), their ratio, and whether the route answers within a second. The requests take gzip, as
// the client's do. The process's memory after the store is built is printed too, and per route its peak
// while the route answered (the server's and the client's copies of the answer with it), with the allocator
// set as the server program sets it.
//
//   bench_testserver [orders] [timesheets] [partners] [employees] [runs]
//   (defaults 2000 10000 2000 50 3; a large plant: 20000 200000 100000 5000)
//   bench_testserver --seed FILE [runs]
//   (the store of a seed file, as ../shared/tools/plant-seed writes it, with its demo login)
#include "TestServer.Http.h"
#include "TestServer.Wire.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Receives each piece of the body as curl delivers it. Returning any other count than the one
// received would make curl abort the transfer.
size_t Collect(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    static_cast<QByteArray*>(AUser)->append(AData, static_cast<qsizetype>(ASize * ACount));
    return ASize * ACount;
}

// Appends the Z without converting, so the value must already be in UTC.
QString Iso(const QDateTime& AValue) { return AValue.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + 'Z'; }

QByteArray Escape(const QByteArray& AValue)
{
    // curl allocates the escaped text, so it is copied into the result and then released with
    // curl_free, not with free or delete.
    char* escaped = curl_easy_escape(nullptr, AValue.constData(), int(AValue.size()));
    const QByteArray result(escaped);
    curl_free(escaped);
    return result;
}

// Values travel as text whatever their type, and FieldType names the type: a boolean is sent as
// "False" with ftBoolean.
QJsonObject Criterion(const QString& AField, const QString& AValue, const QString& AType, const QString& ARelation)
{
    return QJsonObject{{"Field", AField}, {"Value", AValue}, {"FieldType", AType}, {"Relation", ARelation}};
}

// The query part of a route as the client sends it: the criteria joined by AND, a sort, the default options.
QString Query(const QJsonArray& ACriteria, const QString& ASort = {})
{
    QByteArray query;
    // The first parameter added gets the question mark and later ones an ampersand, so criteria
    // and sort can each be left out without breaking the query.
    const auto add = [&query](const char* AName, const QJsonObject& AObject) {
        query +=
            (query.isEmpty() ? "?" : "&") + QByteArray(AName) + "=" + Escape(TTestServerWire::EncodeParam(AObject));
    };
    if (!ACriteria.isEmpty())
        add("condition", QJsonObject{{"Logic", "IsAnd"}, {"Items", ACriteria}, {"Conditions", QJsonArray()}});
    if (!ASort.isEmpty())
        add("sort", QJsonObject{{"Items", QJsonArray{QJsonObject{{"Field", ASort}, {"Order", "Asc"}}}}});
    // Added in every case, so even a Query without criteria or sort gives a path with a question
    // mark.
    add("options", QJsonObject{{"LoadBlobs", true}, {"LoadDetails", false}});
    return QString::fromLatin1(query);
}

// A line of /proc/self/status ("VmRSS", "VmHWM"), in kilobytes.
qint64 StatusKilobytes(const QByteArray& AKey)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   12345 kB" is cut after the colon, trimmed and split at the space,
    // which gives 12345. A key that is not found, or a system without this file, gives 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AKey + ':'))
            return line.mid(AKey.size() + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}
qint64 ResidentKilobytes() { return StatusKilobytes("VmRSS"); }

// The peak resident size starts again from the current one.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Where the file cannot be opened, the peak is not reset and a route's figure also covers
    // everything that ran before it.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A plant: job types, job resources with a shift, employees, downtime reasons, one hour-cost table, partners,
// orders and timesheets on their operations.
void BuildPlant(TVorlanTestServer& AServer, int AOrders, int ATimesheets, int APartners, int AEmployees,
                const QDateTime& ANow)
{
    // The fixed seed gives the same plant for the same sizes, apart from the dates, which follow
    // ANow. An added or removed draw shifts all the values drawn after it.
    QRandomGenerator random(7);
    const QString tenant = QStringLiteral("demo");
    const QStringList types = {"Usinagem", "Solda", "Montagem", "Pintura", "Tratamento térmico"};
    QJsonArray costs;
    for (int t = 1; t <= types.size(); ++t) {
        AServer.Seed(tenant, "TJobTypeDto", {{"Id", t}, {"Name", types.at(t - 1)}});
        costs.append(QJsonObject{
            {"Id", 900 + t}, {"JobTypeId", t}, {"JobTypeName", types.at(t - 1)}, {"CostPerHour", 80.0 + t * 10}});
    }
    AServer.Seed(tenant, "THourCostTableDto",
                 {{"Id", 1}, {"Title", "Tabela 2025"}, {"Current", true}, {"Items", costs}});
    QJsonArray day;
    // One day from 07:00 to 16:00 is shared by the five weekdays, and the shift gets no weekend
    // schedules.
    day.append(QJsonObject{{"Id", 950}, {"StartTime", "07:00:00"}, {"FinishTime", "16:00:00"}});
    QJsonObject shift{{"Id", 1}, {"Name", "Comercial"}};
    for (const char* key : {"SchedulesMon", "SchedulesTue", "SchedulesWed", "SchedulesThu", "SchedulesFri"})
        shift.insert(QLatin1String(key), day);
    AServer.Seed(tenant, "TShiftDto", shift);
    const int resources = 40;
    for (int r = 1; r <= resources; ++r) {
        // Spreads the 40 resources evenly, eight to each of the five job types: resource 1 gets
        // type 2, and resource 5 gets type 1.
        const int type = 1 + r % int(types.size());
        AServer.Seed(
            tenant, "TJobResourceDto",
            {{"Id", r},
             {"Code", QStringLiteral("R%1").arg(r)},
             {"Name", QStringLiteral("Recurso %1").arg(r)},
             {"JobTypes",
              QJsonArray{QJsonObject{
                  {"Id", 1000 + r}, {"JobTypeId", type}, {"JobTypeName", types.at(type - 1)}, {"MainType", true}}}},
             {"Shifts", QJsonArray{QJsonObject{{"Id", 2000 + r}, {"ShiftId", 1}}}}});
    }
    for (int d = 1; d <= 5; ++d)
        AServer.Seed(tenant, "TJobDowntimeDto", {{"Id", d}, {"Title", QStringLiteral("Motivo %1").arg(d)}});
    // The first employee has the username that main issues the token for, and is the only one who
    // manages timesheets.
    for (int e = 1; e <= AEmployees; ++e)
        AServer.Seed(tenant, "TEmployeeDto",
                     {{"Id", e},
                      {"FirstName", QStringLiteral("Operador%1").arg(e)},
                      {"LastName", "Silva"},
                      {"Username", e == 1 ? QStringLiteral("gerente") : QStringLiteral("op%1").arg(e)},
                      {"ManagesTimeSheet", e == 1}});
    // Every third partner is a supplier and every 29th is inactive. With 2,000 partners that makes
    // 666 suppliers and 68 inactive ones, so the type and activity criteria leave out part of the
    // list.
    for (int p = 1; p <= APartners; ++p)
        AServer.Seed(tenant, "TPartnerDto",
                     {{"Id", p},
                      {"Name", QStringLiteral("Fundição Parceira nº%1 Ltda").arg(p)},
                      {"PartnerType", p % 3 == 0 ? "Supplier" : "Customer"},
                      {"Document", QStringLiteral("20.150.%1/0001-62").arg(p, 3, 10, QLatin1Char('0'))},
                      {"Inactive", p % 29 == 0},
                      {"Addresses", QJsonArray{QJsonObject{{"Id", 10000000 + p},
                                                           {"Street", "Rua Gonçalves"},
                                                           {"Number", QString::number(p)},
                                                           {"CityName", "Campinas"}}}},
                      {"Emails", QJsonArray()},
                      {"Phones", QJsonArray()}});
    // Orders take their status by number modulo five, and the repeated entry makes two in five
    // approved: 800 of 2,000.
    const QStringList statuses = {"Draft", "Approved", "Approved", "Completed", "Canceled"};
    // Collects the ids of all operations for the timesheets to pick from. The orders must
    // therefore come first, and there must be at least one order if there are timesheets.
    std::vector<qint64> operations;
    // Items and operations share this counter. An order uses at most 12 ids (3 items with 3
    // operations each), so 20,000 orders end by 3,240,000, well below the address ids that start
    // at 10,000,001.
    qint64 nested = 3000000;
    for (int o = 1; o <= AOrders; ++o) {
        QJsonArray items;
        const int itemCount = 1 + int(random.bounded(3));
        for (int i = 1; i <= itemCount; ++i) {
            // The item takes its id before its operations take theirs, so an item with two
            // operations uses three consecutive numbers.
            const qint64 itemId = ++nested;
            QJsonArray ops;
            const int opCount = 1 + int(random.bounded(3));
            for (int s = 1; s <= opCount; ++s) {
                const int type = 1 + int(random.bounded(int(types.size())));
                ops.append(QJsonObject{{"Id", ++nested},
                                       {"Sequence", s * 10},
                                       {"JobTypeId", type},
                                       {"JobTypeName", types.at(type - 1)},
                                       {"JobResourceId", 1 + int(random.bounded(resources))},
                                       {"SetupTimeInSeconds", 600 + int(random.bounded(1800))},
                                       {"UnitaryTimeInSeconds", 30 + int(random.bounded(600))},
                                       {"Finished", random.bounded(4) == 0}});
                operations.push_back(nested);
            }
            items.append(QJsonObject{{"Id", itemId},
                                     {"Code", i},
                                     {"Title", QStringLiteral("Peça %1 da OP %2").arg(i).arg(o)},
                                     {"Quantity", 1 + int(random.bounded(4))},
                                     {"DrawingNumber", QStringLiteral("DES-%1-%2").arg(o).arg(i)},
                                     {"Costs", QJsonArray()},
                                     {"Operations", ops}});
        }
        // Partner ids start at 1, and 0 stands for none. The name below is built with the same
        // pattern as the partner's own, so the order's copy agrees with the partner seeded under
        // that id.
        const int partner = APartners > 0 ? 1 + int(random.bounded(APartners)) : 0;
        // Delivery dates run from 30 days before now to 89 days after it, because the draw gives 0
        // to 119.
        AServer.Seed(tenant, "TProdOrdDto",
                     {{"Id", o},
                      {"Title", QStringLiteral("Ordem %1 de suportes").arg(o)},
                      {"PartnerId", partner},
                      {"PartnerName", QStringLiteral("Fundição Parceira nº%1 Ltda").arg(partner)},
                      {"Quantity", 1 + int(random.bounded(20))},
                      {"Status", statuses.at(o % statuses.size())},
                      {"DeliveryDate", Iso(ANow.addDays(int(random.bounded(120)) - 30))},
                      {"DraftDate", Iso(ANow.addDays(-200))},
                      {"ApprovalDate", Iso(ANow.addDays(-190))},
                      {"CompletionDate", ""},
                      {"CancelDate", ""},
                      {"HourCostTableId", 1},
                      {"Items", items}});
    }
    // Production is listed twice, so it makes up about half of the timesheets, with setup and
    // downtime at about a quarter each.
    const QStringList kinds = {"Setup", "Production", "Production", "Downtime"};
    // One timesheet in twenty is left running, up to 500: the default 10,000 reach that limit, and
    // 2,000 give 100.
    const int running = std::min(ATimesheets / 20, 500);
    for (int t = 1; t <= ATimesheets; ++t) {
        // Starts lie on whole hours, from 2 to 8,761 hours before now. The longest duration drawn
        // below is 5,999 seconds, less than the 7,200 subtracted here, so every finished timesheet
        // also ends before now.
        const QDateTime start = ANow.addSecs(-qint64(random.bounded(365 * 24)) * 3600 - 7200);
        const QString kind = kinds.at(int(random.bounded(int(kinds.size()))));
        // The running ones come first and go round the resources in turn, so 500 of them put 12 or
        // 13 on each of the 40. They keep an empty finish, and the others get a random resource. A
        // downtime reason is drawn only for the Downtime kind, otherwise it is 0.
        AServer.Seed(tenant, "TTimesheet",
                     {{"Id", t},
                      {"EmployeeId", 1 + int(random.bounded(AEmployees))},
                      {"JobResourceId", t <= running ? t % resources + 1 : 1 + int(random.bounded(resources))},
                      {"ProdOrdItemOperationId", qint64(operations.at(random.bounded(int(operations.size()))))},
                      {"JobDowntimeId", kind == QLatin1String("Downtime") ? 1 + int(random.bounded(5)) : 0},
                      {"Kind", kind},
                      {"Origin", "Eletronic"},
                      {"StartDateTime", Iso(start)},
                      {"FinishDateTime", t <= running ? QString() : Iso(start.addSecs(600 + random.bounded(5400)))}});
    }
}

// Path is what follows the host, with its query already encoded.
struct TRoute
{
    const char* Name;
    QString Path;
};

} // namespace

int main(int argc, char* argv[])
{
    TVorlanTestServer::TuneAllocator();
    const QString seedFile = argc > 2 && QByteArray(argv[1]) == "--seed" ? QString::fromLocal8Bit(argv[2]) : QString();
    // Skips "--seed FILE", so that position 1 means the first argument after it: in "--seed
    // plant.json 5" the runs are read from argv[3].
    const int shift = seedFile.isEmpty() ? 0 : 2;
    // Values below 1, and text that is not a number, become 1. BuildPlant relies on this, since it
    // draws from ranges sized by the employees and operations, and the timing needs at least one
    // run.
    const auto arg = [&](int AIndex, int ADefault) {
        return argc > AIndex + shift ? std::max(1, atoi(argv[AIndex + shift])) : ADefault;
    };
    const int orders = seedFile.isEmpty() ? arg(1, 2000) : 0;
    const int timesheets = seedFile.isEmpty() ? arg(2, 10000) : 0;
    const int partners = seedFile.isEmpty() ? arg(3, 2000) : 0;
    const int employees = seedFile.isEmpty() ? arg(4, 50) : 0;
    const int runs = seedFile.isEmpty() ? arg(5, 3) : arg(1, 3);

    const QDateTime local = QDateTime::currentDateTime();
    // Takes the local date and hour and labels them as UTC, dropping the minutes: 14:37 local
    // becomes 14:00Z. The store, the server's clock and the criteria below all start from this one
    // value, so they agree with each other.
    const QDateTime now(local.date(), QTime(local.time().hour(), 0), QTimeZone::utc());
    // A seed's store is a file, as the server program's is (its pages in the system's cache, not in this
    // process).
    const QTemporaryDir storeDir;
    // The folder is declared before the server and so is destroyed after it, which keeps the
    // store's file in place for as long as the server exists.
    TVorlanTestServer server(seedFile.isEmpty() ? QStringLiteral(":memory:") : storeDir.filePath("store.sqlite3"));
    QElapsedTimer building;
    building.start();
    if (seedFile.isEmpty()) {
        server.AddUser("demo", "gerente", "gerente123");
        BuildPlant(server, orders, timesheets, partners, employees, now);
    } else {
        server.LoadSeedFile(seedFile);
    }
#if defined(__GLIBC__)
    // Without this, the resident size printed below could include memory that was freed while the
    // store was being built.
    malloc_trim(0); // as the server program does once its store is loaded
#endif
    // Gives the server the same present moment that the timesheets and the date criteria are
    // counted from, however long the benchmark runs.
    server.SetNow(Iso(now));
    server.SetRecordRequests(false);
    if (!server.Start()) {
        std::fprintf(stderr, "the test server did not start\n");
        return 1;
    }
    // The user must exist in the store: the branch above adds it to a generated plant, while a
    // seed file has to bring it along.
    const QByteArray token = "Authorization: Bearer " + server.IssueToken("demo", "gerente").toUtf8();
    if (seedFile.isEmpty())
        std::printf("testserver: %d orders, %d timesheets, %d partners, %d employees", orders, timesheets, partners,
                    employees);
    else
        std::printf("testserver: the store of %s", qUtf8Printable(seedFile));
    std::printf(" (built in %.1f s); this process (the test server in it) holds %.0f MB; best of %d runs\n",
                building.elapsed() / 1000.0, ResidentKilobytes() / 1024.0, runs);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    // curl keeps only a pointer to this list, so it must outlive the last transfer and is freed at
    // the end.
    curl_slist* headers = curl_slist_append(nullptr, token.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 300L);
    // curl itself unpacks a compressed answer before calling Collect. The timings therefore
    // include that work, and the sizes printed are those of the unpacked bodies.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    // The host's first label is the tenant that the plant is seeded under and the token is issued
    // for.
    const QByteArray base = QStringLiteral("http://demo.localhost:%1").arg(server.Port()).toUtf8();
    // The best of the runs, and the answer of the last.
    const auto time = [&](const QString& APath, QByteArray& ABody) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < runs; ++run) {
            // Collect only appends, so without clearing, each run's answer would be added to the
            // one before.
            ABody.clear();
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, &ABody);
            const QByteArray url = base + APath.toUtf8();
            curl_easy_setopt(handle, CURLOPT_URL, url.constData());
            QElapsedTimer timer;
            timer.start();
            long status = 0;
            // The comma reads the status only after a completed transfer. A failed transfer is
            // thus reported with status 0 and an unexpected answer with its own, and both give up
            // the remaining runs and return -1.
            if (curl_easy_perform(handle) != CURLE_OK
                || (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status), status != 200))
            {
                std::fprintf(stderr, "GET %s failed (%ld)\n", url.constData(), status);
                return qint64(-1);
            }
            best = std::min(best, timer.nsecsElapsed());
        }
        return best;
    };

    const QDate today = now.date();
    // From midnight 60 days ago to the last millisecond of today, so the range touches 61 calendar
    // dates.
    const QString start60 = Iso(QDateTime(today.addDays(-60), QTime(0, 0), QTimeZone::utc()));
    const QString end = Iso(QDateTime(today, QTime(23, 59, 59, 999), QTimeZone::utc()));
    // Days of the week count from Monday as 1 to Sunday as 7. On a Wednesday (3) this goes back
    // two days and the next line goes forward four; on a Sunday they go back six and stay.
    const QString monday = Iso(QDateTime(today.addDays(1 - today.dayOfWeek()), QTime(0, 0), QTimeZone::utc()));
    const QString sunday = Iso(QDateTime(today.addDays(7 - today.dayOfWeek()), QTime(0, 0), QTimeZone::utc()));
    const QJsonObject active = Criterion("Inactive", "False", "ftBoolean", "Equal");
    // Query escapes its own parameters, so only the dates in the hand-written productivity query
    // need Escape, for their colons.
    const std::vector<TRoute> routes = {
        {"partner search", "/dtos/tpartnerdto" + Query({active})},
        {"customer pick list",
         "/dtos/tpartnerdto" + Query({Criterion("PartnerType", "Customer", "ftString", "Equal"), active})},
        {"partner by slug", "/dtos/tpartnerdto" + Query({Criterion("Slug", "x", "ftString", "Equal")})},
        {"employee search", "/dtos/temployeedto" + Query({active})},
        {"order search", "/productionorders" + Query({}, "Id")},
        {"order search, approved",
         "/productionorders" + Query({Criterion("Status", "Approved", "ftString", "Equal")}, "Id")},
        {"timesheet management, 60 days",
         "/management/timesheet"
             + Query({Criterion("TimesheetStartDateTime", start60, "ftDateTime", "GreatherThanOrEqual"),
                      Criterion("TimesheetFinishDateTime", end, "ftDateTime", "LessThanOrEqual")})},
        {"production management, approved",
         "/management/production" + Query({Criterion("ProdOrdStatus", "Approved", "ftString", "Equal")}, "ProdOrdId")},
        {"production management, all", "/management/production" + Query({}, "ProdOrdId")},
        {"follow up", "/livetracking"},
        {"dashboard: order counts", "/productionorders/quantifiers"},
        {"dashboard: machine load, 90 days", "/machineload?period=NinetyDays"},
        {"dashboard: operations in progress", "/timesheets/openeds/productives"},
        {"dashboard: productivity",
         "/timesheets/jobresources/1/productivity?InitialDateTime=" + QString::fromLatin1(Escape(monday.toUtf8()))
             + "&FinalDateTime=" + QString::fromLatin1(Escape(sunday.toUtf8()))},
        {"dashboard: greatest downtimes", "/timesheets/downtimes/greatests?period=LastNinetyDays&topitems=5"},
    };
    // A failed route is noted and skipped, so the others are still measured, and the exit code
    // reports it at the end.
    bool failed = false;
    double worst = 0;
    qint64 highest = 0;
    for (const TRoute& route : routes) {
        QByteArray answer;
        ResetPeak();
        const qint64 routed = time(route.Path, answer);
        // Read before the scripted pass, so that the copies of the answer made for scripting do
        // not count in the route's peak.
        const qint64 peak = StatusKilobytes("VmHWM");
        highest = std::max(highest, peak);
        if (routed < 0) {
            failed = true;
            continue;
        }
        // The same bytes as the next answers of that path, without the route's work.
        const QString pattern = QRegularExpression::escape(route.Path.section('?', 0, 0));
        // Queues as many answers as there are timed requests. Several routes share a path, such as
        // the three on /dtos/tpartnerdto, so a surplus answer could be served in the next route's
        // measurement.
        for (int run = 0; run < runs; ++run)
            server.ScriptNext("GET", pattern, TScriptedAnswer{200, answer});
        QByteArray scriptedAnswer;
        const qint64 scripted = time(route.Path, scriptedAnswer);
        // The ratio means something only if both passes carried the same bytes, so a different
        // body counts as a failure and the route gets no line.
        if (scripted < 0 || scriptedAnswer != answer) {
            failed = true;
            continue;
        }
        // The lower bound of one nanosecond prevents a division by zero. A route of 30 ms whose
        // bytes alone take 10 ms prints 3.00.
        const double ratio = double(routed) / double(std::max<qint64>(scripted, 1));
        worst = std::max(worst, routed / 1e9);
        // Times are in nanoseconds until printed, so 1000000000 is the one-second target. Answer
        // sizes are in millions of bytes, while memory is in kilobytes divided by 1024.
        std::printf("  %-36s %9.1f ms %s (%7.2f MB, peak %5.0f MB; scripted same bytes %7.1f ms), ratio: %.2f\n",
                    route.Name, routed / 1e6, routed < 1000000000 ? "     " : "> 1 s", answer.size() / 1e6,
                    peak / 1024.0, scripted / 1e6, ratio);
    }
    // The slowest time covers only routes that passed both measurements, while the highest peak
    // also includes routes that failed.
    std::printf("  slowest route: %.3f s (target: each within 1 s); the process then holds %.0f MB, its highest "
                "peak while a route answered %.0f MB\n",
                worst, ResidentKilobytes() / 1024.0, highest / 1024.0);
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    server.Stop();
    return failed ? 1 : 0;
}

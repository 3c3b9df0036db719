/*
 * Reads and replaces the links between one employee and the job resources of a tenant. The route
 * finds the employee by slug, loads the tenant's resources, and then either marks the linked ones
 * in a list (GET) or swaps the stored links for the Ids in the body (PUT). Links are separate
 * records that join the two by Id, so both branches filter them on the employee's Id. A PUT checks
 * its whole body before the first stored link is touched.
 */
#include "TestServer.Employees.h"

#include "TestServer.Records.h"
#include "TestServer.Wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace TTestCollections;

namespace {

// Gives 0 for a record without a numeric Id, since toInteger falls back to 0.
qint64 IdOf(const QJsonObject& ARecord) { return ARecord.value(QStringLiteral("Id")).toInteger(); }

// Copies the display members and starts the main job type as 0 and empty text, so a resource with
// no main type still has those two members.
QJsonObject SelectRow(const QJsonObject& AResource, bool ASelected)
{
    QJsonObject row{{QStringLiteral("Id"), IdOf(AResource)},
                    {QStringLiteral("Name"), AResource.value(QStringLiteral("Name"))},
                    {QStringLiteral("Inactive"), AResource.value(QStringLiteral("Inactive")).toBool()},
                    {QStringLiteral("Picture"), AResource.value(QStringLiteral("Picture")).toString()},
                    {QStringLiteral("MainJobTypeId"), 0},
                    {QStringLiteral("MainJobTypeName"), QString()},
                    {QStringLiteral("Selected"), ASelected}};
    // The loop does not stop at the first match: if two job types were flagged MainType, the later
    // one in the array would fill both members.
    for (const QJsonValue type : AResource.value(QStringLiteral("JobTypes")).toArray())
        if (type[QStringLiteral("MainType")].toBool()) {
            row.insert(QStringLiteral("MainJobTypeId"), type[QStringLiteral("JobTypeId")].toInteger());
            row.insert(QStringLiteral("MainJobTypeName"), type[QStringLiteral("JobTypeName")].toString());
        }
    return row;
}
} // namespace

bool TTestServerEmployees::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    const QStringList& segments = ARequest.Segments;
    // Returning false here hands the request on to the next route module; after this test the
    // module owns the path and reports problems by throwing.
    if (segments.size() != 3 || segments.at(0) != QLatin1String("employees")
        || segments.at(1) != QLatin1String("jobresources"))
        return false;
    TTestServerStore& store = ARequest.Store;
    const QString& tenant = ARequest.Tenant;
    const QString& slug = segments.at(2);
    if (ARequest.Method != QLatin1String("GET") && ARequest.Method != QLatin1String("PUT"))
        ThrowStatus(405,
                    QStringLiteral("Method %1 is not allowed on %2").arg(ARequest.Method, ARequest.Path.left(200)));
    const std::optional<QJsonObject> employee = store.RecordBySlug(tenant, Employees, slug);
    if (!employee)
        ThrowStatus(404, QStringLiteral("Employee not found: \"%1\"").arg(slug.left(100)));
    const qint64 employeeId = IdOf(*employee);
    const QList<QJsonObject> resources = store.Records(tenant, JobResources);

    if (ARequest.Method == QLatin1String("GET")) {
        // Gathering the linked Ids once in a set spares a search through all links for each
        // resource.
        QSet<qint64> linked;
        for (const QJsonObject& link : store.Records(tenant, EmployeeLinks))
            if (link.value(QStringLiteral("EmployeeId")).toInteger() == employeeId)
                linked.insert(link.value(QStringLiteral("JobResourceId")).toInteger());
        QJsonArray answer;
        for (const QJsonObject& resource : resources)
            answer.append(SelectRow(resource, linked.contains(IdOf(resource))));
        AAnswer.Body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        return true;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ARequest.Body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(QStringLiteral("JobResourceIds")).isArray())
        ThrowBadRequest(QStringLiteral("The body must be an object with the array JobResourceIds"));
    // Filled completely before any deletion, so an unknown Id or a non-number is refused while the
    // old links still stand.
    QList<QJsonObject> chosen;
    for (const QJsonValue value : document.object().value(QStringLiteral("JobResourceIds")).toArray()) {
        if (!value.isDouble())
            ThrowBadRequest(QStringLiteral("JobResourceIds holds a value that is not a number"));
        const qint64 id = value.toInteger();
        const auto resource = std::find_if(resources.begin(), resources.end(),
                                           [id](const QJsonObject& AItem) { return IdOf(AItem) == id; });
        if (resource == resources.end())
            ThrowBadRequest(QStringLiteral("Job resource not found: %1").arg(id));
        // A repeated Id counts once: [3, 5, 3] gives links to 3 and 5, in that order.
        if (std::none_of(chosen.begin(), chosen.end(), [id](const QJsonObject& AItem) { return IdOf(AItem) == id; }))
            chosen.append(*resource);
    }
    // The old links go first, including those to resources that are chosen again; these come back
    // below as new records with a new Id and slug.
    for (const QJsonObject& link : store.Records(tenant, EmployeeLinks))
        if (link.value(QStringLiteral("EmployeeId")).toInteger() == employeeId)
            store.DeleteRecord(tenant, EmployeeLinks, link.value(QStringLiteral("Slug")).toString());
    for (const QJsonObject& resource : chosen) {
        // The link carries its own copy of the resource's name, inactive flag and picture as they
        // are at this moment.
        QJsonObject link{{QStringLiteral("Id"), store.NextId(tenant, EmployeeLinks)},
                         {QStringLiteral("Slug"), TTestServerWire::NewSlug()},
                         {QStringLiteral("Version"), 1},
                         {QStringLiteral("Inactive"), false},
                         {QStringLiteral("EmployeeId"), employeeId},
                         {QStringLiteral("JobResourceId"), IdOf(resource)},
                         {QStringLiteral("JobResourceName"), resource.value(QStringLiteral("Name"))},
                         {QStringLiteral("JobResourceInactive"), resource.value(QStringLiteral("Inactive")).toBool()},
                         {QStringLiteral("JobResourcePicture"), resource.value(QStringLiteral("Picture")).toString()}};
        store.PutRecord(tenant, EmployeeLinks, link);
    }
    AAnswer.Status = 204;
    return true;
}

/*
 * Answers the job-resource summary: it claims one path, checks the method and the query, then
 * flattens the stored job resources, each with its main job type, into one JSON array.
 */
#include "TestServer.JobResources.h"

#include "TestServer.Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace TTestCollections;

namespace {

QJsonObject Summary(const QJsonObject& AResource)
{
    QJsonObject summary{
        {QStringLiteral("Id"), AResource.value(QStringLiteral("Id"))},
        {QStringLiteral("Slug"), AResource.value(QStringLiteral("Slug"))},
        {QStringLiteral("Version"), AResource.value(QStringLiteral("Version"))},
        {QStringLiteral("Inactive"), AResource.value(QStringLiteral("Inactive")).toBool()},
        {QStringLiteral("Name"), AResource.value(QStringLiteral("Name")).toString()},
        {QStringLiteral("Picture"), AResource.value(QStringLiteral("Picture")).toString()},
        {QStringLiteral("MainJobTypeId"), 0},
        {QStringLiteral("MainJobTypeName"), QString()},
    };
    // The first link marked MainType wins and the search stops there; without one, the 0 and empty
    // name set above stay.
    for (const QJsonValue link : AResource.value(QStringLiteral("JobTypes")).toArray())
        if (link.toObject().value(QStringLiteral("MainType")).toBool()) {
            summary.insert(QStringLiteral("MainJobTypeId"), link.toObject().value(QStringLiteral("JobTypeId")));
            summary.insert(QStringLiteral("MainJobTypeName"), link.toObject().value(QStringLiteral("JobTypeName")));
            break;
        }
    return summary;
}
} // namespace

bool TTestServerJobResources::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    // Tested before the method: false leaves the path to the other route modules, so a POST to a
    // foreign path is not answered 405 here.
    if (ARequest.Segments != QStringList{QStringLiteral("jobresources"), QStringLiteral("summary")})
        return false;
    if (ARequest.Method != QLatin1String("GET"))
        ThrowStatus(405, QStringLiteral("Method %1 is not allowed on %2").arg(ARequest.Method, ARequest.Path));
    QByteArray inactive;
    bool given = false;
    // A repeated parameter counts with its last value, since later ones overwrite it.
    for (const auto& [name, value] : ARequest.Query)
        if (name == "Inactive") {
            inactive = value;
            given = true;
        }
    // Names and values are compared with case, so "true" is refused like a missing parameter.
    if (!given || (inactive != "True" && inactive != "False"))
        ThrowBadRequest(QStringLiteral("The parameter \"Inactive\" must be \"True\" or \"False\""));
    const bool withInactive = inactive == "True";
    QJsonArray answer;
    // A record without the member Inactive reads as false here, so it is listed for both values.
    for (const QJsonObject& resource : ARequest.Store.Records(ARequest.Tenant, JobResources))
        if (withInactive || !resource.value(QStringLiteral("Inactive")).toBool())
            answer.append(Summary(resource));
    AAnswer.Body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return true;
}

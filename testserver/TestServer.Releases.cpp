/*
 * Answers the release list by handing out the stored setting's bytes as they are, with no parsing
 * on the way.
 */
#include "TestServer.Releases.h"

#include "TestServer.Wire.h"

bool TTestServerReleases::Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer)
{
    if (ARequest.Segments != QStringList{QStringLiteral("releases")})
        return false;
    if (ARequest.Method != QLatin1String("GET"))
        throw ETestServerError(405, QStringLiteral("EMethodNotAllowedException"),
                               QStringLiteral("Method %1 is not allowed on /releases").arg(ARequest.Method));
    AAnswer.Body = ARequest.Store.Setting(SettingKey());
    // An unset and an empty setting look alike here.
    if (AAnswer.Body.isEmpty())
        AAnswer.Body = "[]";
    return true;
}

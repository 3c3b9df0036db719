#pragma once

#include "TestServer.Routes.h"

// The release notes of the server: GET /releases answers the release list set by SetReleases (or the
// seed's "Releases"), a JSON array of {Version, Date "YYYY-MM-DD", Items:[{Id, Description}]}, in the
// order given; "[]" when none was set. Any other method answers 405.
class TTestServerReleases
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
    // The store setting that holds the list.
    static QString SettingKey() { return QStringLiteral("releases"); }
};

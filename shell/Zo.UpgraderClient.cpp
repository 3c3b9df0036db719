/*
 * Wraps a whole check in one static call for callers that keep no client object.
 */
#include "Zo.UpgraderClient.h"

void TUpgraderClient::Execute(const QString& AAppName, const QString& AAppVersion, bool& AUpgraded,
                              TUpgraderClientSettings ASettings)
{
    AUpgraded = false;
    TUpgraderClientFactory::New(AAppName, AAppVersion, std::move(ASettings))->Execute(AUpgraded);
}

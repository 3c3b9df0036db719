/*
 * Builds the client in shared ownership and returns it through its interface, moving the settings
 * along.
 */
#include "Zo.UpgraderClient.Factory.h"

std::shared_ptr<IUpgraderClient> TUpgraderClientFactory::New(const QString& AAppName, const QString& AAppVersion,
                                                             TUpgraderClientSettings ASettings)
{
    return std::make_shared<TUpgraderClient>(AAppName, AAppVersion, std::move(ASettings));
}

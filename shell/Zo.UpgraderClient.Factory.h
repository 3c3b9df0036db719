/*
 * Gives callers an upgrade client by its interface; settings left out start empty and the client
 * fills them.
 */
#pragma once

#include "Zo.UpgraderClient.Impl.h"

#include <memory>

class TUpgraderClientFactory
{
public:
    TUpgraderClientFactory() = delete;

    static std::shared_ptr<IUpgraderClient> New(const QString& AAppName, const QString& AAppVersion,
                                                TUpgraderClientSettings ASettings = {});
};

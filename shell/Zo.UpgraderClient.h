#pragma once

// The upgrade check of start-up: TUpgraderClient::Execute(name, version, flag) asks the server for a newer
// version and hands over to its installer.
#include "Zo.UpgraderClient.Consts.h"
#include "Zo.UpgraderClient.Factory.h"
#include "Zo.UpgraderClient.Impl.h"

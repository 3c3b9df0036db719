#pragma once

#include "Zo.RestClient.Config.Intf.h"

class TRestClientConfigFactory
{
public:
    // Http, no server, no tenant, port 0.
    static std::shared_ptr<IRestClientConfig> New();
};

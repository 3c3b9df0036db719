#pragma once

#include "Business.MachineLoad.Dto.h"

#include <memory>

class TMachineLoadController
{
public:
    // GET "/machineload" with "period" set to the period's name; the load with its items.
    static std::unique_ptr<TMachineLoadDto> SelectMachineLoad(TMachineLoadPeriodEnum APeriod);
};

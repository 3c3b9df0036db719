#pragma once

#include "Business.JobResource.Summary.Dto.h"
#include "Zo.ObjectList.h"

#include <memory>

// The calls of the job resources beside the generic record routes. Worker thread; keeps no state.
class TJobResourceController
{
public:
    TJobResourceController() = delete;

    // GET "/jobresources/summary" with the parameter "Inactive" set to "True" or "False": the resources
    // with their picture and main job type (inactive ones only when asked), as a new list the caller owns.
    static std::unique_ptr<TObjectList<TJobResourceSummaryDto>> SelectAllSummary(bool ASelectInactive);
};

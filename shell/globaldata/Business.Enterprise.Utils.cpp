/*
 * Fetches the first enterprise record on a worker and places it in the global-data cache.
 */
#include "Business.Enterprise.Utils.h"

#include "Business.GlobalData.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"

void TEnterpriseUtils::UpdateGlobalData(const TAsyncProc& AOnTerminate)
{
    // Shared by the three steps; if the fetch leaves it null, SetData clears the cached record.
    auto fetched = std::make_shared<std::unique_ptr<TEnterpriseDto>>();
    TAsync::New()
        ->SetOnExecute([fetched] { *fetched = TMainDtoController::SelectFirst<TEnterpriseDto>(); })
        ->SetOnSuccess([fetched] { EnterpriseGlobalData().SetData(fetched->get()); })
        ->SetOnTerminate([fetched, AOnTerminate](bool) {
            fetched->reset();
            if (AOnTerminate)
                AOnTerminate();
        })
        ->Execute();
}

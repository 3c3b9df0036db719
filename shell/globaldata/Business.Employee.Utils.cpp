/*
 * Loads the user's employee record in the background and stores it in the global-data cache.
 */
#include "Business.Employee.Utils.h"

#include "Business.GlobalData.h"
#include "Controller.Employee.h"
#include "Zo.Async.h"

void TEmployeeUtils::UpdateGlobalData(const TAsyncProc& AOnTerminate)
{
    auto fetched = std::make_shared<std::unique_ptr<TEmployeeDto>>();
    TAsync::New()
        ->SetOnExecute([fetched] { *fetched = TEmployeeController::GetUserEmployee(); })
        ->SetOnSuccess([fetched] { EmployeeGlobalData().SetData(fetched->get()); })
        ->SetOnTerminate([fetched, AOnTerminate](bool) {
            // SetData made its own deep copy, so the fetched record can go before the callback
            // runs.
            fetched->reset();
            if (AOnTerminate)
                AOnTerminate();
        })
        ->Execute();
}

/*
 * Brings the user's profile into the global-data cache from a background task.
 */
#include "Business.UserProfile.Utils.h"

#include "Business.GlobalData.h"
#include "Controller.UserProfile.h"
#include "Zo.Async.h"

void TUserProfileUtils::UpdateGlobalData(const TAsyncProc& AOnTerminate)
{
    // Carries the record from the worker to SetData, which copies it; the termination step then
    // frees it.
    auto fetched = std::make_shared<std::unique_ptr<TUserProfileDto>>();
    TAsync::New()
        ->SetOnExecute([fetched] { *fetched = TUserProfileController::GetUserProfile(); })
        ->SetOnSuccess([fetched] { UserProfileGlobalData().SetData(fetched->get()); })
        ->SetOnTerminate([fetched, AOnTerminate](bool) {
            fetched->reset();
            if (AOnTerminate)
                AOnTerminate();
        })
        ->Execute();
}

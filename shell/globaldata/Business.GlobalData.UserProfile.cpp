/*
 * Applies what a new profile brings with it, the skin and a substitute picture.
 */
#include "Business.GlobalData.UserProfile.h"

#include "Business.User.Consts.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.h"

void TUserProfileGlobalDataObserver::DoSetData(TUserProfileDto* AData)
{
    TGlobalDataObserver::DoSetData(AData);
    // Without a profile the current skin stays.
    if (!AData)
        return;
    TSkin::SetCurrentSkin(AData->FSkinName);
    if (AData->FAvatar.isEmpty())
        AData->FAvatar = TResourceUtils::ReadResource(TUserConsts::EmptyUserImageResourceName());
}

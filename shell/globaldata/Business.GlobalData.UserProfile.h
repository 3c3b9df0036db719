#pragma once

#include "Business.UserProfile.Dto.h"
#include "Zo.GlobalData.h"

using IUserProfileGlobalDataListener = IGlobalDataListener<TUserProfileDto>;

// The logged-in user's profile. A new copy switches the skin to the profile's ("Dark", compared without
// case and surrounding blanks, else White) and gets the empty-user picture when it has no avatar, before
// any listener sees it.
class TUserProfileGlobalDataObserver
    : public ZoGlobalData::TGlobalDataObserver<TUserProfileDto, IUserProfileGlobalDataListener>
{
protected:
    void DoSetData(TUserProfileDto* AData) override;
};

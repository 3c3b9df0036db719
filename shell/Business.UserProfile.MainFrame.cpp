/*
 * Feeds the panel from the cached profile by listening to the cache between construction and
 * destruction.
 */
#include "Business.UserProfile.MainFrame.h"

#include "Business.GlobalData.h"

TUserProfileMainFrame::TUserProfileMainFrame(QWidget* AOwner, TCallback AOnViewUserInfo, TCallback AOnLogout)
    : TBaseProfileFrame(AOwner, std::move(AOnViewUserInfo), std::move(AOnLogout))
{
    setObjectName(QStringLiteral("UserProfileMainFrame"));
    UserProfileGlobalData().AddListener(this);
}

// Pairs with AddListener in the constructor; without it the cache would keep a pointer to a
// destroyed panel.
TUserProfileMainFrame::~TUserProfileMainFrame() { UserProfileGlobalData().RemoveListener(this); }

void TUserProfileMainFrame::DataChanged(const TUserProfileDto* AData)
{
    if (!AData) {
        ClearProfile();
        return;
    }
    SetProfile(AData->FullName(), AData->FEmail, AData->FUsername, AData->FAvatar);
}

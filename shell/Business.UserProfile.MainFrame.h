#pragma once

#include "Base.ProfileFrame.h"
#include "Business.GlobalData.UserProfile.h"

// The current-user panel over the profile of the global-data cache: it shows the cached profile at
// once and follows every change; a cleared cache (logout) empties it.
class TUserProfileMainFrame : public TBaseProfileFrame, public IUserProfileGlobalDataListener
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TUserProfileMainFrame")

    TUserProfileMainFrame(QWidget* AOwner, TCallback AOnViewUserInfo, TCallback AOnLogout);
    ~TUserProfileMainFrame() override;

    void DataChanged(const TUserProfileDto* AData) override;
};

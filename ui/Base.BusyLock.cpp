#include "Base.BusyLock.h"

#include "Zo.Dialogs.h"
#include "Zo.Widgets.ActionList.h"

void TBusyLock::Attach(QWidget* AOwner, TActionList* AActions)
{
    FOwner = AOwner;
    FActions = AActions;
}

void TBusyLock::Lock()
{
    FActions->SetSuspended(true);
    FLocked = true;
}

void TBusyLock::ShowWait(const QString& ATitle, const QString& AContent)
{
    if (FWaitDialog)
        return;
    std::shared_ptr<IDialogsWait> wait = TDialogs::NewWait(FOwner);
    wait->SetTitle(ATitle).SetContent(AContent).Show();
    FWaitDialog = std::move(wait);
}

void TBusyLock::Unlock()
{
    FActions->SetSuspended(false);
    FLocked = false;
}

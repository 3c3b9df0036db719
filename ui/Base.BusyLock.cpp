#include "Base.BusyLock.h"

#include "Base.Frame.h"
#include "Zo.Dialogs.h"
#include "Zo.Widgets.ActionList.h"

void TBusyLock::Attach(QWidget* AOwner, TActionList* AActions)
{
    FOwner = AOwner;
    FActions = AActions;
}

void TBusyLock::Lock()
{
    SuspendActions(true);
    FLocked = true;
}

// The window's actions and those of its frames (a frame keeps a list of its own); a window of its own
// inside the owner (a dialog it opened) keeps its actions.
void TBusyLock::SuspendActions(bool ASuspended)
{
    FActions->SetSuspended(ASuspended);
    if (!FOwner)
        return;
    for (TBaseFrame* frame : FOwner->findChildren<TBaseFrame*>())
        if (frame->window() == FOwner->window())
            frame->ActionList()->SetSuspended(ASuspended);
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
    SuspendActions(false);
    FLocked = false;
}

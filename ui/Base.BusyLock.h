#pragma once

#include "Zo.Dialogs.Intf.h"

#include <QString>

#include <memory>

class QWidget;
class TActionList;

// The busy lock of a window or frame: while locked its actions run nothing, and a wait overlay may cover
// it. Locks are not counted: one unlock ends every earlier lock.
class TBusyLock
{
public:
    void Attach(QWidget* AOwner, TActionList* AActions);

    void Lock();
    void Unlock();
    // Shows the wait overlay over the owner (once; a second call keeps the first overlay).
    void ShowWait(const QString& ATitle, const QString& AContent);
    void ReleaseWait() { FWaitDialog.reset(); }

    bool IsLocked() const { return FLocked; }
    bool IsWaitShown() const { return static_cast<bool>(FWaitDialog); }
    IDialogsWait* WaitDialog() const { return FWaitDialog.get(); }

private:
    void SuspendActions(bool ASuspended);

    QWidget* FOwner = nullptr;
    TActionList* FActions = nullptr;
    std::shared_ptr<IDialogsWait> FWaitDialog;
    bool FLocked = false;
};

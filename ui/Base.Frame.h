#pragma once

#include "Base.BusyLock.h"
#include "Base.ClassName.h"
#include "Zo.Dialogs.Intf.h"
#include "Zo.Skin.Listener.Intf.h"
#include "Zo.Widgets.ActionList.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

// The base of every frame. A frame made with an owner becomes its child and fills it. Construction is
// two-phase like the windows' (TBaseFrame::Create<T>()): SkinChanged with the current skin (frames paint
// their skin-dependent parts once, at creation), the bases' ConstructSteps, the grid defaults, then
// AfterConstruction. Locks work as the windows' (not counted), on the frame's action list and with the
// overlay over the frame.
class TBaseFrame : public QWidget, public ISkinListener
{
    Q_OBJECT

public:
    explicit TBaseFrame(QWidget* AOwner = nullptr);
    ~TBaseFrame() override;

    template <typename T, typename... TArgs>
    static T* Create(TArgs&&... AArgs)
    {
        T* frame = new T(std::forward<TArgs>(AArgs)...);
        frame->Construct();
        return frame;
    }
    void Construct();
    bool IsConstructed() const { return FConstructed; }

    virtual QString ClassName() const { return QStringLiteral("TBaseFrame"); }

    void SkinChanged(TSkinNameEnum ASkin) override;
    void PaletteChanged(TSkinPaletteEnum APalette) override;

    // Loads the frame's lookup lists, then those of the frames it holds.
    void LoadLookupRecords();
    // DoBeforeShowFrame, DoShowFrame, visible, DoAfterShowFrame.
    void Show();
    // DoBeforeHideFrame, invisible, DoHideFrame, DoAfterHideFrame.
    void Hide();

    virtual void LockFrame();
    virtual void LockWaitFrame(const QString& ATitle = {}, const QString& AMessage = {});
    virtual void UnlockFrame();
    virtual void UnlockWaitFrame();
    bool IsLocked() const { return FBusyLock.IsLocked(); }
    bool IsWaitShown() const { return FBusyLock.IsWaitShown(); }

    TActionList* ActionList() const { return FActionList; }
    QVBoxLayout* RootLayout() const { return FRootLayout; }

protected:
    // The base loads the lookup lists of the frames this frame holds; an override loads its own lists
    // and calls the inherited one.
    virtual void DoLoadLookupRecords();
    virtual void DoBeforeShowFrame() {}
    virtual void DoShowFrame() {}
    virtual void DoAfterShowFrame() {}
    virtual void DoBeforeHideFrame() {}
    virtual void DoHideFrame() {}
    virtual void DoAfterHideFrame() {}
    virtual void ConstructSteps() {}
    virtual void AfterConstruction() {}

private:
    TActionList* FActionList = nullptr;
    QVBoxLayout* FRootLayout = nullptr;
    TBusyLock FBusyLock;
    bool FConstructed = false;
};

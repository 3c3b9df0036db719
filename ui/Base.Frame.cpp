/*
 * Gives a frame its layout, action list, busy lock and skin registration in the constructor, then
 * finishes it in Construct, once the derived object exists and virtual calls reach its overrides.
 * Showing, hiding and lookup loading are fixed sequences around hooks that descendants override.
 */
#include "Base.Frame.h"

#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.h"
#include "Zo.Skin.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QVBoxLayout>

TBaseFrame::TBaseFrame(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("BaseFrame"));
    FRootLayout = new QVBoxLayout(this);
    FRootLayout->setContentsMargins(0, 0, 0, 0);
    FRootLayout->setSpacing(0);
    FActionList = new TActionList(this);
    FActionList->SetExceptionHandler(
        [](const std::exception_ptr& AException) { TDialogs::HandleException(AException); });
    // The lock works on the action list, so the list has to be created first.
    FBusyLock.Attach(this, FActionList);
    TSkin::AddListener(this);
    if (AOwner) {
        QLayout* layout = AOwner->layout();
        if (!layout) {
            layout = new QVBoxLayout(AOwner);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(this);
    }
}

TBaseFrame::~TBaseFrame()
{
    // Ends the registration made in the constructor, so the skin code keeps no pointer to a
    // destroyed frame.
    TSkin::RemoveListener(this);
    FBusyLock.ReleaseWait();
}

void TBaseFrame::Construct()
{
    if (FConstructed)
        return;
    // Set before the steps run, so a nested call to Construct returns at once.
    FConstructed = true;
    // A frame placed in an owner shows with it (its own widgets exist by now).
    if (parentWidget())
        show();
    // Runs before ConstructSteps, so an override cannot count on widgets that those steps create.
    if (TSkinContainerSingleton::Instantiated())
        SkinChanged(TSkin::GetCurrentSkin());
    ConstructSteps();
    // The search is recursive and follows ConstructSteps: views made there or inside nested frames
    // are covered, those added in AfterConstruction are not.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        TComponentFunctions::SetGridTableViewDefaultProps(view);
    AfterConstruction();
}

void TBaseFrame::SkinChanged(TSkinNameEnum) {}

void TBaseFrame::PaletteChanged(TSkinPaletteEnum) {}

void TBaseFrame::LoadLookupRecords() { DoLoadLookupRecords(); }

void TBaseFrame::DoLoadLookupRecords()
{
    // The frames this frame holds directly (not those of a nested frame, which load their own).
    for (TBaseFrame* frame : findChildren<TBaseFrame*>()) {
        QWidget* parent = frame->parentWidget();
        // Climbs past plain widgets to the nearest enclosing frame. If A holds B and B holds C,
        // the climb from C stops at B, so A skips C and B loads it.
        while (parent && parent != this && !qobject_cast<TBaseFrame*>(parent))
            parent = parent->parentWidget();
        if (parent == this)
            frame->LoadLookupRecords();
    }
}

void TBaseFrame::Show()
{
    DoBeforeShowFrame();
    DoShowFrame();
    setVisible(true);
    DoAfterShowFrame();
}

void TBaseFrame::Hide()
{
    DoBeforeHideFrame();
    setVisible(false);
    DoHideFrame();
    DoAfterHideFrame();
}

void TBaseFrame::LockFrame() { FBusyLock.Lock(); }

void TBaseFrame::LockWaitFrame(const QString& ATitle, const QString& AMessage)
{
    LockFrame();
    FBusyLock.ShowWait(ATitle, AMessage);
}

void TBaseFrame::UnlockFrame() { FBusyLock.Unlock(); }

void TBaseFrame::UnlockWaitFrame()
{
    // Undoes LockWaitFrame in reverse: the overlay goes first, then the lock.
    FBusyLock.ReleaseWait();
    UnlockFrame();
}

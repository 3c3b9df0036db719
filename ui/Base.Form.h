#pragma once

#include "Base.BusyLock.h"
#include "Base.ClassName.h"
#include "Zo.Dialogs.Intf.h"
#include "Zo.Skin.Listener.Intf.h"
#include "Zo.Widgets.ActionList.h"
#include "Zo.Widgets.Types.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QEventLoop;
class TFieldLink;
class QVBoxLayout;

// Validates one editor's value without raising: the error text, empty when the value is valid.
using TEditValidator = std::function<QString()>;

// The base of every window. Construction is two-phase: the C++ constructors build the window (the
// descendant's constructor lays out its own widgets), then Create<T>() runs, once and in this order:
//   1. Initialize();
//   2. ConstructSteps(): the bases' own steps from base to derived (layout and first tabs, MDI child,
//      toolbar, then the data-form steps), each override calling the inherited one first;
//   3. FormCreate(): the window's create event (what it sets there survives the bases' steps);
//   4. the grid defaults on every item view of the window;
//   5. AfterConstruction(): what descendant bases add after construction (each calls the inherited one
//      first).
// Every show (not a restore from minimised) then calls SkinChanged with the current skin, and a window
// is kept inside the available area of its screen.
//
// A form is a window of its own: an owner is its parent for lifetime (the owner frees it) and centring,
// never a container that paints it (MDI children are placed in the MDI area by their base).
//
// Busy lock: LockForm suspends the action list (no action runs); LockWaitForm also covers the window with
// a wait overlay. Locks are not counted: one UnlockForm or UnlockWaitForm ends every earlier lock. A
// locked window refuses to close.
class TBaseForm : public QWidget, public ISkinListener
{
    Q_OBJECT

public:
    explicit TBaseForm(QWidget* AOwner = nullptr);
    ~TBaseForm() override;

    // Builds a window of class T and runs its construction sequence.
    template <typename T, typename... TArgs>
    static T* Create(TArgs&&... AArgs)
    {
        T* form = new T(std::forward<TArgs>(AArgs)...);
        form->Construct();
        return form;
    }
    // The construction sequence (once; a second call does nothing).
    void Construct();
    bool IsConstructed() const { return FConstructed; }
    // Closed for good (a window that goes when it is closed): it starts nothing more.
    bool IsClosed() const { return FClosed; }

    virtual QString ClassName() const { return QStringLiteral("TBaseForm"); }

    // ISkinListener: empty in the base.
    void SkinChanged(TSkinNameEnum ASkin) override;
    void PaletteChanged(TSkinPaletteEnum APalette) override;

    virtual void LockForm();
    virtual void LockWaitForm(const QString& ATitle = {}, const QString& AContent = {});
    virtual void UnlockForm();
    virtual void UnlockWaitForm();
    bool IsLocked() const { return FBusyLock.IsLocked(); }
    bool IsWaitShown() const { return FBusyLock.IsWaitShown(); }
    IDialogsWait* LockWaitDialog() const { return FBusyLock.WaitDialog(); }

    // Editors that ValidateEdits visits, in the order registered.
    void RegisterEdit(QWidget* AEdit, TEditValidator AValidator);
    // A data-aware editor: its link's validator decides (TFieldLink::SetValidator).
    void RegisterEdit(TFieldLink* ALink);
    // Validates every registered editor that is not read-only (and that CanValidateEdit lets through),
    // even after a failure; false when any is invalid.
    virtual bool ValidateEdits();
    // The error of an editor after the last validation (empty when valid or not validated).
    QString EditError(const QWidget* AEdit) const;
    // Marks an editor with AError whatever its state, read-only included (a stored value that it shows but
    // does not take): the mark stays until a validation finds the editor valid. An empty AError unmarks it.
    void MarkEdit(QWidget* AEdit, const QString& AError);

    void AddScreenTipLink(QWidget* AControl, const QString& AScreenTip);
    void ClearScreenTipLinks();
    // Editors with an error show an error icon and their error as a tip (10 seconds); idempotent.
    void ShowValidationErrors();
    void HideValidationErrors();
    bool ValidationErrorsShown() const { return FShowValidationErrors; }

    TActionList* ActionList() const { return FActionList; }

    // The program's main window, which start-up names (tool windows take its size); none before it.
    static QWidget* ApplicationMainWindow();
    static void SetApplicationMainWindow(QWidget* AWindow);
    // Moves a window so that its frame lies inside its screen's available area (its top left corner, when
    // it is larger than the area).
    static void KeepOnScreen(QWidget* AWindow);

    // Runs the window modally until SetModalResult or a close; the modal result (a close gives Cancel).
    int ShowModal();
    void SetModalResult(int AModalResult);
    int ModalResult() const { return FModalResult; }
    bool IsModalRunning() const { return FModalLoop != nullptr; }

protected:
    virtual void Initialize() {}
    virtual void ConstructSteps();
    virtual void FormCreate() {}
    virtual void AfterConstruction() {}
    virtual void CanValidateEdit(QWidget* AEdit, bool& AValidate);
    // Whether the window may close now; the base refuses while locked.
    virtual bool CanCloseForm();

    QVBoxLayout* RootLayout() const { return FRootLayout; }

    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    // Esc closes a window shown modally (its close counts as Cancel); other windows pass it on.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    struct TEditEntry
    {
        QPointer<QWidget> Edit;
        TEditValidator Validator;
        QString Error;
        QPointer<QAction> ErrorAction;
        QString SavedToolTip;
        bool Displayed = false;
        bool Marked = false; // shown while the other errors are not (MarkEdit)
    };
    struct TScreenTipLink
    {
        QPointer<QWidget> Control;
        QString SavedToolTip;
    };

    void ApplyErrorDisplay(TEditEntry& AEntry, bool AShow);
    static void RunValidator(TEditEntry& AEntry);
    // Validates a marked editor again (an editor without an error is left for the next validation).
    void RevalidateMarkedEdit(QWidget* AEdit);

    TActionList* FActionList = nullptr;
    QVBoxLayout* FRootLayout = nullptr;
    TBusyLock FBusyLock;
    QList<TEditEntry> FEdits;
    QList<TScreenTipLink> FScreenTipLinks;
    QEventLoop* FModalLoop = nullptr;
    int FModalResult = mrNone;
    bool FConstructed = false;
    bool FClosed = false;
    bool FShowValidationErrors = false;
};

// True when the widget says it is read-only (its "readOnly" property).
bool IsReadOnlyEdit(const QWidget* AEdit);

#pragma once

#include "Base.DataForm.Services.h"
#include "Base.ToolbarMdiChildForm.h"
#include "Zo.Components.ObjectDataSet.h"

#include <QMetaObject>
#include <QVariantList>

class QMenu;
class QToolButton;

// The tabbed child window over one master object dataset (odsMaster) with the record toolbar: the record
// actions and their shortcuts, twelve permission flags, the rule that enables and shows each action from
// the dataset's state and the flags, the lock around background operations and the attachments action.
//
// Rules that are easy to miss:
// - The flags are set in the data-form construction step, after Initialize(): a descendant sets its flags
//   in FormCreate() or later.
// - While the window is locked the toolbar does not follow the dataset's state (the state link is
//   detached); unlocking re-attaches it and brings the toolbar up to date once.
// - The print and import buttons show only when their flag is set and a service is installed
//   (TDataFormServices); the attachments action needs the attachments window service.
// - The window cannot close while locked; with unsaved edits it asks before discarding them.
// - Esc that no editor takes does what Cancelar does while editing, asking first when there are changes.
// - While a record with long nested lists loads, the wait overlay is repainted at every 50th row of each
//   list directly under the master; no other event is processed there.
class TBaseDataForm : public TBaseToolbarMdiChildForm
{
    Q_OBJECT

public:
    explicit TBaseDataForm(QWidget* AOwner = nullptr);
    ~TBaseDataForm() override;
    QString ClassName() const override { return QStringLiteral("TBaseDataForm"); }

    TObjectDataSet* odsMaster() const { return FMaster; }

    QAction* acNew() const { return FNew; }
    QAction* acEdit() const { return FEdit; }
    QAction* acDelete() const { return FDelete; }
    QAction* acClone() const { return FClone; }
    QAction* acAttachment() const { return FAttachment; }
    QAction* acSearch() const { return FSearch; }
    QAction* acRefresh() const { return FRefresh; }
    QAction* acLast() const { return FLast; }
    QAction* acSave() const { return FSave; }
    QAction* acCancel() const { return FCancel; }
    QAction* acExecuteImport() const { return FExecuteImport; }
    QAction* acDesignImport() const { return FDesignImport; }
    QToolButton* btPrint() const { return FPrintButton; }
    QToolButton* btImport() const { return FImportButton; }
    // The toolbar entries of the print and import buttons (show and hide them through these).
    QAction* btPrintAction() const { return FPrintAction; }
    QAction* btImportAction() const { return FImportAction; }
    QMenu* popPrint() const { return FPopPrint; }
    QMenu* popImport() const { return FPopImport; }

    // Locks with the wait overlay when UseWaitDialog, else without; EndOperation ends every lock.
    void BeginOperation();
    void EndOperation();

    void LockForm() override;
    void UnlockForm() override;

    // Permission flags (True after construction except print and import).
    bool FCanDoNew = true;
    bool FCanDoEdit = true;
    bool FCanDoDelete = true;
    bool FCanDoClone = true;
    bool FCanDoAttachment = true;
    bool FCanDoRefresh = true;
    bool FCanDoLast = true;
    bool FCanDoSearch = true;
    bool FCanDoSave = true;
    bool FCanDoCancel = true;
    bool FCanDoPrint = false;
    bool FCanDoImport = false;

    // True when odsMaster is in edit or insert state.
    bool IsEditing() const;
    bool IsBrowsing() const;

protected:
    void ConstructSteps() override;
    void AfterConstruction() override;
    bool CanCloseForm() override;

    // Where an edit starts (Novo, Editar, a window that opens editing): the focus in the first editor of the
    // window's content that Tab reaches and that takes text.
    void FocusFirstEditor();
    // A record window unlocked with no control of it focused (one that loaded its record, one whose focused
    // control is hidden) takes the keys in its first control, so that its record keys (F3) reach it: the
    // first editor while it edits.
    QWidget* FocusAfterUnlock() const override;

    // Disconnects the window's datasets from it and clears their handlers and their fields' (done when the
    // window is destroyed; a descendant whose own destructor lets widgets feed them calls it first).
    void ReleaseDataSets();

    // Enables and shows each action from the state and the flags; descendants add their own actions after
    // calling the inherited one.
    virtual void UpdateActionsState(TDataSetState AState);
    virtual bool UseWaitDialog() { return false; }

    // The toolbar follows the dataset state (reflowed once).
    void DoOnStateChange();
    void DoOnSetObjectProgess(int ARecordCount, int ARecordPosition);
    // Lets the wait overlay repaint during a long load; processes no event.
    virtual void ProcessPendingMessages();

    // The action handlers; the base save and cancel commit the focused editor's pending value.
    virtual void acNewExecute() {}
    virtual void acEditExecute() {}
    virtual void acDeleteExecute() {}
    virtual void acCloneExecute() {}
    virtual void acSearchExecute() {}
    virtual void acRefreshExecute() {}
    virtual void acLastExecute() {}
    virtual void acSaveExecute();
    virtual void acCancelExecute();
    virtual void acAttachmentExecute();
    virtual void acExecuteImportExecute() {}
    virtual void acDesignImportExecute() {}
    // "Imprimir listagem" (acPrintList) in the print menu: the report dialog of a report module (by its class
    // name) with the function that lists what to print (run on the dialog's worker). It prints only while
    // the window may print (FCanDoPrint, which the window itself sets in its create event) and browses, and
    // only through an installed print service; adding it grants no right.
    QAction* AddPrintListAction(const QString& AReportModuleClassName, TReportDataFunc ALoadList);
    // Throws unsaved edits away when the user agreed to close the window (the record windows roll back).
    virtual void DiscardChanges();
    // Writes the pending value of the focused editor when it is one of this window's.
    void CommitFocusedEditor();
    // Whether the record holds typed values or logged changes not yet sent (nested rows included); what
    // the record held when MarkEditStart was called counts as unchanged.
    bool HasChanges() const;
    // Called once an edit has begun and its defaults are in (a new record's identification, the values a
    // window sets on Novo), so that Esc asks only about what the user changed since.
    void MarkEditStart();
    // Esc while editing: Cancelar, after a question when there are changes.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QAction* AddRecordAction(const QString& AText, const QString& AName, const QKeySequence& AShortcut,
                             void (TBaseDataForm::*AHandler)(), const QString& AButtonName, int AIcon);
    void AttachStateLink();
    void DetachStateLink();
    void CancelByEscape();
    QVariantList MasterValues() const;

    TObjectDataSet* FMaster = nullptr;
    QMetaObject::Connection FStateLink;
    QAction* FNew = nullptr;
    QAction* FEdit = nullptr;
    QAction* FDelete = nullptr;
    QAction* FClone = nullptr;
    QAction* FAttachment = nullptr;
    QAction* FSearch = nullptr;
    QAction* FRefresh = nullptr;
    QAction* FLast = nullptr;
    QAction* FSave = nullptr;
    QAction* FCancel = nullptr;
    QAction* FExecuteImport = nullptr;
    QAction* FDesignImport = nullptr;
    QToolButton* FPrintButton = nullptr;
    QToolButton* FImportButton = nullptr;
    QAction* FPrintAction = nullptr;
    QAction* FImportAction = nullptr;
    QMenu* FPopPrint = nullptr;
    QMenu* FPopImport = nullptr;
    QVariantList FEditStart; // the master's values when the edit began; empty: not known
    int FEditStartChanges = 0;
};

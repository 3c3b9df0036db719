/*
 * Builds a record window's actions around one master dataset and lets the dataset's state decide
 * which of them show. StateChanged leads through DoOnStateChange to UpdateActionsState, which
 * combines the state with the FCanDo flags and the installed services. Locking cuts that link;
 * unlocking restores it and catches up with one refresh. MarkEditStart notes the values an edit
 * starts from, and HasChanges compares against them before Esc or closing discards work. The
 * constructor creates the actions, ConstructSteps sets the flags and the link, and
 * AfterConstruction applies them for the first time.
 */
#include "Base.DataForm.h"

#include "Base.DataForm.Services.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.Wait.Impl.h"
#include "Zo.Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TBaseDataForm::TBaseDataForm(QWidget* AOwner) : TBaseToolbarMdiChildForm(AOwner)
{
    // As a child of the window the dataset is found by findChildren in ReleaseDataSets and is
    // deleted by QObject, after the destructor's body.
    FMaster = new TObjectDataSet(this);
    FMaster->setObjectName(QStringLiteral("odsMaster"));

    FNew = AddRecordAction(QStringLiteral("Novo"), QStringLiteral("acNew"), Qt::Key_F2, &TBaseDataForm::acNewExecute,
                           QStringLiteral("btNew"), QStyle::SP_FileIcon);
    FEdit = AddRecordAction(QStringLiteral("Editar"), QStringLiteral("acEdit"), Qt::Key_F3,
                            &TBaseDataForm::acEditExecute, QStringLiteral("btEdit"), QStyle::SP_FileDialogDetailedView);
    FDelete = AddRecordAction(QStringLiteral("Excluir"), QStringLiteral("acDelete"), Qt::Key_F4,
                              &TBaseDataForm::acDeleteExecute, QStringLiteral("btDelete"), QStyle::SP_TrashIcon);
    FClone = AddRecordAction(QStringLiteral("Clonar"), QStringLiteral("acClone"), Qt::Key_F6,
                             &TBaseDataForm::acCloneExecute, QStringLiteral("btClone"), QStyle::SP_FileDialogNewFolder);
    FAttachment =
        AddRecordAction(QStringLiteral("Anexos"), QStringLiteral("acAttachment"), QKeySequence(),
                        &TBaseDataForm::acAttachmentExecute, QStringLiteral("btAttachment"), QStyle::SP_DirOpenIcon);
    // The buttons keep their historical names: btRefresh carries the search and btPrior the refresh.
    FSearch = AddRecordAction(QStringLiteral("Buscar"), QStringLiteral("acSearch"), Qt::Key_F7,
                              &TBaseDataForm::acSearchExecute, QStringLiteral("btRefresh"),
                              QStyle::SP_FileDialogContentsView);
    FRefresh = AddRecordAction(QStringLiteral("Atualizar"), QStringLiteral("acRefresh"), Qt::Key_F5,
                               &TBaseDataForm::acRefreshExecute, QStringLiteral("btPrior"), QStyle::SP_BrowserReload);
    FLast = AddRecordAction(QString::fromUtf8("Último"), QStringLiteral("acLast"), Qt::Key_F8,
                            &TBaseDataForm::acLastExecute, QStringLiteral("btLast"), QStyle::SP_MediaSkipForward);

    FPopPrint = new QMenu(this);
    FPopPrint->setObjectName(QStringLiteral("popPrint"));
    FPrintAction = AddToolbarMenu(QStringLiteral("Imprimir"), style()->standardIcon(QStyle::SP_DialogSaveButton),
                                  FPopPrint, QStringLiteral("btPrint"));
    FPrintButton = qobject_cast<QToolButton*>(ToolbarPanel()->widgetForAction(FPrintAction));
    // Alt+P and Alt+I open the two menus from the keyboard (the buttons never take the focus): a toolbar
    // button takes its text from the action's icon text, which drops the "&" unless it is set itself.
    FPrintAction->setIconText(QStringLiteral("Im&primir"));

    FPopImport = new QMenu(this);
    FPopImport->setObjectName(QStringLiteral("popImport"));
    // The two import entries appear in the menu only, so they are made without AddRecordAction and
    // have no toolbar button or shortcut.
    FExecuteImport = ActionList()->AddAction(
        QString::fromUtf8("Executar importação"), [this] { acExecuteImportExecute(); },
        QStringLiteral("acExecuteImport"));
    FDesignImport = ActionList()->AddAction(
        QString::fromUtf8("Esquema de importação"), [this] { acDesignImportExecute(); },
        QStringLiteral("acDesignImport"));
    FPopImport->addAction(FExecuteImport);
    FPopImport->addAction(FDesignImport);
    FImportAction = AddToolbarMenu(QStringLiteral("Importar"), style()->standardIcon(QStyle::SP_ArrowDown), FPopImport,
                                   QStringLiteral("btImport"));
    FImportButton = qobject_cast<QToolButton*>(ToolbarPanel()->widgetForAction(FImportAction));
    FImportAction->setIconText(QStringLiteral("&Importar"));

    FSave = AddRecordAction(QStringLiteral("Gravar"), QStringLiteral("acSave"), Qt::Key_F10,
                            &TBaseDataForm::acSaveExecute, QStringLiteral("btSave"), QStyle::SP_DialogApplyButton);
    FCancel =
        AddRecordAction(QStringLiteral("Cancelar"), QStringLiteral("acCancel"), Qt::Key_F11,
                        &TBaseDataForm::acCancelExecute, QStringLiteral("btCancel"), QStyle::SP_DialogCancelButton);
}

TBaseDataForm::~TBaseDataForm()
{
    // The link goes first, so that no state change during the teardown updates actions of a window
    // that is half gone.
    DetachStateLink();
    ReleaseDataSets();
}

void TBaseDataForm::ReleaseDataSets()
{
    // The window's datasets outlive the window's own parts (its widgets go after them, and an editor still
    // open commits as it goes): neither their signals nor the handlers the window gave them reach it again.
    for (TDataSet* dataSet : findChildren<TDataSet*>()) {
        // This removes just the connections whose receiver is this window. Handlers stored in the
        // dataset as functions are not connections, which is why ClearHooks is needed as well.
        disconnect(dataSet, nullptr, this, nullptr);
        dataSet->ClearHooks();
    }
}

// Wires one toolbar action: list entry, shortcut, icon and button name. Calling through the member
// pointer still dispatches dynamically, so where a handler is virtual, a derived window's override
// runs.
QAction* TBaseDataForm::AddRecordAction(const QString& AText, const QString& AName, const QKeySequence& AShortcut,
                                        void (TBaseDataForm::*AHandler)(), const QString& AButtonName, int AIcon)
{
    QAction* action = ActionList()->AddAction(
        AText, [this, AHandler] { (this->*AHandler)(); }, AName);
    action->setShortcut(AShortcut);
    action->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon)));
    AddToolbarAction(action);
    // The toolbar has a widget for an action only once the action was added to it, so the button
    // can be named no earlier than here.
    if (QWidget* button = ToolbarPanel()->widgetForAction(action))
        button->setObjectName(AButtonName);
    return action;
}

QAction* TBaseDataForm::AddPrintListAction(const QString& AReportModuleClassName, TReportDataFunc ALoadList)
{
    // The entry is hidden with the print button, but a menu entry can still be triggered: the rights are
    // checked again when it runs.
    QAction* action = ActionList()->AddAction(
        QStringLiteral("Imprimir listagem"),
        [this, AReportModuleClassName, ALoadList] {
            // Looked up when the entry runs, not when it is created, so a service installed or
            // removed in between is respected. The local pointer keeps the service alive while its
            // modal dialog is open.
            const std::shared_ptr<IReportDialogService> service = TDataFormServices::ReportDialog();
            if (!service || !FCanDoPrint || !IsBrowsing())
                return;
            service->Show(AReportModuleClassName, ALoadList);
        },
        QStringLiteral("acPrintList"));
    FPopPrint->addAction(action);
    return action;
}

void TBaseDataForm::ConstructSteps()
{
    TBaseToolbarMdiChildForm::ConstructSteps();
    FMaster->OnSetObjectProgess = [this](int ARecordCount, int ARecordPosition) {
        DoOnSetObjectProgess(ARecordCount, ARecordPosition);
    };
    AttachStateLink();
    // Printing and importing start switched off and a window has to allow them; the other
    // operations start allowed. Changing a flag alters nothing on screen until UpdateActionsState
    // runs again.
    FCanDoNew = true;
    FCanDoEdit = true;
    FCanDoDelete = true;
    FCanDoClone = true;
    FCanDoAttachment = true;
    FCanDoRefresh = true;
    FCanDoLast = true;
    FCanDoSearch = true;
    FCanDoSave = true;
    FCanDoCancel = true;
    FCanDoPrint = false;
    FCanDoImport = false;
}

void TBaseDataForm::AfterConstruction()
{
    TBaseToolbarMdiChildForm::AfterConstruction();
    // The dataset sends no signal for the state it is already in, so the first update has to be
    // made by hand.
    DoOnStateChange();
}

void TBaseDataForm::AttachStateLink()
{
    // Keeps the link single: UnlockForm attaches without knowing whether it is still there, and a
    // second connection would run each update twice.
    if (FStateLink)
        return;
    FStateLink = connect(FMaster, &TDataSet::StateChanged, this,
                         [this](TDataSetState) { TDialogs::Protect([this] { DoOnStateChange(); }); });
}

void TBaseDataForm::DetachStateLink()
{
    if (FStateLink)
        disconnect(FStateLink);
    // An empty handle is what AttachStateLink takes as "not linked".
    FStateLink = {};
}

bool TBaseDataForm::IsEditing() const
{
    const TDataSetState state = FMaster->State();
    return state == dsEdit || state == dsInsert;
}

// Not the opposite of IsEditing: in a state such as inactive both are false.
bool TBaseDataForm::IsBrowsing() const { return FMaster->State() == dsBrowse; }

void TBaseDataForm::DoOnStateChange()
{
    QToolBar* toolbar = ToolbarPanel();
    // Showing and hiding a dozen actions would otherwise repaint the toolbar again and again. The
    // local guard switches painting back on even when UpdateActionsState throws.
    toolbar->setUpdatesEnabled(false);
    struct TReflow
    {
        QToolBar* T;
        ~TReflow() { T->setUpdatesEnabled(true); }
    } reflow{toolbar};
    // Once the edit is over its starting values are dropped, so the next edit is not compared with
    // those of an earlier record.
    if (!IsEditing())
        FEditStart.clear();
    UpdateActionsState(FMaster->State());
}

void TBaseDataForm::UpdateActionsState(TDataSetState AState)
{
    const bool browse = AState == dsBrowse;
    const bool editing = AState == dsEdit || AState == dsInsert;
    // Hides and disables together, so that a hidden action's shortcut does not fire either. While
    // editing, only Gravar and Cancelar can show; in a state that is neither browse nor editing
    // all of these go, acExit included.
    const auto apply = [](QAction* AAction, bool ACondition) {
        AAction->setEnabled(ACondition);
        AAction->setVisible(ACondition);
    };
    apply(acExit(), browse);
    apply(FNew, browse && FCanDoNew);
    apply(FEdit, browse && FCanDoEdit);
    apply(FDelete, browse && FCanDoDelete);
    apply(FClone, browse && FCanDoClone);
    apply(FAttachment, browse && FCanDoAttachment && TDataFormServices::AttachmentWindow() != nullptr);
    apply(FRefresh, browse && FCanDoRefresh);
    apply(FLast, browse && FCanDoLast);
    apply(FSearch, browse && FCanDoSearch);
    apply(FSave, editing && FCanDoSave);
    apply(FCancel, editing && FCanDoCancel);
    const bool print = browse && FCanDoPrint && TDataFormServices::ReportDialog() != nullptr;
    apply(FPrintAction, print);
    const bool import = browse && FCanDoImport && TDataFormServices::DataImport() != nullptr;
    apply(FImportAction, import);
    // The menu entries are actions of their own, which disabling the toolbar button would leave
    // enabled.
    FExecuteImport->setEnabled(import);
    FDesignImport->setEnabled(import);
    if (editing)
        ShowValidationErrors();
    else
        HideValidationErrors();
}

void TBaseDataForm::BeginOperation()
{
    if (UseWaitDialog())
        LockWaitForm();
    else
        LockForm();
}

// Ends both kinds of lock that BeginOperation can take, so the caller need not know which one it
// was.
void TBaseDataForm::EndOperation() { UnlockWaitForm(); }

void TBaseDataForm::LockForm()
{
    TBaseToolbarMdiChildForm::LockForm();
    // While the window is locked, the state changes of a load no longer switch the actions about.
    DetachStateLink();
}

void TBaseDataForm::UnlockForm()
{
    TBaseToolbarMdiChildForm::UnlockForm();
    // Changes made during the lock sent no update, so reattaching is not enough: the call after it
    // brings the actions in line with the present state.
    AttachStateLink();
    DoOnStateChange();
}

void TBaseDataForm::DoOnSetObjectProgess(int ARecordCount, int ARecordPosition)
{
    Q_UNUSED(ARecordCount);
    // Paints at positions 50, 100, 150 and so on. Zero has to be ruled out because 0 % 50 is 0
    // too, and a load of fewer than 50 records never gets here.
    if (ARecordPosition > 0 && ARecordPosition % 50 == 0)
        ProcessPendingMessages();
}

void TBaseDataForm::ProcessPendingMessages()
{
    // What the window has left to paint is painted at once (the wait overlay not shown yet, a part of the
    // window uncovered); nothing else is processed, so neither a timer nor a queued step of another task
    // nor the user's input runs while the datasets are half filled. An overlay already on the screen is
    // not painted again: the controls under it are off, and its indicator moves only with its timer.
    auto* wait = dynamic_cast<TDialogsWait*>(LockWaitDialog());
    // Without a wait overlay, as after a plain LockForm, the cast gives null and nothing is
    // painted.
    if (!wait)
        return;
    // Qt posts the update request to the top-level window, not to the veil, hence window(). If
    // none is pending, the call does nothing.
    if (QWidget* veil = wait->Veil(); veil && veil->isVisible())
        QCoreApplication::sendPostedEvents(veil->window(), QEvent::UpdateRequest);
}

// Only the step shared by record windows: no post and no sending is called here, so a window that
// stores its record has to add that.
void TBaseDataForm::acSaveExecute() { TComponentFunctions::PerformCtrlLostFocus(); }

// Likewise does not undo anything by itself; DiscardChanges is a separate call.
void TBaseDataForm::acCancelExecute() { TComponentFunctions::PerformCtrlLostFocus(); }

void TBaseDataForm::acAttachmentExecute()
{
    // Attachments hang on the record's Slug, so there must be a current record, and one that is
    // not being edited.
    if (IsEditing() || FMaster->State() != dsBrowse || FMaster->IsEmpty())
        return;
    const std::shared_ptr<IAttachmentWindowService> service = TDataFormServices::AttachmentWindow();
    if (!service)
        return;
    service->Show(this, FMaster->FieldByName(QStringLiteral("Slug")).AsString(), windowTitle());
}

// Cancel takes back the record still being edited, and CancelUpdates then drops the changes that
// were already posted. Cancel is called only during an edit, CancelUpdates in either case.
void TBaseDataForm::DiscardChanges()
{
    if (IsEditing())
        FMaster->Cancel();
    FMaster->CancelUpdates();
}

void TBaseDataForm::CommitFocusedEditor()
{
    QWidget* focused = QApplication::focusWidget();
    // The focus may be in another window of the program, whose editor must not be made to commit.
    if (focused && isAncestorOf(focused))
        TComponentFunctions::PerformCtrlLostFocus();
}

namespace {

// Whether the dataset or one of its nested datasets holds a value typed since the last post or logged
// changes not yet sent.
bool DataFormHoldsChanges(const TDataSet& ADataSet)
{
    if (ADataSet.Modified())
        return true;
    // Goes down through every level of nesting and stops at the first dataset that reports a
    // change.
    for (const TDataSet* nested : ADataSet.NestedDataSets())
        if (DataFormHoldsChanges(*nested))
            return true;
    return false;
}

} // namespace

// Takes the values in field order, so two lists can be compared place by place as long as the
// fields stay the same. Calculated fields are left out because they only follow from others,
// nested datasets because HasChanges examines them itself.
QVariantList TBaseDataForm::MasterValues() const
{
    QVariantList values;
    for (int i = 0; i < FMaster->FieldCount(); ++i)
        if (const TField* field = FMaster->Fields(i); !field->IsCalculated() && field->DataType() != ftDataSet)
            values.append(field->Value());
    return values;
}

// To be called once the record is in edit or insert state; outside them it does nothing. Defaults
// filled in before the call belong to the starting point and do not count as changes by the user.
void TBaseDataForm::MarkEditStart()
{
    if (!IsEditing())
        return;
    FEditStart = MasterValues();
    FEditStartChanges = FMaster->ChangeCount();
}

bool TBaseDataForm::HasChanges() const
{
    if (!FMaster->Active())
        return false;
    bool nestedTyped = false;
    for (const TDataSet* nested : FMaster->NestedDataSets())
        nestedTyped = nestedTyped || DataFormHoldsChanges(*nested);
    // With a starting point, the values decide instead of Modified: a field changed from A to B
    // and back to A is no change, provided ChangeCount is still what it was, say 2 then and 2 now.
    // Without one, any logged change or a modified record counts.
    if (IsEditing() && !FEditStart.isEmpty())
        return nestedTyped || FMaster->ChangeCount() != FEditStartChanges || MasterValues() != FEditStart;
    return nestedTyped || FMaster->ChangeCount() != 0 || FMaster->Modified();
}

void TBaseDataForm::CancelByEscape()
{
    // The text still in the editor must reach the dataset first, or HasChanges would miss it and
    // the edit would be cancelled without a question.
    CommitFocusedEditor();
    if (HasChanges()
        && !TDialogs::NewQuestion()
                ->SetContent(QString::fromUtf8("Deseja realmente cancelar as alterações realizadas?"))
                .ShowModal()
                .IsPositiveResult())
        return;
    // The question may have taken long enough for a lock or a state change to come in between.
    if (FCancel->isEnabled() && IsEditing())
        FCancel->trigger();
}

void TBaseDataForm::keyPressEvent(QKeyEvent* AEvent)
{
    // Esc that no editor took does what Cancelar does while the record is being edited.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && IsEditing() && FCancel->isEnabled()
        && FCancel->isVisible())
    {
        // Accepted before the question opens, so the key is not passed on to a parent widget as
        // well.
        AEvent->accept();
        TDialogs::Protect([this] { CancelByEscape(); });
        return;
    }
    // Other keys take the usual way, and so does Esc when Cancelar is hidden or disabled.
    TBaseToolbarMdiChildForm::keyPressEvent(AEvent);
}

bool TBaseDataForm::CanCloseForm()
{
    // If the base class already refuses, the user is not asked about changes.
    if (!TBaseToolbarMdiChildForm::CanCloseForm())
        return false;
    // What the focused editor holds counts as a change before the window decides.
    TDialogs::Protect([this] { CommitFocusedEditor(); });
    if (!HasChanges())
        return true;
    const bool discard = TDialogs::NewQuestion()
                             ->SetContent(QString::fromUtf8("O registro possui alterações que não foram gravadas. "
                                                            "Deseja fechar a janela e descartá-las?"))
                             .ShowModal()
                             .IsPositiveResult();
    if (!discard)
        return false;
    // Answering yes discards the changes right here, not when the window closes: a caller that
    // gets true and then keeps the window open finds them gone.
    DiscardChanges();
    return true;
}

void TBaseDataForm::FocusFirstEditor()
{
    // With no editor in the layout the focus stays where it is. The Tab reason makes a line edit
    // select its text, so typing replaces the value.
    if (QWidget* editor = FirstEditorIn(MainLayoutControl()))
        editor->setFocus(Qt::TabFocusReason);
}

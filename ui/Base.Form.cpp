/*
 * Gives a window its construction steps, busy lock, validation of editors, modal running and
 * closing rules. Validation turns on FEdits: registering adds an entry, the validators and
 * MarkEdit write its error, and ApplyErrorDisplay turns that into a tooltip, an icon and a style
 * property. Checking and showing are separate, so errors can be known before FShowValidationErrors
 * makes them visible. Modal running turns on FModalLoop and FModalResult: ShowModal waits in a
 * local event loop until a result, a close or the destructor ends it.
 */
#include "Base.Form.h"

#include "Zo.Components.Functions.h"
#include "Zo.DataSet.Links.h"
#include "Zo.Dialogs.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Skin.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// A missing editor counts as read-only, which makes ValidateEdits pass it over. A widget without a
// "readOnly" property, such as a check box, counts as editable.
bool IsReadOnlyEdit(const QWidget* AEdit)
{
    if (!AEdit)
        return true;
    const QVariant readOnly = AEdit->property("readOnly");
    return readOnly.isValid() && readOnly.toBool();
}

TBaseForm::TBaseForm(QWidget* AOwner) : QWidget(AOwner, Qt::Window)
{
    setObjectName(QStringLiteral("BaseForm"));
    resize(620, 440);
    FRootLayout = new QVBoxLayout(this);
    FRootLayout->setContentsMargins(0, 0, 0, 0);
    FRootLayout->setSpacing(0);
    FActionList = new TActionList(this);
    FActionList->SetExceptionHandler(
        [](const std::exception_ptr& AException) { TDialogs::HandleException(AException); });
    // The lock is given the action list, so this has to follow its creation.
    FBusyLock.Attach(this, FActionList);
    TSkin::AddListener(this);
}

// Leaves the skin's listeners first, so that no skin change is sent to a half-destroyed form. If
// ShowModal is still waiting, quitting its loop lets it return; it finds its guarded pointer null
// and touches no member.
TBaseForm::~TBaseForm()
{
    TSkin::RemoveListener(this);
    FBusyLock.ReleaseWait();
    if (FModalLoop)
        FModalLoop->quit();
}

void TBaseForm::Construct()
{
    if (FConstructed)
        return;
    // Set before the steps run, so a call of Construct from inside one of them returns at once.
    FConstructed = true;
    Initialize();
    ConstructSteps();
    FormCreate();
    // Runs after FormCreate to catch the views made there; views made in AfterConstruction or
    // later do not get these defaults.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        TComponentFunctions::SetGridTableViewDefaultProps(view);
    AfterConstruction();
}

void TBaseForm::ConstructSteps()
{
    // Centred on its owner's window, or on the screen without one.
    if (isWindow()) {
        if (QWidget* owner = parentWidget()) {
            const QWidget* ownerWindow = owner->window();
            // For an owner centred at (800, 500) and a form of 620 x 440, whose rect centre is
            // (309, 219), the form moves to (491, 281).
            move(ownerWindow->frameGeometry().center() - rect().center());
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
}

void TBaseForm::SkinChanged(TSkinNameEnum) {}

void TBaseForm::PaletteChanged(TSkinPaletteEnum) {}

void TBaseForm::LockForm() { FBusyLock.Lock(); }

void TBaseForm::LockWaitForm(const QString& ATitle, const QString& AContent)
{
    LockForm();
    FBusyLock.ShowWait(ATitle, AContent);
}

void TBaseForm::UnlockForm() { FBusyLock.Unlock(); }

// Undoes LockWaitForm in reverse: the wait display goes before the lock does.
void TBaseForm::UnlockWaitForm()
{
    FBusyLock.ReleaseWait();
    UnlockForm();
}

// Each editor has one entry. Registering it again replaces the validator and keeps its error and
// mark.
void TBaseForm::RegisterEdit(QWidget* AEdit, TEditValidator AValidator)
{
    if (!AEdit)
        return;
    for (TEditEntry& entry : FEdits) {
        if (entry.Edit == AEdit) {
            entry.Validator = std::move(AValidator);
            return;
        }
    }
    TEditEntry entry;
    entry.Edit = AEdit;
    entry.Validator = std::move(AValidator);
    FEdits.append(std::move(entry));
}

void TBaseForm::RegisterEdit(TFieldLink* ALink)
{
    if (!ALink)
        return;
    // The link may be destroyed before the form, so the validator holds it through a QPointer;
    // with the link gone it returns an empty text, which means valid.
    QPointer<TFieldLink> link(ALink);
    RegisterEdit(ALink->Widget(), [link]() -> QString {
        if (!link)
            return {};
        link->Validate(false);
        return link->ValidationError();
    });
    // A marked editor is checked again when its field changes: a valid value takes its mark away.
    if (TDataSet* dataSet = ALink->DataSet())
        connect(dataSet, &TDataSet::FieldChanged, this, [this, link](TField* AField) {
            if (link && AField && AField->FieldName().compare(link->FieldName(), Qt::CaseInsensitive) == 0)
                RevalidateMarkedEdit(link->Widget());
        });
}

// An empty Error means valid, so an exception without a message gets a text of its own or the
// failure would pass as success. The mark can be taken away here but never set. Both callers check
// that a validator exists.
void TBaseForm::RunValidator(TEditEntry& AEntry)
{
    try {
        AEntry.Error = AEntry.Validator();
    } catch (const std::exception& e) {
        AEntry.Error = ExceptionMessage(e);
        if (AEntry.Error.isEmpty())
            AEntry.Error = QStringLiteral("Valor inválido");
    }
    AEntry.Marked = AEntry.Marked && !AEntry.Error.isEmpty();
}

void TBaseForm::RevalidateMarkedEdit(QWidget* AEdit)
{
    for (TEditEntry& entry : FEdits) {
        // Only an entry whose error still stands is checked, so a change in a field found valid so
        // far brings up no new error before the next ValidateEdits.
        if (entry.Edit != AEdit || entry.Error.isEmpty() || !entry.Validator)
            continue;
        // Remembered because RunValidator may clear the mark, and the display must still be
        // refreshed to remove it.
        const bool marked = entry.Marked;
        RunValidator(entry);
        if (FShowValidationErrors || marked)
            ApplyErrorDisplay(entry, FShowValidationErrors);
    }
}

// Leaves the flag as ValidateEdits passed it, true, so the validator runs.
void TBaseForm::CanValidateEdit(QWidget*, bool&) {}

// Goes on after the first error so that every editor checked gets its own text. Destroyed and
// read-only editors are skipped and keep the error they had. An editor that CanValidateEdit turns
// down has its error cleared and does not affect the result.
bool TBaseForm::ValidateEdits()
{
    bool result = true;
    for (TEditEntry& entry : FEdits) {
        if (!entry.Edit || IsReadOnlyEdit(entry.Edit))
            continue;
        bool validate = true;
        CanValidateEdit(entry.Edit, validate);
        entry.Error.clear();
        if (validate && entry.Validator) {
            RunValidator(entry);
            if (!entry.Error.isEmpty())
                result = false;
        }
        // A marked editor found valid loses its mark.
        entry.Marked = entry.Marked && !entry.Error.isEmpty();
        // Tests Displayed, not Marked: the mark may have just been dropped while its icon and
        // tooltip are still on the editor.
        if (FShowValidationErrors || entry.Displayed)
            ApplyErrorDisplay(entry, FShowValidationErrors);
    }
    return result;
}

// Sets an error from outside the validators, shown at once even while FShowValidationErrors is
// off. An empty text takes back a mark, but leaves an unmarked editor alone, so an error found by
// its validator survives.
void TBaseForm::MarkEdit(QWidget* AEdit, const QString& AError)
{
    for (TEditEntry& entry : FEdits) {
        if (entry.Edit != AEdit || (AError.isEmpty() && !entry.Marked))
            continue;
        entry.Error = AError;
        entry.Marked = !AError.isEmpty();
        ApplyErrorDisplay(entry, FShowValidationErrors);
    }
}

QString TBaseForm::EditError(const QWidget* AEdit) const
{
    for (const TEditEntry& entry : FEdits) {
        if (entry.Edit == AEdit)
            return entry.Error;
    }
    return {};
}

void TBaseForm::AddScreenTipLink(QWidget* AControl, const QString& AScreenTip)
{
    if (!AControl)
        return;
    bool known = false;
    for (const TScreenTipLink& link : FScreenTipLinks)
        known = known || link.Control == AControl;
    // The control's own tooltip is saved on the first call only; saving again would store the
    // previous screen tip as the one to restore.
    if (!known)
        FScreenTipLinks.append({AControl, AControl->toolTip()});
    AControl->setToolTip(AScreenTip);
    AControl->setToolTipDuration(10000);
}

void TBaseForm::ClearScreenTipLinks()
{
    for (const TScreenTipLink& link : FScreenTipLinks) {
        if (link.Control) {
            link.Control->setToolTip(link.SavedToolTip);
            // -1 is Qt's default, where the time shown depends on the length of the text.
            link.Control->setToolTipDuration(-1);
        }
    }
    FScreenTipLinks.clear();
}

void TBaseForm::ApplyErrorDisplay(TEditEntry& AEntry, bool AShow)
{
    QWidget* edit = AEntry.Edit;
    if (!edit)
        return;
    // A mark shows its error even when AShow is false; without an error text nothing is shown in
    // either case.
    const bool showError = (AShow || AEntry.Marked) && !AEntry.Error.isEmpty();
    if (showError) {
        // Saved only on the change from hidden to shown. On a second error the tooltip is already
        // the first error's text, which must not be restored later.
        if (!AEntry.Displayed)
            AEntry.SavedToolTip = edit->toolTip();
        AEntry.Displayed = true;
        edit->setToolTip(AEntry.Error);
        edit->setToolTipDuration(10000);
        // The mark goes into the text part of the editor: a line edit, or the one of a spin box or combo.
        auto* line = qobject_cast<QLineEdit*>(edit);
        if (!line && (qobject_cast<QAbstractSpinBox*>(edit) || qobject_cast<QComboBox*>(edit)))
            line = edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (line && !AEntry.ErrorAction) {
            QIcon icon;
            // A pixmap that cannot be loaded must not keep the error from being shown, so the
            // style's standard icon steps in.
            try {
                icon = QIcon(TDialogsUtils::LoadPixmap(QStringLiteral("IM_DLG_ERROR_16")));
            } catch (...) {
                icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
            }
            AEntry.ErrorAction = line->addAction(icon, QLineEdit::TrailingPosition);
            AEntry.ErrorAction->setObjectName(QStringLiteral("ValidationErrorAction"));
        }
        if (AEntry.ErrorAction)
            AEntry.ErrorAction->setToolTip(AEntry.Error);
    } else if (AEntry.Displayed) {
        AEntry.Displayed = false;
        edit->setToolTip(AEntry.SavedToolTip);
        edit->setToolTipDuration(-1);
        // Deleting the action also takes its icon out of the line edit.
        delete AEntry.ErrorAction.data();
        AEntry.ErrorAction = nullptr;
    }
    // A changed property does not restyle a widget by itself; unpolish and polish make style sheet
    // rules on "validationError" apply again.
    edit->setProperty("validationError", showError);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

void TBaseForm::ShowValidationErrors()
{
    FShowValidationErrors = true;
    for (TEditEntry& entry : FEdits)
        ApplyErrorDisplay(entry, true);
}

// The error texts stay in the entries, so ShowValidationErrors can bring them back without a new
// check. Editors marked through MarkEdit stay marked and visible.
void TBaseForm::HideValidationErrors()
{
    ClearScreenTipLinks();
    FShowValidationErrors = false;
    for (TEditEntry& entry : FEdits)
        ApplyErrorDisplay(entry, false);
}

int TBaseForm::ShowModal()
{
    // Already running modally: the nested call returns at once and leaves the outer loop and its
    // result alone.
    if (FModalLoop)
        return mrNone;
    FModalResult = mrNone;
    const Qt::WindowModality previous = windowModality();
    // Set before show, because a change of modality on a visible window takes effect only after it
    // is hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    show();
    QPointer<TBaseForm> self(this);
    QEventLoop loop;
    FModalLoop = &loop;
    // Handlers run by show may already have set a result. There was no loop to quit then, and
    // entering one now would wait for a result already given.
    if (FModalResult == mrNone)
        loop.exec(QEventLoop::DialogExec);
    // The form was deleted while the loop ran, so no member may be touched from here on.
    if (!self)
        return mrCancel;
    FModalLoop = nullptr;
    hide();
    setWindowModality(previous);
    return FModalResult;
}

void TBaseForm::SetModalResult(int AModalResult)
{
    // mrNone is stored but leaves the loop running. A result set before ShowModal is lost, since
    // ShowModal starts by resetting it.
    FModalResult = AModalResult;
    if (AModalResult != mrNone && FModalLoop)
        FModalLoop->quit();
}

bool TBaseForm::CanCloseForm() { return !FBusyLock.IsLocked(); }

namespace {
QPointer<QWidget>& MainWindowSlot()
{
    // The QPointer turns null when the window is destroyed, so ApplicationMainWindow never returns
    // a dangling pointer.
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget* TBaseForm::ApplicationMainWindow() { return MainWindowSlot().data(); }

void TBaseForm::SetApplicationMainWindow(QWidget* AWindow) { MainWindowSlot() = AWindow; }

void TBaseForm::KeepOnScreen(QWidget* AWindow)
{
    if (!AWindow || !AWindow->isWindow() || AWindow->isMaximized() || AWindow->isFullScreen())
        return;
    QScreen* screen = AWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar, borders) as far as the window system tells it; a window larger than the area
    // keeps its top left corner in it.
    const QRect frame = AWindow->frameGeometry();
    // In an area from 0 to 1919, a frame 620 wide may start at 1300 at most, so one at 1500 moves
    // to 1300. For a frame 2000 wide the limit would be -80; std::max raises it to 0, since
    // std::clamp needs its upper bound not below the lower.
    const int left = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top())
        AWindow->move(AWindow->pos() + QPoint(left - frame.left(), top - frame.top()));
}

void TBaseForm::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    if (AEvent->spontaneous())
        return;
    if (isWindow())
        KeepOnScreen(this);
    TDialogs::Protect([this] {
        // Asks first whether the skin container exists, so SkinChanged is called only when there
        // is one.
        if (TSkinContainerSingleton::Instantiated())
            SkinChanged(TSkin::GetCurrentSkin());
    });
}

void TBaseForm::keyPressEvent(QKeyEvent* AEvent)
{
    // Only a modal window closes on Escape, and it goes through close, so closeEvent can still
    // refuse.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && isWindow()
        && windowModality() != Qt::NonModal)
    {
        AEvent->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TBaseForm::closeEvent(QCloseEvent* AEvent)
{
    // Starts as false, so a CanCloseForm that throws before answering counts as a refusal.
    bool canClose = false;
    TDialogs::Protect([this, &canClose] { canClose = CanCloseForm(); });
    if (!canClose) {
        AEvent->ignore();
        return;
    }
    QWidget::closeEvent(AEvent);
    // A window that goes when it is closed does nothing more from now on: its timers stop at once, not when
    // its deferred deletion comes (a loop run meanwhile, such as the login window's after a logout, does
    // not delete it).
    if (AEvent->isAccepted() && testAttribute(Qt::WA_DeleteOnClose)) {
        FClosed = true;
        for (QTimer* timer : findChildren<QTimer*>())
            timer->stop();
    }
    if (FModalLoop) {
        // Closing without a choice counts as Cancel; a result already set, such as Ok, is kept.
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        FModalLoop->quit();
    }
}

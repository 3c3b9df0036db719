/*
 * Builds a message dialog on a task dialog: the constructor chooses icon and buttons from the
 * kind, the setters pass texts on and return the object for chaining, and ShowModal runs the
 * dialog once through TDialogsBackend. While it runs, the dialog is a child of the window it opens
 * over, yet this object still owns it. The modal result is stored, and the two result tests read
 * it afterwards.
 */
#include "Zo.Dialogs.Message.Impl.h"

#include "Base.Form.h"
#include "Zo.Dialogs.Backend.h"
#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Exception.h"
#include "Zo.Widgets.TaskDialog.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>

TDialogsMessage::TDialogsMessage(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
    : FConfig(AConfig), FKind(AKind), FDialog(std::make_unique<TTaskDialog>())
{
    FDialog->setProperty("dialogKind", static_cast<int>(AKind));
    FDialog->SetCaption(TDialogsUtils::Caption(FConfig));
    // The fallback for each kind, Error and Warning included; a configured icon replaces it below.
    FDialog->SetMainIcon(TTaskDialogIcon::Information);
    FDialog->SetAllowCancel(false);

    const QString icon = TDialogsUtils::Icon32ResourceName(FConfig, AKind);
    if (!icon.isEmpty())
        FDialog->SetCustomMainIcon(TDialogsUtils::LoadPixmap(icon));

    // Only a question offers a choice. The other kinds have a single button, mrOk, which counts as
    // positive.
    if (AKind == TDialogsKindEnum::Question) {
        FDialog->AddButton(TDialogsConsts::YesButtonCaption(), mrYes);
        FDialog->AddButton(TDialogsConsts::NoButtonCaption(), mrNo);
    } else {
        FDialog->AddButton(TDialogsConsts::OkButtonCaption(), mrOk);
    }
}

TDialogsMessage::~TDialogsMessage() = default;

IDialogsMessage& TDialogsMessage::SetTitle(const QString& ATitle)
{
    FDialog->SetMainInstruction(ATitle);
    return *this;
}

IDialogsMessage& TDialogsMessage::SetContent(const QString& AContent)
{
    FDialog->SetText(AContent);
    return *this;
}

IDialogsMessage& TDialogsMessage::AddConfirmation(const QString& AText)
{
    FDialog->SetVerificationText(AText);
    return *this;
}

IDialogsMessage& TDialogsMessage::AddFooterNote(TDialogsKindEnum AKind, const QString& ANotes)
{
    // A blank note leaves the footer as it was, without an icon standing there alone.
    if (ANotes.trimmed().isEmpty())
        return *this;
    const QString icon = TDialogsUtils::Icon16ResourceName(FConfig, AKind);
    if (!icon.isEmpty()) {
        FDialog->SetCustomFooterIcon(TDialogsUtils::LoadPixmap(icon));
    } else {
        switch (AKind) {
        case TDialogsKindEnum::Warning:
            FDialog->SetFooterIcon(TTaskDialogIcon::Warning);
            break;
        case TDialogsKindEnum::Error:
            FDialog->SetFooterIcon(TTaskDialogIcon::Error);
            break;
        // Question and Success have no footer icon of their own here and share the information
        // one.
        default:
            FDialog->SetFooterIcon(TTaskDialogIcon::Information);
            break;
        }
    }
    FDialog->SetFooterText(ANotes);
    return *this;
}

IDialogsMessage& TDialogsMessage::AddDetails(const QString& AContent)
{
    // The caption is set only along with real text, so blank details leave it empty.
    FDialog->SetExpandButtonCaption(QString());
    if (!AContent.trimmed().isEmpty()) {
        FDialog->SetExpandButtonCaption(TDialogsConsts::DetailsCaption());
        FDialog->SetExpandedText(AContent);
    }
    return *this;
}

namespace {

// The window a message opens over: the one the user is looking at, the active one; when none is active (the
// start-up window has just closed, or another program has the focus), the program's main window, so that
// the message does not open on its own behind it.
QWidget* OwnerWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* main = TBaseForm::ApplicationMainWindow();
    // A hidden main window is no use as an owner; the dialog then opens without a parent.
    return main && main->isVisible() ? main : nullptr;
}

} // namespace

IDialogsMessage& TDialogsMessage::ShowModal()
{
    if (FShown || !FDialog)
        throw Exception(QStringLiteral("A message dialog is shown only once"));
    // Set before the dialog runs, so a second call made from within its modal loop is refused too.
    FShown = true;
    TTaskDialog* dialog = FDialog.get();
    // The owner may be deleted while the modal loop runs; the QPointer then turns null and the
    // guard below skips it.
    QPointer<QWidget> owner = OwnerWindow();
    QMetaObject::Connection ownerGone;
    if (owner) {
        // The flags are passed again because setParent with a parent alone clears them and would
        // embed the dialog in the owner as a plain child widget.
        dialog->setParent(owner, dialog->windowFlags());
        // A window tells of its end before it deletes its children: the dialog leaves it in time.
        ownerGone = QObject::connect(owner, &QObject::destroyed, dialog,
                                     [dialog] { dialog->setParent(nullptr, dialog->windowFlags()); });
    }
    // Runs on a normal return and on an exception alike. If the dialog stayed a child, the owner's
    // destructor would delete an object that FDialog also deletes.
    const auto leaveOwner = qScopeGuard([&] {
        QObject::disconnect(ownerGone);
        if (owner && dialog->parent() == owner)
            dialog->setParent(nullptr, dialog->windowFlags());
    });
    FModalResult = TDialogsBackend::RunModal(*dialog);
    return *this;
}

bool TDialogsMessage::IsPositiveResult() const { return FModalResult == mrOk || FModalResult == mrYes; }

bool TDialogsMessage::IsNegativeResult() const { return FModalResult == mrCancel || FModalResult == mrNo; }

std::shared_ptr<IDialogsMessage> TDialogsMessageFactory::New(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
{
    return std::make_shared<TDialogsMessage>(AConfig, AKind);
}

/*
 * Collects the current and the new password in three masked editors and sends the change in a
 * background task. Each editor is registered with a closure around one of the static validators,
 * and ChangePassword, run by the OK action, goes on only when ValidateEdits accepts them all. The
 * form is locked when the task starts and unlocked when it ends.
 */
#include "Business.UserProfile.PasswordForm.h"

#include "Base.FormVocabulary.h"
#include "Controller.UserProfile.h"
#include "Zo.Async.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

TUserProfilePasswordForm::TUserProfilePasswordForm(QWidget* AOwner) : TBaseDialogForm(AOwner)
{
    setObjectName(QStringLiteral("UserProfilePasswordForm"));
    setWindowTitle(QStringLiteral("Alteração de senha"));
    resize(390, 262);
    auto* content = new QVBoxLayout(LayoutGroupContent());
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(2);
    FCurrentPassword = NewPasswordEdit(QStringLiteral("ctCurrentPassword"), QStringLiteral("Senha atual"));
    FNewPassword = NewPasswordEdit(QStringLiteral("ctNewPassword"), QStringLiteral("Nova senha"));
    FNewPasswordConfirm =
        NewPasswordEdit(QStringLiteral("ctNewPasswordConfirm"), QStringLiteral("Confirmação da nova senha"));
    content->addStretch(1);

    RegisterEdit(FCurrentPassword, [this] { return ValidateCurrentPassword(FCurrentPassword->text()); });
    RegisterEdit(FNewPassword, [this] { return ValidateNewPassword(FNewPassword->text()); });
    // The closure reads both editors at the time of the check, so the comparison uses the current
    // text of each.
    RegisterEdit(FNewPasswordConfirm,
                 [this] { return ValidateNewPasswordConfirm(FNewPassword->text(), FNewPasswordConfirm->text()); });
    ActionList()->Connect(acOk(), [this] { ChangePassword(); });
}

QLineEdit* TUserProfilePasswordForm::NewPasswordEdit(const QString& AName, const QString& ACaption)
{
    // Relies on the constructor having already set a QVBoxLayout on the content group; the cast
    // does not check it.
    auto* layout = static_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    auto* edit = new QLineEdit(LayoutGroupContent());
    edit->setObjectName(AName);
    edit->setEchoMode(QLineEdit::Password);
    // The reveal button shows the text while it is held down.
    QAction* reveal =
        edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    reveal->setObjectName(AName + QStringLiteral("Reveal"));
    reveal->setToolTip(QStringLiteral("Mostrar senha"));
    reveal->setCheckable(true);
    // The action is checkable, so toggled reports its state: checked shows plain text, unchecked
    // masks it again.
    connect(reveal, &QAction::toggled, edit,
            [edit](bool AShown) { edit->setEchoMode(AShown ? QLineEdit::Normal : QLineEdit::Password); });
    AddCaptionedEditor(layout, ACaption, edit, LayoutGroupContent());
    layout->addSpacing(8);
    return edit;
}

QString TUserProfilePasswordForm::ValidateCurrentPassword(const QString& AText)
{
    // Trimming serves only this blank test; the text itself is left as typed.
    return AText.trimmed().isEmpty() ? QStringLiteral("Necessário informar a senha atual!") : QString();
}

QString TUserProfilePasswordForm::ValidateNewPassword(const QString& AText)
{
    return AText.trimmed().isEmpty() ? QStringLiteral("Necessário informar a nova senha!") : QString();
}

QString TUserProfilePasswordForm::ValidateNewPasswordConfirm(const QString& ANewPassword, const QString& AConfirm)
{
    // "Abc1" against "abc1" fails on case, and "abc " against "abc" on the blank. Two equal texts
    // of blanks fail as well, through the first test.
    if (AConfirm.trimmed().isEmpty() || AConfirm != ANewPassword)
        return QStringLiteral("A confirmação da nova senha não confere!");
    return {};
}

void TUserProfilePasswordForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    ShowValidationErrors();
}

void TUserProfilePasswordForm::ChangePassword()
{
    if (IsLocked() || !ValidateEdits())
        return;
    // Sent exactly as typed: no trimming.
    const QString current = FCurrentPassword->text();
    const QString next = FNewPassword->text();
    QPointer<TUserProfilePasswordForm> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self](bool&) {
            if (self)
                self->LockForm();
        })
        ->SetOnExecute([current, next] { TUserProfileController::UpdateUserPassword(current, next); })
        ->SetOnSuccess([self] {
            if (self) {
                self->UnlockForm();
                self->SetModalResult(mrOk);
            }
        })
        ->SetOnTerminate([self](bool) {
            // Also runs after a failure, where it frees the dialog for another try.
            if (self)
                self->UnlockForm();
        })
        ->Execute();
}

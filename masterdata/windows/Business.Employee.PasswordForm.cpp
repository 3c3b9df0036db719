/*
 * Asks for a new password twice and sends it in a background task. Each editor is registered with
 * a function that returns its error text, and OK goes on only when ValidateEdits() accepts both.
 * The form is locked while the request runs and unlocked at its end, whatever the outcome; success
 * also empties the editors and closes the dialog.
 */
#include "Business.Employee.PasswordForm.h"

#include "Base.FormVocabulary.h"
#include "Controller.Employee.h"
#include "Zo.Async.h"
#include "Zo.Functions.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QLineEdit* NewPasswordEdit(const QString& AName, QWidget* AParent)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setEchoMode(QLineEdit::Password);
    // The reveal button shows the typed characters while it is pressed down (toggled).
    QAction* reveal =
        edit->addAction(AParent->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    reveal->setCheckable(true);
    reveal->setToolTip(QStringLiteral("Mostrar senha"));
    // The editor is the context object of the connection, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(reveal, &QAction::toggled, edit,
                     [edit](bool AOn) { edit->setEchoMode(AOn ? QLineEdit::Normal : QLineEdit::Password); });
    return edit;
}
} // namespace

TEmployeePasswordForm::TEmployeePasswordForm(QWidget* AOwner, int AEmployeeId)
    : TBaseDialogForm(AOwner), FEmployeeId(AEmployeeId)
{
    setWindowTitle(QString::fromUtf8("Alteração de senha"));
    auto* content = new QVBoxLayout(LayoutGroupContent());
    FNewPassword = NewPasswordEdit(QStringLiteral("ctNewPassword"), LayoutGroupContent());
    FConfirmPassword = NewPasswordEdit(QStringLiteral("ctConfirmPassword"), LayoutGroupContent());
    content->addWidget(NewCaptionedEditor(QStringLiteral("Nova senha"), FNewPassword, LayoutGroupContent()));
    content->addWidget(
        NewCaptionedEditor(QString::fromUtf8("Confirmação da nova senha"), FConfirmPassword, LayoutGroupContent()));
    content->addStretch();
    resize(340, 190);

    // The functions read the editors when they are called, so each check sees the current text.
    // The second one reads both editors, because changing the new password can make a matching
    // confirmation wrong.
    RegisterEdit(FNewPassword, [this] { return NewPasswordError(FNewPassword->text()); });
    RegisterEdit(FConfirmPassword,
                 [this] { return ConfirmationError(FNewPassword->text(), FConfirmPassword->text()); });
    ShowValidationErrors();
    ActionList()->Connect(acOk(), [this] { acOkExecute(); });
}

QString TEmployeePasswordForm::NewPasswordError(const QString& ANewPassword)
{
    if (IsEmptyText(ANewPassword))
        return QString::fromUtf8("Necessário informar a nova senha!");
    return {};
}

QString TEmployeePasswordForm::ConfirmationError(const QString& ANewPassword, const QString& AConfirmation)
{
    // The blank test comes on top of the comparison: two blank texts are equal, yet the
    // confirmation still reports an error.
    if (IsEmptyText(AConfirmation) || AConfirmation != ANewPassword)
        return QString::fromUtf8("A confirmação da nova senha não confere!");
    return {};
}

void TEmployeePasswordForm::acOkExecute()
{
    if (!ValidateEdits())
        return;
    // A local copy lets the execute step capture the number and not the form.
    const int employeeId = FEmployeeId;
    // The password lives in the task's state only until the task ends.
    auto password = std::make_shared<QString>(FNewPassword->text());
    // The execute step uses only the copied id and the shared password, since widgets belong to
    // the GUI thread. The password is shared so that the terminate step empties the same string
    // that was sent.
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(); })
        ->SetOnExecute([employeeId, password] { TEmployeeController::UpdateEmployeePassword(employeeId, *password); })
        ->SetOnSuccess([this] {
            // After a failure the editors keep their texts, so the user can try again without
            // retyping.
            FNewPassword->clear();
            FConfirmPassword->clear();
        })
        ->SetOnTerminate([this, password](bool ASuccess) {
            // This step also runs after a failure, so the task's text is emptied and the form
            // unlocked in both cases.
            password->fill(QLatin1Char(' '));
            password->clear();
            UnlockWaitForm();
            if (ASuccess)
                SetModalResult(mrOk);
        })
        ->Execute();
}

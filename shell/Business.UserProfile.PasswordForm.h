#pragma once

#include "Base.DialogForm.h"

class QLineEdit;

// "Alteração de senha": the logged-in user changes his own password (PUT "/users/me/password"). The
// current password must not be blank, the new one neither, and the confirmation must equal the new
// password exactly: a confirmation that ignored case or blanks could not catch the slip it is there for.
// Both passwords are sent exactly as typed. The dialog is locked while the request runs; a refusal of the
// server shows the error and keeps the dialog open; success closes it with OK.
class TUserProfilePasswordForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TUserProfilePasswordForm")

    explicit TUserProfilePasswordForm(QWidget* AOwner = nullptr);

    // The error of each password field for these texts; empty when valid.
    static QString ValidateCurrentPassword(const QString& AText);
    static QString ValidateNewPassword(const QString& AText);
    static QString ValidateNewPasswordConfirm(const QString& ANewPassword, const QString& AConfirm);

    QLineEdit* ctCurrentPassword() const { return FCurrentPassword; }
    QLineEdit* ctNewPassword() const { return FNewPassword; }
    QLineEdit* ctNewPasswordConfirm() const { return FNewPasswordConfirm; }

    void ChangePassword();

protected:
    void FormCreate() override;

private:
    QLineEdit* NewPasswordEdit(const QString& AName, const QString& ACaption);

    QLineEdit* FCurrentPassword = nullptr;
    QLineEdit* FNewPassword = nullptr;
    QLineEdit* FNewPasswordConfirm = nullptr;
};

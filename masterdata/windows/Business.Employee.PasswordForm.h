#pragma once

#include "Base.DialogForm.h"

class QLineEdit;

// "Alteração de senha": a new password for one employee (kept by its Id), typed twice. The confirmation
// must equal the new password exactly (letter case and blanks count); the password travels as typed, and
// neither text is kept after the dialog. The server decides who may set another employee's password.
class TEmployeePasswordForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    TEmployeePasswordForm(QWidget* AOwner, int AEmployeeId);
    VW_CLASS_NAME("TEmployeePasswordForm")

    int EmployeeId() const { return FEmployeeId; }
    QLineEdit* ctNewPassword() const { return FNewPassword; }
    QLineEdit* ctConfirmPassword() const { return FConfirmPassword; }

    // The errors of the two editors (empty when valid).
    static QString NewPasswordError(const QString& ANewPassword);
    static QString ConfirmationError(const QString& ANewPassword, const QString& AConfirmation);

    // OK: when both editors validate, the new password is sent; the dialog closes with OK after success.
    void acOkExecute();

private:
    int FEmployeeId;
    QLineEdit* FNewPassword = nullptr;
    QLineEdit* FConfirmPassword = nullptr;
};

#pragma once

#include "Base.DialogForm.h"

class QLineEdit;

// "Sessão expirada": the server no longer knows the session (it restarted, or the token expired) while
// the user works. The dialog shows the tenant and the login name of the session, fixed, and asks for the
// password only; "Entrar" logs in again with them (the password validated as the start-up window does:
// a blank one is marked and nothing is sent), "Cancelar" gives up. A refused login shows the server's
// message through the central handler and keeps the dialog open with the focus on the password.
//
// A successful login stores the new token and closes the dialog with OK; the password editor is emptied
// whenever the dialog closes, and the password is kept nowhere else.
class TBaseReloginDialogForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TBaseReloginDialogForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseReloginDialogForm"); }

    // The login name of the running session, as typed at its login (set by the login; never a password).
    static void SetSessionLogin(const QString& AEmailOrUsername);
    static QString SessionLogin();

    // Asks for the password of the session over AOwner and logs in again: the new token, or an empty text
    // when the user cancelled. Runs on the UI thread.
    static QString Relogin(QWidget* AOwner);

    QLineEdit* edTenantId() const { return FTenantId; }
    QLineEdit* edEmailOrUsername() const { return FEmailOrUsername; }
    QLineEdit* edPassword() const { return FPassword; }

    void acLoginExecute();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    QLineEdit* AddEdit(const QString& ACaption, const QString& AName);

    QLineEdit* FTenantId = nullptr;
    QLineEdit* FEmailOrUsername = nullptr;
    QLineEdit* FPassword = nullptr;
};

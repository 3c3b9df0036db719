#pragma once

#include "Base.LayoutFrame.h"

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TActivityIndicator;
class TLinkLabel;

// The login card of the start-up window: tenant ("Empresa"), login name and password, "Lembrar-me", the
// login button with its busy indicator and the link to the recovery card.
//
// A login validates all three editors at once (each shows its own mark) and sends nothing unless all
// are valid; the tenant is trimmed and must be one DNS label, as it becomes the first label of the
// server's host name. On success: the token, the remembered login (written with the box checked, never
// with the password; deleted otherwise), the editors emptied, then the success callback. On failure the
// password editor gets the focus and the central handler shows the error.
class TBaseLoginFrame : public TBaseLayoutFrame
{
    Q_OBJECT

public:
    TBaseLoginFrame(QWidget* AOwner, std::function<void()> AOnLoginSuccess, std::function<void()> AOnRecoverActivate);
    QString ClassName() const override { return QStringLiteral("TBaseLoginFrame"); }

    // The remembered login into the editors; with tenant and login name both given, logs in by itself
    // when the file held a password, else focuses the password editor (box checked) or the tenant editor.
    void LoadCredentials();
    // The remembered tenant only (the logout path); focuses the login name editor when there is one.
    void LoadTenantId();
    // Writes the remembered login when the box is checked (no password), else deletes it.
    void SaveCredentials();
    void acLoginExecute();

    // The messages of the three editors ("" when valid). A tenant is valid when, trimmed, it is one DNS
    // label.
    static QString ValidateTenantId(const QString& AText);
    static QString ValidateEmailOrUsername(const QString& AText);
    static QString ValidatePassword(const QString& AText);

    // The width of the start-up window's editors, and a captioned editor of that width added to a column
    // (the recovery frame's editors too).
    static constexpr int EditWidth = 250;
    static QLineEdit* AddEdit(QVBoxLayout* ALayout, QWidget* AParent, const QString& ACaption, const QString& AName);

    QLineEdit* edTenantId() const { return FTenantId; }
    QLineEdit* edEmailOrUsername() const { return FEmailOrUsername; }
    QLineEdit* edPassword() const { return FPassword; }
    QCheckBox* cbRememberMe() const { return FRememberMe; }
    QAction* acLogin() const { return FLogin; }
    QPushButton* btLogin() const { return FLoginButton; }
    TActivityIndicator* ActivityIndicator() const { return FActivityIndicator; }
    TLinkLabel* lbRecover() const { return FRecover; }
    bool IsActive() const { return FActive; }

private:
    void SetActivity(bool AActive);
    bool ValidateEdits();

    std::function<void()> FOnLoginSuccess;
    std::function<void()> FOnRecoverActivate;
    QLineEdit* FTenantId = nullptr;
    QLineEdit* FEmailOrUsername = nullptr;
    QLineEdit* FPassword = nullptr;
    QCheckBox* FRememberMe = nullptr;
    QAction* FLogin = nullptr;
    QPushButton* FLoginButton = nullptr;
    TActivityIndicator* FActivityIndicator = nullptr;
    TLinkLabel* FRecover = nullptr;
    bool FActive = false;
};

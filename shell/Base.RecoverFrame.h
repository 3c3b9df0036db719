#pragma once

#include "Base.LayoutFrame.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TActivityIndicator;
class TLinkLabel;

// The password-recovery card of the start-up window: tenant and login name, "Recuperar senha" and the
// link back to the login card. Only the login name must be given (a blank tenant is sent as no tenant;
// a tenant that is not one DNS label stops the request). Two requests are at least 180 seconds apart,
// counted on a monotonic clock from the start of the previous attempt, failed or not; a request within
// that time shows the wait text and sends nothing.
class TBaseRecoverFrame : public TBaseLayoutFrame
{
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock.
    using TClockFunction = std::function<qint64()>;

    static constexpr int MinSecondsBetweenRequests = 180;

    TBaseRecoverFrame(QWidget* AOwner, std::function<void()> AOnLoginActive);
    QString ClassName() const override { return QStringLiteral("TBaseRecoverFrame"); }

    void acRecoverExecute();
    // Replaces the clock (tests); an empty function restores the steady clock.
    void SetClock(TClockFunction AClock);

    QLineEdit* edTenantId() const { return FTenantId; }
    QLineEdit* edEmailOrUsername() const { return FEmailOrUsername; }
    QAction* acRecover() const { return FRecover; }
    QPushButton* btRecover() const { return FRecoverButton; }
    TLinkLabel* lbLogin() const { return FLogin; }
    QLabel* lbWait() const { return FWait; }
    bool IsActive() const { return FActive; }

private:
    void SetActivity(bool AActive);
    qint64 Now() const;

    std::function<void()> FOnLoginActive;
    TClockFunction FClock;
    std::optional<qint64> FLastRequest;
    QLineEdit* FTenantId = nullptr;
    QLineEdit* FEmailOrUsername = nullptr;
    QAction* FRecover = nullptr;
    QPushButton* FRecoverButton = nullptr;
    TActivityIndicator* FActivityIndicator = nullptr;
    TLinkLabel* FLogin = nullptr;
    QLabel* FWait = nullptr;
    bool FActive = false;
};

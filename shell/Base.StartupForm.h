#pragma once

#include "Base.Form.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class TBaseLoginFrame;
class TBaseRecoverFrame;

// The start-up window: the login window of the system, borderless, 700 x 500. A banner on the left; on
// the right a close button, the logo, the card panel (login card, recovery card) and the about line; the
// server-settings button at the bottom left opens the server-connection dialog. The window is dragged by
// its banner, logo, header and about line.
//
// Showing it loads the remembered login (or, after a logout, SetLoadCredentials(false): the tenant only,
// and the remembered login is deleted). A successful login calls DoLoginSuccess, which descendants use
// to finish the start (the modal result OK closes the window); closing gives Cancel. While LockForLogin
// holds, the window cannot be closed and its buttons and cards are disabled.
class TBaseStartupForm : public TBaseForm
{
    Q_OBJECT

public:
    enum TCard { LoginCard = 0, RecoverCard = 1 };

    explicit TBaseStartupForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseStartupForm"); }

    void SetLoadCredentials(bool AValue) { FLoadCredentials = AValue; }
    bool LoadCredentials() const { return FLoadCredentials; }

    virtual QString GetAboutText() const;
    virtual QString GetLogoResourceName() const { return QStringLiteral("IM_STARTUP_LOGO"); }
    virtual QString GetBannerResourceName() const { return QStringLiteral("IM_STARTUP_BANNER"); }
    virtual void ShowRecoverCard();
    virtual void ShowLoginCard();

    TBaseLoginFrame* LoginFrame() const { return FLoginFrame; }
    TBaseRecoverFrame* RecoverFrame() const { return FRecoverFrame; }
    QStackedWidget* CardPanel() const { return FCardPanel; }
    QAction* acConfig() const { return FConfig; }
    QAction* acClose() const { return FClose; }
    QToolButton* btConfig() const { return FConfigButton; }
    QToolButton* btClose() const { return FCloseButton; }
    QLabel* lbAbout() const { return FAbout; }
    QLabel* Banner() const { return FBanner; }
    QLabel* Logo() const { return FLogo; }
    bool IsLoginLocked() const { return FLoginLocked; }

protected:
    // What to do after a successful login.
    virtual void DoLoginSuccess() = 0;
    // Keeps the window from closing and disables its buttons and both cards (or ends that).
    void LockForLogin(bool ALock);

    void FormCreate() override;
    bool CanCloseForm() override;
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FormShow();
    void LoadLogo();
    void LoadAbout();
    void LoadBanner();
    void LoadFrames();
    void acConfigExecute();
    void acCloseExecute();
    void PlaceConfigButton();

    TBaseLoginFrame* FLoginFrame = nullptr;
    TBaseRecoverFrame* FRecoverFrame = nullptr;
    bool FLoadCredentials = true;
    bool FLoginLocked = false;
    QLabel* FBanner = nullptr;
    QWidget* FContentHeader = nullptr;
    QLabel* FLogo = nullptr;
    QStackedWidget* FCardPanel = nullptr;
    QWidget* FLoginCard = nullptr;
    QWidget* FRecoverCard = nullptr;
    QLabel* FAbout = nullptr;
    QAction* FConfig = nullptr;
    QAction* FClose = nullptr;
    QToolButton* FConfigButton = nullptr;
    QToolButton* FCloseButton = nullptr;
};

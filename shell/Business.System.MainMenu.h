#pragma once

#include "Base.Form.h"
#include "Business.System.MainMenu.Entries.h"

#include <QHash>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QToolButton;
class TBaseStartupForm;
class TCallout;
class TMdiWindowListButton;
class TNavBar;
class TUserProfileMainFrame;

// The main window: a 44-pixel title bar (the menu button on the left, the current-user button on the
// right), the navigation bar on the left, the tabbed area of child windows and the status bar with the
// tenant and the version. The current-user button pops up the current-user panel (profile link, logout).
//
// The navigation entries come from TSystemMainMenuEntries and open their windows by class name through
// the form registry: every click creates a new window; a search window runs modally and is freed when
// its run ends; any other window is shown (a tabbed child when its class is one). An entry whose class
// is not registered stays hidden; the cost entries show only to an employee who manages costs.
//
// Every show (at start and after each new login) updates the status bar, applies the rights, opens the
// dashboard for an employee who manages costs and, when the program was started with "upgraded", the
// release notes.
//
// While the window exists it renews a session that lapses on the server (a request answered 401): the
// re-login dialog asks for the password over the window the user works in, and the request is repeated
// (TRestSession); the windows keep their state and their unsaved edits.
//
// Logout asks first; then the window hides, its child windows close from the last to the first (one that
// refuses to close ends the logout and the window shows again), the token and the global-data cache are
// cleared (nothing is sent to the server), the skin goes back to the default and the start-up window
// runs with the tenant only. A login shows the main window again; otherwise the end of the program is
// requested (ApplicationEndRequested), as it is when the main window closes.
class TSystemMainMenu : public TBaseForm
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TSystemMainMenu")

    explicit TSystemMainMenu(QWidget* AOwner = nullptr);
    ~TSystemMainMenu() override;

    static constexpr int TitleBarHeight = 44;
    static constexpr int NavBarCollapsedWidth = 54;
    static constexpr int NavBarExpandedWidth = 250;

    // The window size for a screen: 60% of its width and 80% of its height (truncated), or none (the
    // window opens maximised) unless both are above the default window size.
    static std::optional<QSize> CalcWindowSize(const QSize& AScreenSize);

    // Builds the start-up window that a logout shows (constructed, not shown); the system's by default.
    using TStartupFormFactory = std::function<std::unique_ptr<TBaseStartupForm>()>;
    void SetStartupFormFactory(TStartupFormFactory AFactory) { FStartupFormFactory = std::move(AFactory); }
    // The command line whose switches the window reads (the application's by default).
    void SetArguments(const QStringList& AArguments) { FArguments = AArguments; }

    // The action of a navigation entry by its name ("acPartner", "nbgDashboard"); null when none.
    QAction* MenuAction(const QString& AActionName) const;
    // Opens the window of an entry, as a click on it does: the window shown, or null for a search window
    // (freed after its modal run) and for a class that is not registered.
    TBaseForm* OpenMenuEntry(const TSystemMainMenuEntry& AEntry);

    void UpdateStatusBar();
    void ApplyMenuRights();
    void ConfirmLogout();
    void Logout();
    void ShowUserProfile();
    // A lapsed session: while the window is shown (not during a logout), asks for the password again in
    // the re-login dialog; the new token, or an empty text (cancelled, or not now). UI thread.
    QString RenewSession(const QString& AExpiredToken);

    QWidget* TitleBar() const { return FTitleBar; }
    QToolButton* btMenu() const { return FMenuButton; }
    QToolButton* btCurrentUser() const { return FCurrentUserButton; }
    QAction* acMenu() const { return FMenu; }
    QAction* acCurrentUser() const { return FCurrentUser; }
    TNavBar* NavBar() const { return FNavBar; }
    QMdiArea* MdiArea() const { return FMdiArea; }
    // The button at the end of the tab bar that lists the open windows.
    TMdiWindowListButton* btWindowList() const { return FWindowList; }
    QStatusBar* StatusBar() const { return FStatusBar; }
    QLabel* StatusConnection() const { return FStatusConnection; }
    QLabel* StatusVersion() const { return FStatusVersion; }
    TCallout* CurrentUserPopup() const { return FCurrentUserPopup; }
    QWidget* CurrentUserPanel() const { return FCurrentUserPanel; }
    TUserProfileMainFrame* UserProfileFrame() const { return FUserProfileFrame; }

    void SkinChanged(TSkinNameEnum ASkin) override;

signals:
    // The user closed the main window or cancelled the start-up window after a logout.
    void ApplicationEndRequested();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void SetupMainWindow();
    void SetupNavBar();
    void SetupStatusBar();
    void SetupTabbedMdi();
    void LoadFrames();
    void FormShow();
    void UpdateCaption();
    void acMenuExecute();
    void acCurrentUserExecute();
    void CloseCurrentUserPopup();
    // Closes every child window, the last opened first; false when one refused.
    bool CloseChildWindows();

    QWidget* FTitleBar = nullptr;
    QToolButton* FMenuButton = nullptr;
    QToolButton* FCurrentUserButton = nullptr;
    QAction* FMenu = nullptr;
    QAction* FCurrentUser = nullptr;
    TNavBar* FNavBar = nullptr;
    QMdiArea* FMdiArea = nullptr;
    TMdiWindowListButton* FWindowList = nullptr;
    QMetaObject::Connection FActiveTitleConnection;
    QStatusBar* FStatusBar = nullptr;
    QLabel* FStatusConnection = nullptr;
    QLabel* FStatusVersion = nullptr;
    TCallout* FCurrentUserPopup = nullptr;
    QWidget* FCurrentUserPanel = nullptr;
    TUserProfileMainFrame* FUserProfileFrame = nullptr;
    QHash<QString, QAction*> FMenuActions;
    QHash<QString, int> FGroupIndexes;
    TStartupFormFactory FStartupFormFactory;
    QStringList FArguments;
    bool FLoggingOut = false;
};

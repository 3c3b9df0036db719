/*
 * Runs the main window: the constructor creates the widgets and registers the session renewer, and
 * FormCreate fills them from the entry table and sets up the tabbed area. Navigation actions lead
 * to OpenMenuEntry, which creates windows by class name through the form registry. ApplyMenuRights
 * decides which entries can be used and runs again in FormShow, since another employee may have
 * logged in. Logout hides this same window, runs a start-up window and shows it again, while
 * FLoggingOut keeps showEvent and RenewSession inactive. The end of the program is requested by
 * the ApplicationEndRequested signal.
 */
#include "Business.System.MainMenu.h"

#include "Base.FormRegistry.h"
#include "Base.MdiChildForm.h"
#include "Base.Relogin.DialogForm.h"
#include "Business.System.MainMenu.WindowList.h"
#include "Business.GlobalData.h"
#include "Business.System.StartupForm.h"
#include "Business.UserProfile.MainFrame.h"
#include "Frontend.Application.h"
#include "Frontend.CmdLine.h"
#include "Frontend.Consts.h"
#include "Zo.Dialogs.h"
#include "Zo.ResourceUtils.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Session.h"
#include "Zo.RestClient.h"
#include "Zo.Skin.h"
#include "Zo.UpgraderClient.Consts.h"
#include "Zo.Widgets.Callout.h"
#include "Zo.Widgets.NavBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Enter presses the focused tool button, as Space does.
class TEnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key after the click, so it does not travel on to the window.
    // Other keys, and watched objects that are not buttons, pass through unchanged.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (auto* button = qobject_cast<QAbstractButton*>(AWatched);
                button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                button->click();
                return true;
            }
        }
        return false;
    }
};

// One filter without state serves the title buttons; it belongs to the application object and is
// deleted with it.
QObject* EnterPresses()
{
    static auto* filter = new TEnterPresses(qApp);
    return filter;
}

QToolButton* NewTitleButton(QWidget* AParent, QAction* AAction, const QString& AName)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(AName);
    button->setDefaultAction(AAction);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // In the window's Tab chain; Space and Enter press it (a click leaves the focus where it was).
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(EnterPresses());
    button->setIconSize(QSize(28, 28));
    button->setFixedSize(TSystemMainMenu::TitleBarHeight, TSystemMainMenu::TitleBarHeight);
    return button;
}

// Three bars in the colour given.
QIcon HamburgerIcon(const QColor& AColor)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AColor, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (const int y : {8, 14, 20})
        painter.drawLine(QPointF(5, y), QPointF(23, y));
    return QIcon(pixmap);
}

// A head and shoulders in the colour given.
QIcon UserIcon(const QColor& AColor)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1, 1, 26, 26));
    painter.setBrush(AColor);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(9.5, 6, 9, 9));
    // QPainter counts angles in sixteenths of a degree, so 180 * 16 draws the upper half of the
    // ellipse, the shoulders.
    painter.drawPie(QRectF(6, 16, 16, 14), 0, 180 * 16);
    return QIcon(pixmap);
}

// Three bars of a chart on a base line: the dashboard's own picture.
QIcon DashboardIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor colors[] = {QColor(0x2e, 0x86, 0xde), QColor(0x27, 0xae, 0x60), QColor(0xf3, 0x9c, 0x12)};
    const int heights[] = {12, 22, 16};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colors[i]);
        // The bars share a bottom edge at y 27, just above the base line at 28. The second one, 22
        // high, starts at x 5 + 8 = 13 and y 27 - 22 = 5.
        painter.drawRoundedRect(QRectF(5 + i * 8, 27 - heights[i], 6, heights[i]), 1.5, 1.5);
    }
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3, 28), QPointF(29, 28));
    return QIcon(pixmap);
}

// The picture of a navigation group, by its caption.
QIcon GroupIcon(const QStyle* AStyle, const QString& AGroup)
{
    if (AGroup == QLatin1String("Dashboard"))
        return DashboardIcon();
    static const QList<QPair<QString, QStyle::StandardPixmap>> icons = {
        {QString::fromUtf8("Produção"), QStyle::SP_FileDialogListView},
        {QStringLiteral("Cadastros"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Follow up"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("Empresa"), QStyle::SP_DirHomeIcon},
    };
    for (const auto& [group, icon] : icons)
        if (group == AGroup)
            return AStyle->standardIcon(icon);
    // Reached by a caption without a picture of its own, as "Sobre" is, and by a new group until
    // it is added to the list.
    return AStyle->standardIcon(QStyle::SP_MessageBoxInformation);
}

} // namespace

TSystemMainMenu::TSystemMainMenu(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("SystemMainMenu"));
    // Kept in a member, so FormShow reads this copy and not the live command line.
    FArguments = QCoreApplication::arguments();
    // Logout gets its start-up window from this function, so another TBaseStartupForm descendant
    // can be put in its place without changing Logout.
    FStartupFormFactory = [] { return std::unique_ptr<TBaseStartupForm>(TBaseForm::Create<TSystemStartupForm>()); };

    FMenu = ActionList()->AddAction(
        QStringLiteral("Menu"), [this] { acMenuExecute(); }, QStringLiteral("acMenu"));
    FCurrentUser = ActionList()->AddAction(
        QString::fromUtf8("Usuário"), [this] { acCurrentUserExecute(); }, QStringLiteral("acCurrentUser"));

    FTitleBar = new QWidget(this);
    FTitleBar->setObjectName(QStringLiteral("TitleBar"));
    FTitleBar->setAttribute(Qt::WA_StyledBackground);
    FTitleBar->setFixedHeight(TitleBarHeight);
    auto* titleLayout = new QHBoxLayout(FTitleBar);
    titleLayout->setContentsMargins(5, 0, 5, 0);
    titleLayout->setSpacing(0);
    FMenuButton = NewTitleButton(FTitleBar, FMenu, QStringLiteral("btMenu"));
    FCurrentUserButton = NewTitleButton(FTitleBar, FCurrentUser, QStringLiteral("btCurrentUser"));
    titleLayout->addWidget(FMenuButton);
    titleLayout->addStretch(1);
    titleLayout->addWidget(FCurrentUserButton);
    RootLayout()->addWidget(FTitleBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    FNavBar = new TNavBar(this);
    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("TabbedMdiManager"));
    body->addWidget(FNavBar);
    body->addWidget(FMdiArea, 1);
    RootLayout()->addLayout(body, 1);

    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setSizeGripEnabled(false);
    FStatusConnection = new QLabel(FStatusBar);
    FStatusConnection->setObjectName(QStringLiteral("StatusConnection"));
    FStatusVersion = new QLabel(FStatusBar);
    FStatusVersion->setObjectName(QStringLiteral("StatusVersion"));
    RootLayout()->addWidget(FStatusBar);

    FCurrentUserPopup = new TCallout(this);
    FCurrentUserPopup->setObjectName(QStringLiteral("CurrentUserPopup"));
    FCurrentUserPanel = new QWidget;
    FCurrentUserPanel->setObjectName(QStringLiteral("CurrentUserPanel"));
    FCurrentUserPanel->setFixedSize(325, 160);
    FCurrentUserPopup->SetContent(FCurrentUserPanel);

    // A session that lapses while the user works here is renewed in place, the windows kept as they are.
    QPointer<TSystemMainMenu> self(this);
    // The renewer is registered under this window as its key, and the destructor removes it by the
    // same key. The guarded pointer answers with an empty token if the window is already gone.
    TRestSession::SetRenewer(
        this, [self](const QString& AExpiredToken) { return self ? self->RenewSession(AExpiredToken) : QString(); });
}

TSystemMainMenu::~TSystemMainMenu()
{
    TRestSession::ClearRenewer(this);
    // The children are destroyed after this window: their signals must not reach it any more.
    FMdiArea->disconnect(this);
    // This connection starts at a child window and not at the area, so the disconnect above does
    // not cover it.
    disconnect(FActiveTitleConnection);
    // The shared area is cleared only while it is still this window's own; a main window created
    // later may have set another.
    if (TBaseMdiChildForm::MdiArea() == FMdiArea)
        TBaseMdiChildForm::SetMdiArea(nullptr);
}

// Takes 60 % of the screen's width and 80 % of its height: 1920 x 1080 gives 1152 x 864. Both
// results must exceed the default window size; when either is equal or smaller there is no size,
// and SetupMainWindow maximizes the window instead.
std::optional<QSize> TSystemMainMenu::CalcWindowSize(const QSize& AScreenSize)
{
    const double width = AScreenSize.width();
    const double height = AScreenSize.height();
    const int newWidth = static_cast<int>(std::trunc(width - width * 0.4));
    const int newHeight = static_cast<int>(std::trunc(height - height * 0.2));
    if (newWidth <= TFrontendConsts::DefaultWindowWidth() || newHeight <= TFrontendConsts::DefaultWindowHeight())
        return std::nullopt;
    return QSize(newWidth, newHeight);
}

// The order matters inside the steps: SetupNavBar fills the action map before it applies the
// rights, and SetupTabbedMdi publishes the area that tabbed children use, before the window is
// shown and opens any.
void TSystemMainMenu::FormCreate()
{
    TBaseForm::FormCreate();
    SetupMainWindow();
    SetupNavBar();
    SetupStatusBar();
    SetupTabbedMdi();
    UpdateStatusBar();
    LoadFrames();
}

void TSystemMainMenu::SetupMainWindow()
{
    setWindowTitle(TFrontendConsts::AppTitle());
    // Tool windows (report preview and designer, import-scheme editor) take this window's size.
    TBaseForm::SetApplicationMainWindow(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen there is no size either, so the window is maximized.
    const std::optional<QSize> size = screen ? CalcWindowSize(screen->geometry().size()) : std::nullopt;
    if (size) {
        resize(*size);
        // The size comes from the whole screen, but the centre from the area left free by task
        // bars and panels.
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TSystemMainMenu::SetupNavBar()
{
    FNavBar->SetWidths(NavBarCollapsedWidth, NavBarExpandedWidth);
    FNavBar->SetExpanded(false);
    for (const TSystemMainMenuEntry& entry : TSystemMainMenuEntries::Entries()) {
        // The first entry of a group creates it and later ones find its index in the map, so the
        // bar's groups follow the order of the table.
        if (!FGroupIndexes.contains(entry.Group)) {
            const int index = FNavBar->AddGroup(entry.Group, GroupIcon(style(), entry.Group), entry.AlignBottom);
            FGroupIndexes.insert(entry.Group, index);
        }
        const int group = FGroupIndexes.value(entry.Group);
        // The handler keeps a pointer into the static entry list, which outlives this window, and
        // so needs no copy of the entry.
        const TSystemMainMenuEntry* row = &entry;
        QAction* action = ActionList()->AddAction(
            entry.IsGroupAction() ? entry.Group : entry.Caption, [this, row] { OpenMenuEntry(*row); },
            entry.ActionName);
        FMenuActions.insert(entry.ActionName, action);
        if (entry.IsGroupAction()) {
            FNavBar->SetGroupAction(group, action);
            if (QWidget* button = FNavBar->GroupButton(group))
                button->setObjectName(entry.ActionName);
        } else {
            // The first two letters of the action name are replaced: "acPartner" gives a button
            // named "btPartner". Names in the table must keep a prefix of two letters for this to
            // work.
            FNavBar->AddItem(group, action, QStringLiteral("bt") + entry.ActionName.mid(2));
        }
    }
    // Tab goes from the menu button through the navigation bar, top to bottom, to the current-user button.
    QWidget* previous = FMenuButton;
    for (QWidget* button : FNavBar->Buttons()) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, FCurrentUserButton);
    ApplyMenuRights();
}

void TSystemMainMenu::SetupStatusBar()
{
    FStatusConnection->setMinimumWidth(100);
    FStatusVersion->setMinimumWidth(100);
    FStatusVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FStatusBar->addWidget(FStatusConnection, 1);
    FStatusBar->addPermanentWidget(FStatusVersion);
}

void TSystemMainMenu::SetupTabbedMdi()
{
    // Tabbed view comes before the window-list button is created below, because its constructor
    // looks for the tab bar that this view brings.
    FMdiArea->setViewMode(QMdiArea::TabbedView);
    FMdiArea->setTabsClosable(true);
    FMdiArea->setTabsMovable(true);
    FMdiArea->setDocumentMode(true);
    FMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    TBaseMdiChildForm::SetMdiArea(FMdiArea);
    FWindowList = new TMdiWindowListButton(FMdiArea);
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* AActive) {
        // The caption follows the active child, also when the child renames itself (a record loaded).
        disconnect(FActiveTitleConnection);
        // The handler has just dropped the connection to the previous child, so at most one
        // child's title is followed. When no window is active there is nothing to connect, and the
        // caption falls back to the program's title.
        if (QWidget* child = AActive ? AActive->widget() : nullptr)
            FActiveTitleConnection = connect(child, &QWidget::windowTitleChanged, this, [this] { UpdateCaption(); });
        UpdateCaption();
    });
}

void TSystemMainMenu::LoadFrames()
{
    // The profile frame sits in the popup's panel and asks for the profile window or the logout
    // through these two callbacks.
    FUserProfileFrame = TBaseFrame::Create<TUserProfileMainFrame>(
        FCurrentUserPanel, [this] { ShowUserProfile(); }, [this] { ConfirmLogout(); });
}

void TSystemMainMenu::UpdateCaption()
{
    // The mask "[MainFormCaption] - [ChildFormCaption]".
    const QString main = TFrontendConsts::AppTitle();
    const QMdiSubWindow* active = FMdiArea->activeSubWindow();
    const QWidget* child = active ? active->widget() : nullptr;
    // A child without a title adds no dangling separator; the program's title then stands alone.
    if (child && !child->windowTitle().isEmpty())
        setWindowTitle(main + QStringLiteral(" - ") + child->windowTitle());
    else
        setWindowTitle(main);
}

void TSystemMainMenu::UpdateStatusBar()
{
    FStatusConnection->setText(TFrontendConsts::GetConnectionInfo());
    FStatusVersion->setText(TFrontendConsts::GetVersionInfo());
}

void TSystemMainMenu::ApplyMenuRights()
{
    const bool costRight = EmployeeManagesCosts();
    for (const TSystemMainMenuEntry& entry : TSystemMainMenuEntries::Entries()) {
        QAction* action = FMenuActions.value(entry.ActionName);
        if (!action)
            continue;
        // Both conditions must hold. Without the cost right "acEmployees" disappears while
        // "acPartner" stays, provided its class is registered.
        const bool allowed = TFormRegistry::IsRegistered(entry.ClassName) && (!entry.NeedsCostRight || costRight);
        action->setVisible(allowed);
        // Hiding takes the entry out of view; disabling also stops the action from being triggered
        // by code.
        action->setEnabled(allowed);
        // An entry that is its own group has no item in the bar, so the group button itself has to
        // be shown or hidden.
        if (entry.IsGroupAction())
            FNavBar->SetGroupVisible(FGroupIndexes.value(entry.Group), allowed);
    }
}

// Gives null for a name that is not in the menu.
QAction* TSystemMainMenu::MenuAction(const QString& AActionName) const { return FMenuActions.value(AActionName); }

// Returns the window it opened, or null when the class is not registered or a modal search has
// already ended. Search windows block here until closed; the other kind returns at once.
TBaseForm* TSystemMainMenu::OpenMenuEntry(const TSystemMainMenuEntry& AEntry)
{
    // FormShow comes here directly, without going through an action, so the hidden state of the
    // entry does not protect this call.
    if (!TFormRegistry::IsRegistered(AEntry.ClassName))
        return nullptr;
    FNavBar->ClosePopup();
    CloseCurrentUserPopup();
    if (AEntry.Kind == TMainMenuOpenKind::Search) {
        // The search window's own record windows are tabbed children of this window, not of the search.
        const std::unique_ptr<TBaseForm> form(TFormRegistry::Create(AEntry.ClassName, this));
        // The unique_ptr deletes the form after its modal run. If closing deleted it as well, it
        // would be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ShowModal();
        return nullptr;
    }
    TBaseForm* form = TFormRegistry::Create(AEntry.ClassName, this);
    // A window of its own is freed when it closes. Tabbed children keep the setting they were
    // created with.
    if (!qobject_cast<TBaseMdiChildForm*>(form))
        form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

void TSystemMainMenu::showEvent(QShowEvent* AEvent)
{
    TBaseForm::showEvent(AEvent);
    // Restoring a minimized window is a spontaneous show and opens nothing. FLoggingOut is still
    // set when a refused logout brings the window back, so the start-up windows are not opened
    // again then; after a new login it is cleared first and FormShow runs.
    if (AEvent->spontaneous() || FLoggingOut)
        return;
    TDialogs::Protect([this] { FormShow(); });
}

void TSystemMainMenu::FormShow()
{
    UpdateStatusBar();
    ApplyMenuRights();
    // The lookups here are dereferenced without a check, so "nbgDashboard" and "nbgAbout" must
    // remain action names in the entry table.
    if (EmployeeManagesCosts())
        OpenMenuEntry(*TSystemMainMenuEntries::FindByAction(QStringLiteral("nbgDashboard")));
    if (FindCmdLineSwitch(TUpgraderClientConsts::UpgradedParamName(), FArguments))
        OpenMenuEntry(*TSystemMainMenuEntries::FindByAction(QStringLiteral("nbgAbout")));
}

void TSystemMainMenu::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseForm::SkinChanged(ASkin);
    const QColor background = TSkinColors::GetHamburgerMenuBackgroundColor();
    // The glyphs of the title bar in white or black, whichever stands out on it.
    const QColor text = background.lightness() < 140 ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20);
    // The buttons stay flat on the bar: hovered and pressed they only tint it in the glyphs' colour.
    const QString tint = QStringLiteral("rgba(%1, %2, %3, %4)").arg(text.red()).arg(text.green()).arg(text.blue());
    // The tint still has its alpha open, and the two values fill it on a scale of 255: 28 is about
    // 11 % for hovering, 56 about 22 % for pressing. With white glyphs the hover colour is
    // rgba(255, 255, 255, 28).
    FTitleBar->setStyleSheet(QStringLiteral("#TitleBar { background: %1; } "
                                            "#TitleBar QToolButton { border: none; border-radius: 4px; "
                                            "background: transparent; } "
                                            "#TitleBar QToolButton:hover { background: %2; } "
                                            "#TitleBar QToolButton:pressed { background: %3; }")
                                 .arg(background.name(), tint.arg(28), tint.arg(56)));
    FNavBar->SetBackgroundColor(background);
    // The glyphs are painted into pixmaps in a fixed colour, so a change of skin needs new icons.
    FMenu->setIcon(HamburgerIcon(text));
    FCurrentUser->setIcon(UserIcon(text));
}

void TSystemMainMenu::acMenuExecute() { FNavBar->Toggle(); }

void TSystemMainMenu::acCurrentUserExecute()
{
    if (FCurrentUserPopup->IsPopped())
        FCurrentUserPopup->ClosePopup();
    else
        FCurrentUserPopup->Popup(FCurrentUserButton);
}

void TSystemMainMenu::CloseCurrentUserPopup()
{
    if (FCurrentUserPopup->IsPopped())
        FCurrentUserPopup->ClosePopup();
}

void TSystemMainMenu::ShowUserProfile()
{
    CloseCurrentUserPopup();
    // An unregistered profile window makes the request end quietly, as in OpenMenuEntry.
    if (!TFormRegistry::IsRegistered(QStringLiteral("TUserProfileMainForm")))
        return;
    TBaseForm* form = TFormRegistry::Create(QStringLiteral("TUserProfileMainForm"), this);
    form->show();
}

// Returns the token to go on with, or an empty string when this window does not renew: during a
// logout or while it is hidden.
QString TSystemMainMenu::RenewSession(const QString& AExpiredToken)
{
    // The start-up window's requests (the login and the reads after it) keep their own answers.
    if (FLoggingOut || !isVisible())
        return {};
    // Several requests can fail with the same old token. If two fail with A and the first renewal
    // leaves B in the container, the second call sees that B differs from A and returns it without
    // asking the user again.
    const QString current = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
    if (!current.isEmpty() && current != AExpiredToken)
        return current;
    CloseCurrentUserPopup();
    // Over whatever modal window the user works in (a search window), else over the main window.
    QWidget* owner = QApplication::activeModalWidget();
    // With the modal window as owner the dialog stands above it and can be used; over the main
    // window it would lie behind a search window that blocks input.
    return TBaseReloginDialogForm::Relogin(owner ? owner : this);
}

void TSystemMainMenu::ConfirmLogout()
{
    CloseCurrentUserPopup();
    const bool confirmed =
        TDialogs::NewQuestion()
            ->SetContent(QStringLiteral("Deseja realmente realizar o logout?"))
            .AddFooterNote(TDialogsKindEnum::Warning, QString::fromUtf8("Todo o trabalho não salvo será perdido."))
            .ShowModal()
            .IsPositiveResult();
    if (confirmed)
        Logout();
}

// Answers false at the first window that refuses to close. Windows closed before that stay closed,
// so a cancelled logout or exit can leave fewer windows open than before.
bool TSystemMainMenu::CloseChildWindows()
{
    // Tabbed children and the windows of their own that the menu opened, the last opened first.
    QList<QWidget*> children;
    for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        children.append(sub);
    for (QObject* object : this->children()) {
        // Child widgets inside this window and forms that are not visible are passed over; only
        // visible top-level forms need to be asked.
        auto* form = qobject_cast<TBaseForm*>(object);
        if (form && form->isWindow() && form->isVisible())
            children.append(form);
    }
    // The list holds the tabs first and the separate windows after them, and is walked backwards.
    // With tabs A and B and a separate window C, the order is C, B, A.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        // Closing one window can destroy another from the list; the guarded pointer then turns
        // null and the entry is skipped.
        QPointer<QWidget> child(children.at(i));
        if (child && !child->close())
            return false;
    }
    return true;
}

// Swaps the user without ending the program. The children close first, because one of them may
// refuse while the session is still intact; after that the token, the global data and the skin are
// reset and there is no way back to the old session.
void TSystemMainMenu::Logout()
{
    FLoggingOut = true;
    // Clears the flag on each way out, the early return and an exception included. A flag left set
    // would stop later shows from running FormShow and sessions from being renewed.
    struct TEnd
    {
        bool& Flag;
        ~TEnd() { Flag = false; }
    } end{FLoggingOut};
    // The window comes back as it was: maximized stays maximized (a plain show after the hide would not
    // say so to the window manager), a normal window keeps its size.
    const Qt::WindowStates state = windowState() & ~Qt::WindowMinimized;
    const auto showAgain = [this, state] {
        setWindowState(state);
        show();
    };
    hide();
    // On a refusal the window returns with the same user, since nothing of the session has been
    // touched yet.
    if (!CloseChildWindows()) {
        showAgain();
        return;
    }
    // Nothing is sent to the server: the token is forgotten here and the next login brings a new one.
    TRestClient::SetAuthToken(QString());
    ClearGlobalData();
    TSkin::SetDefaultSkin();
    // Stays at cancel unless the start-up window reports a login. The block below destroys that
    // window before this one is shown again.
    int result = mrCancel;
    {
        const std::unique_ptr<TBaseStartupForm> startup = FStartupFormFactory();
        // Has to follow the creation, because the start-up window's FormCreate sets the value to
        // true.
        startup->SetLoadCredentials(false);
        result = startup->ShowModal();
    }
    // Cleared by hand before the window is shown, so showEvent runs FormShow and applies the new
    // employee's rights.
    FLoggingOut = false;
    // A login does not count when the server settings were changed in the meantime: the requested
    // end of the program takes precedence.
    if (result == mrOk && !TFrontendApplication::TerminateRequested())
        showAgain();
    else
        emit ApplicationEndRequested();
}

void TSystemMainMenu::closeEvent(QCloseEvent* AEvent)
{
    // The children are asked first, and one refusal keeps the main window open.
    if (!CloseChildWindows()) {
        AEvent->ignore();
        return;
    }
    TBaseForm::closeEvent(AEvent);
    // The base class may still turn the close down, so the end is requested only after the event
    // has been accepted.
    if (AEvent->isAccepted())
        emit ApplicationEndRequested();
}

/*
 * Drives the shell's main window through its menu actions, buttons and dialogs against a test
 * server, and also checks the release-notes text, the formatted-text converter and the main data
 * module. Menu entries open lightweight windows registered under the real class names; these log
 * themselves in the shared list behind Opened(), and tests compare that log with the children of
 * the MDI area. The employee, the user profile, the skin and the login token are process-wide, so
 * a test sets them before it shows the main window. init() starts a new server, signs in, empties
 * the log and registers the classes again; cleanup() takes the shared state back.
 */
#include "Base.DialogForm.h"
#include "Base.FormRegistry.h"
#include "Base.Frame.h"
#include "Base.MdiChildForm.h"
#include "Business.GlobalData.h"
#include "Base.LoginFrame.h"
#include "Business.System.MainMenu.h"
#include "Business.System.MainMenu.WindowList.h"
#include "Business.System.MainModule.h"
#include "Business.System.StartupForm.h"
#include "Business.UserProfile.PasswordForm.h"
#include "Business.System.ReleaseForm.h"
#include "Business.UserProfile.MainForm.h"
#include "Business.UserProfile.MainFrame.h"
#include "Controller.UserProfile.h"
#include "Zo.Widgets.Callout.h"
#include "Zo.Components.FormattedText.h"
#include "Zo.Async.Thread.h"
#include "Zo.Json.Utils.h"
#include "Frontend.Application.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Shell.Windows.Registration.h"
#include "VorlanWin.Registration.h"
#include "Zo.AppUtils.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Impl.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.h"
#include "Zo.Widgets.NavBar.h"
#include "shell_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimer>

namespace {

// Upper limit in milliseconds for the polled waits on loads, server requests and window states,
// not a fixed delay.
constexpr int WaitMs = 30000;

// What the stand-in windows of the menu's classes went through.
struct TOpened
{
    // Filled by the constructors, so a window that is created but never shown is listed too.
    QStringList Created; // class names, in order
    // Guarded pointers without ownership: an entry turns null when its window is destroyed, which
    // is how a test tells a freed window from a hidden one.
    QList<QPointer<QWidget>> Windows;
};

// The list is built at the first call and then lives until the process ends. init() assigns an
// empty value before each test, so entries do not carry over from one test to the next.
TOpened& Opened()
{
    static TOpened opened;
    return opened;
}

// A tabbed child window standing in for a window class of the menu.
class TStandInChildForm : public TBaseMdiChildForm
{
public:
    // The title is the class name, so the caption of the main window can be predicted from the
    // entry that was triggered, for example "Vorlan Win - TTimesheetManagementMainForm".
    TStandInChildForm(QWidget* AOwner, const QString& AClassName) : TBaseMdiChildForm(AOwner), FClassName(AClassName)
    {
        setWindowTitle(AClassName);
        Opened().Created.append(AClassName);
        Opened().Windows.append(this);
    }
    // One C++ class plays many window classes; the name handed in at creation is what
    // ChildClasses() reads back.
    QString ClassName() const override { return FClassName; }

    // When set, the window refuses to close.
    bool FRefuseClose = false;

protected:
    // The refusal is looked at first, so the base class is not asked at all while FRefuseClose is
    // set. Otherwise the base class alone decides.
    bool CanCloseForm() override { return !FRefuseClose && TBaseMdiChildForm::CanCloseForm(); }

private:
    QString FClassName;
};

// A search window that ends its modal run as soon as it shows.
class TStandInSearchForm : public TBaseDialogForm
{
public:
    TStandInSearchForm(QWidget* AOwner, const QString& AClassName) : TBaseDialogForm(AOwner), FClassName(AClassName)
    {
        Opened().Created.append(AClassName);
        Opened().Windows.append(this);
    }
    QString ClassName() const override { return FClassName; }

protected:
    // The result is set from a zero timer, once control is back in the event loop, and not in the
    // middle of the show itself. With the window as the timer's context, the call is dropped if
    // the window is destroyed before the timer fires.
    void showEvent(QShowEvent* AEvent) override
    {
        TBaseDialogForm::showEvent(AEvent);
        QTimer::singleShot(0, this, [this] { SetModalResult(mrCancel); });
    }

private:
    QString FClassName;
};

// A search entry gets the dialog that ends by itself, because a modal run that waits for a user
// would hold up the test. Other kinds get the tabbed child.
void RegisterStandIn(const TSystemMainMenuEntry& AEntry)
{
    // A copy of its own, captured by value in the factories, which live on in the registry after
    // this function has returned.
    const QString name = AEntry.ClassName;
    if (AEntry.Kind == TMainMenuOpenKind::Search)
        TFormRegistry::RegisterFactory(name, [name](QWidget* AOwner) -> TBaseForm* {
            return TBaseForm::Create<TStandInSearchForm>(AOwner, name);
        });
    else
        TFormRegistry::RegisterFactory(
            name, [name](QWidget* AOwner) -> TBaseForm* { return TBaseForm::Create<TStandInChildForm>(AOwner, name); });
}

// Every class of the menu stands in, except the program's own windows and those listed (unregistered).
void RegisterStandIns(const QStringList& AExcept = {})
{
    // Runs before the loop, so that the loop has the last word on each name it handles.
    // TSystemReleaseForm is skipped there and keeps its real window, which the release-notes tests
    // need.
    RegisterShellWindowsClasses();
    for (const TSystemMainMenuEntry& entry : TSystemMainMenuEntries::Entries()) {
        if (entry.ClassName == "TSystemReleaseForm")
            continue;
        if (AExcept.contains(entry.ClassName))
            TFormRegistry::Unregister(entry.ClassName);
        else
            RegisterStandIn(entry);
    }
}

// Three states: -1 holds no employee, 0 holds one without the right to manage costs, 1 holds one
// with it. costRights() expects the first two to look the same in the menu.
void SetEmployee(int AManagesCosts) // -1: none held
{
    if (AManagesCosts < 0) {
        EmployeeGlobalData().SetData(nullptr);
        return;
    }
    TEmployeeDto employee;
    employee.FFirstName = QStringLiteral("Ana");
    employee.FManagesCosts = AManagesCosts == 1;
    EmployeeGlobalData().SetData(&employee);
}

// QMdiArea has no accessor for the tab bar it makes in tabbed view, so it is looked up as a child.
// The search stays with direct children so that a tab bar inside one of the opened windows is not
// taken for it.
QTabBar* TabBar(const TSystemMainMenu* AMain)
{
    return AMain->MdiArea()->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Once the window list pops up: records its entries (the checked one marked " (active)") into AListed and
// clicks the entry titled AChoice.
void ChooseFromWindowList(TSystemMainMenu* AMain, const QString& AChoice, QStringList* AListed)
{
    // Call this before the click that opens the list. The work is done by a timer while the menu
    // is up, and callers read AListed as soon as their click returns, so the list must stay alive
    // until then.
    AListed->clear();
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, AMain, AChoice, AListed] {
        // With no popup open, or one that is not the window list, the tick does nothing and the
        // next one looks again 10 ms later.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu != AMain->btWindowList()->WindowMenu())
            return;
        // Stopped before the click below, which can run further events, so that a second tick
        // cannot handle the same menu again. The timer is inside its own signal here, hence the
        // deferred deletion.
        timer->stop();
        timer->deleteLater();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            // A menu shows a single ampersand only when it is written twice, so "Custos && preços"
            // is turned back into "Custos & preços" before it is recorded and compared with the
            // window title.
            const QString text = action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
            AListed->append(text + (action->isChecked() ? QStringLiteral(" (active)") : QString()));
            // The loop goes on after a match because the whole list is to be recorded. With equal
            // titles the last one would be clicked, so callers choose a title that occurs once.
            if (text == AChoice)
                chosen = action;
        }
        // The entry is clicked at its place in the menu, as a user would do it. Without a match
        // the menu is closed, so that it does not stay open waiting for a choice.
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    timer->start();
}

// Creation order does not change when another child is activated or a tab is moved, so
// expectations can be written in the order of the clicks. Children whose widget is not a TBaseForm
// are left out.
QStringList ChildClasses(const TSystemMainMenu* AMain)
{
    QStringList names;
    for (QMdiSubWindow* sub : AMain->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* form = qobject_cast<TBaseForm*>(sub->widget()))
            names.append(form->ClassName());
    return names;
}

// Newest first: a count of 15 gives 1.0.15 down to 1.0.1, and 0 gives an empty array. The day is i
// % 28 + 1 with two digits, so release 15 is dated 2024-01-16 and release 28 wraps to 2024-01-01,
// which keeps each date valid.
QJsonArray Releases(int ACount)
{
    QJsonArray releases;
    for (int i = ACount; i >= 1; --i)
        releases.append(
            QJsonObject{{"Version", QString("1.0.%1").arg(i)},
                        {"Date", QString("2024-01-%1").arg(i % 28 + 1, 2, 10, QChar('0'))},
                        {"Items", QJsonArray{QJsonObject{{"Id", QString("VW-%1").arg(i)}, {"Description", "Item"}}}}});
    return releases;
}

QByteArray Json(const QJsonArray& AArray) { return QJsonDocument(AArray).toJson(QJsonDocument::Compact); }

// Goes through the JSON loader instead of filling the objects by hand, so the rendering tests
// start from text with its dates and nested items still to be read.
std::unique_ptr<TReleaseList> ReleaseList(const QByteArray& AJson)
{
    auto list = std::make_unique<TReleaseList>();
    TJsonUtils::LoadObjectFromUtf8(*list, AJson);
    return list;
}

} // namespace

// Slots ending in _data supply rows to the slot of the same name. Qt Test calls init() and
// cleanup() around each row as well, so rows do not share a server, a login or the log of opened
// windows.
class TMainWindowTest : public TWindowTestBase
{
    Q_OBJECT

    QTemporaryDir FConfigHome;
    // Made anew in init() and released at the end of cleanup(), so scripted answers and recorded
    // requests belong to one test.
    std::unique_ptr<TTestServer> FServer;

    // Returns the window still hidden, since the arguments have to be in place before the show:
    // "-Upgraded" makes the show open the release notes. The first argument is the program name.
    // The fixed size gives the layout checks a known start.
    TSystemMainMenu* NewMainWindow(const QStringList& AArguments = {QStringLiteral("VorlanWin")})
    {
        auto* main = TBaseForm::Create<TSystemMainMenu>();
        TrackWindow(main);
        main->SetArguments(AArguments);
        main->resize(1100, 700);
        return main;
    }

    TSystemMainMenu* ShowMainWindow(TSystemMainMenu* AMain)
    {
        // The result of the wait is dropped, so a platform that does not report the window as
        // exposed in time does not fail the test here.
        AMain->show();
        (void)QTest::qWaitForWindowExposed(AMain);
        return AMain;
    }

    // What the start-up window of a logout saw when it showed.
    struct TStartupSeen
    {
        // Counts the runs of the start-up window. The flags below start at the opposite of what
        // logoutAndLoginAgain() expects, for instance a dark skin and a visible main window, so a
        // record that was never written cannot pass for a good one.
        int Shown = 0;
        bool LoadCredentials = true;
        QString Tenant;
        QString Login;
        bool CredentialsFileLeft = true;
        QStringList OpenChildren;
        QString Token;
        bool ProfileHeld = true;
        TSkinNameEnum Skin = TSkinNameEnum::Dark;
        bool MainVisible = true;
    };

    // Start-up windows for the logout that record what they saw and then end with AResult; AOnShow runs
    // before they end (a new login fills the cache there).
    void UseStartup(TSystemMainMenu* AMain, std::shared_ptr<TStartupSeen> ASeen, int AResult,
                    std::function<void()> AOnShow = {})
    {
        // ConfirmLogout() calls this factory in place of the normal one. The record is shared, so
        // it stays valid for the test after the window is gone. A result of mrOk stands for a new
        // login and mrCancel for giving up, which ends the program.
        AMain->SetStartupFormFactory([this, AMain, ASeen, AResult, AOnShow] {
            auto form = std::unique_ptr<TBaseStartupForm>(TBaseForm::Create<TSystemStartupForm>());
            // Ownership of the window passes to the caller with the return below, so the timer
            // works through a guarded pointer. The window is also the timer's context: if it is
            // destroyed early, the callback does not run.
            QPointer<TBaseStartupForm> self(form.get());
            QPointer<TSystemMainMenu> main(AMain);
            QTimer::singleShot(0, form.get(), [self, main, ASeen, AResult, AOnShow] {
                QCoreApplication::processEvents(); // the deferred part of the show
                ++ASeen->Shown;
                ASeen->LoadCredentials = self->LoadCredentials();
                ASeen->Tenant = self->LoginFrame()->edTenantId()->text();
                ASeen->Login = self->LoginFrame()->edEmailOrUsername()->text();
                ASeen->CredentialsFileLeft = QFile::exists(TAppUtils::CredentialsFile());
                ASeen->OpenChildren = ChildClasses(main);
                // Looks at the log besides the MDI area, because a window could have left the area
                // and still be on the screen. Such a window adds "visible" and breaks the expected
                // empty list.
                for (const QPointer<QWidget>& window : Opened().Windows)
                    if (window && window->isVisible())
                        ASeen->OpenChildren.append(QStringLiteral("visible"));
                ASeen->Token = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
                ASeen->ProfileHeld = UserProfileGlobalData().HasData();
                ASeen->Skin = TSkin::GetCurrentSkin();
                ASeen->MainVisible = main->isVisible();
                // Runs after the recording, so that a new login does not hide what the logout left
                // behind, and before the result is set, so that the main window finds the new
                // user's data when the start-up window ends.
                if (AOnShow)
                    AOnShow();
                self->SetModalResult(AResult);
            });
            return form;
        });
    }

    // Leaves a remembered login on disk for the logout to remove. A failing QVERIFY in here leaves
    // this helper and marks the test as failed, but the calling test goes on.
    static void WriteCredentials()
    {
        QFile file(TAppUtils::CredentialsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"TenantId":"acme","EmailOrUsername":"ana","RawPassword":"","RememberMe":true})");
    }

    // Storing the profile also switches the skin: screenshots() checks the current skin right
    // after such a call, and the logout tests rely on being dark from here on. The argument
    // decides whether the cost entries and the dashboard show.
    static void FillCache(bool AManagesCosts)
    {
        TUserProfileDto profile;
        profile.FFirstName = QStringLiteral("Ana");
        profile.FSkinName = QStringLiteral("Dark");
        UserProfileGlobalData().SetData(&profile);
        SetEmployee(AManagesCosts ? 1 : 0);
    }

private slots:
    // Runs once for the whole class. The variable is set before Fill(), so that configuration
    // paths taken from the environment then or later lead into the temporary folder.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
    }

    void init()
    {
        // The order matters: the server has to run before a client is built for it, and the user
        // has to exist before the sign-in. A failed QVERIFY here makes Qt Test skip the test
        // function.
        TWindowTestBase::init();
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->AddUser("acme", "ana", "secret", "ana@acme.example", QJsonObject{{"FirstName", "Ana"}});
        BuildRestClient(*FServer);
        SignIn(*FServer, "acme", "ana");
        // Emptied before the classes are registered again, which also brings back names that an
        // earlier test had unregistered.
        Opened() = {};
        RegisterStandIns();
        TFrontendApplication::ResetTerminateRequest();
    }

    void cleanup()
    {
        // The base class comes first and the server goes last, so that whatever still runs during
        // the steps between does not meet a missing server. The skin is reset because FillCache()
        // and some tests leave it dark.
        TWindowTestBase::cleanup();
        ClearGlobalData();
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        FServer.reset();
    }

    // The expected sizes are 60 % of the screen's width and 80 % of its height, rounded down: 1920
    // x 1080 gives 1152 x 864. A size is expected only where both results are above 1024 and 768;
    // otherwise the window is maximised.
    void windowSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected"); // invalid: maximised
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1152, 864);
        QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(1536, 1152);
        // The height would do, 80 % of 1000 being 800, but 60 % of 1600 is 960 and not above 1024.
        // One side that falls short is enough to give no size.
        QTest::newRow("1600x1000 width not above") << QSize(1600, 1000) << QSize();
        QTest::newRow("1366x768") << QSize(1366, 768) << QSize();
        // 1708 x 961 comes to 1024.8 x 768.8, which rounds down to exactly 1024 x 768 and so does
        // not count as above.
        QTest::newRow("1708x961 both at the defaults") << QSize(1708, 961) << QSize();
        // Two pixels wider and one higher gives 1026 x 769.6, cut to 1026 x 769: the smallest step
        // past both limits in this table.
        QTest::newRow("1710x962 just above") << QSize(1710, 962) << QSize(1026, 769);
    }

    void windowSize()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        // An empty optional means that the window is maximised. The table writes that as a default
        // QSize, which is invalid, so the two states are compared first and the numbers only when
        // there are some.
        const std::optional<QSize> size = TSystemMainMenu::CalcWindowSize(screen);
        QCOMPARE(size.has_value(), expected.isValid());
        if (size)
            QCOMPARE(*size, expected);
    }

    // The report preview and designer open at this window's size even while another window (the report
    // dialog) is the active one, placed inside the screen's available area.
    void reportWindowsTakeTheMainWindowsSize()
    {
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        const QRect area = main->screen()->availableGeometry();
        // A size of its own, 90 % by 80 % of the available area, so that a report window opened at
        // some default or at the dialog's size would not match. On an area of 1920 x 1080 it is
        // 1728 x 864.
        main->resize(area.width() * 9 / 10, area.height() * 8 / 10);
        QDialog dialog(main);
        dialog.resize(300, 200);
        dialog.show();
        dialog.activateWindow();
        // The dialog must really be the active window before the reports open, or the test would
        // not cover the case it is about.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &dialog, WaitDeadlineMs);
        QList<QRect> shown;
        // Takes the place of the modal run: it notes where the window was put and returns at once,
        // so Show() and Design() do not block. It refers to a local list and therefore has to be
        // removed before the function ends.
        TReportEngine::ModalRunner() = [&](QWidget& AWidget) {
            shown << AWidget.frameGeometry();
            return 0;
        };
        TReport::New()->Build().Show();
        TReport::New()->Design();
        TReportEngine::ModalRunner() = nullptr;
        QCOMPARE(shown.size(), 2);
        for (const QRect& placed : shown) {
            QCOMPARE(placed.size(), main->size());
            QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(placed.x())
                                                           .arg(placed.y())
                                                           .arg(placed.width())
                                                           .arg(placed.height())));
        }
    }

    // The cost entries and the dashboard follow the employee's right.
    void costRights_data()
    {
        QTest::addColumn<int>("managesCosts");
        QTest::addColumn<bool>("shown");
        QTest::newRow("manages costs") << 1 << true;
        QTest::newRow("does not") << 0 << false;
        QTest::newRow("no employee held") << -1 << false;
    }

    void costRights()
    {
        QFETCH(int, managesCosts);
        QFETCH(bool, shown);
        // Set before the window is built and shown, since the show already decides which entries
        // appear and whether the dashboard opens.
        SetEmployee(managesCosts);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        for (const char* name : {"acEmployees", "acHourCostTable", "nbgDashboard", "nbgEnterprise"}) {
            QAction* action = main->MenuAction(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->isVisible(), shown);
            QCOMPARE(action->isEnabled(), shown);
        }
        for (const char* name : {"acPartner", "acJobType", "nbgProductionLiveTracking", "nbgAbout"})
            QVERIFY2(main->MenuAction(QString::fromLatin1(name))->isVisible(), name);
        // The group buttons of the two cost groups and the entry buttons follow too.
        TNavBar* bar = main->NavBar();
        // A widget counts as visible only if its parents are too, so the bar is expanded before
        // the entry buttons are asked.
        main->NavBar()->SetExpanded(true);
        QCOMPARE(bar->ItemButton(main->MenuAction("acEmployees"))->isVisible(), shown);
        QCOMPARE(bar->ItemButton(main->MenuAction("acPartner"))->isVisible(), true);
        // The button has the same object name as its action. The type given to findChild picks the
        // button, whereas MenuAction() above returned the action.
        QCOMPARE(main->findChild<QPushButton*>("nbgDashboard")->isVisible(), shown);
        QCOMPARE(main->findChild<QPushButton*>("nbgEnterprise")->isVisible(), shown);
        QCOMPARE(main->findChild<QPushButton*>("nbgAbout")->isVisible(), true);
        // The dashboard opens at the show only with the right.
        QCOMPARE(Opened().Created.contains("TDashboardMainForm"), shown);
        QCOMPARE(ChildClasses(main), shown ? QStringList{"TDashboardMainForm"} : QStringList{});
    }

    // An entry whose window class is not registered stays hidden, and so does a group left without entries.
    void unregisteredEntriesStayHidden()
    {
        RegisterStandIns({"TPartnerSearchForm", "TProdOrdSearchForm", "TProductionManagementMainForm",
                          "TTimesheetManagementMainForm", "TProductionLiveTrackingMainForm"});
        // The right is granted here, so that an entry hidden below is hidden for want of its class
        // and not for want of the right.
        SetEmployee(1);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->NavBar()->SetExpanded(true);
        QVERIFY(!main->MenuAction("acPartner")->isVisible());
        QVERIFY(!main->MenuAction("acPartner")->isEnabled());
        QVERIFY(main->MenuAction("acJobType")->isVisible());
        QVERIFY(!main->NavBar()->ItemButton(main->MenuAction("acPartner"))->isVisible());
        QVERIFY(!main->NavBar()->IsGroupShown(0)); // "Produção": none of its classes
        QVERIFY(main->NavBar()->IsGroupShown(1));
        QVERIFY(!main->findChild<QPushButton*>("nbgProductionLiveTracking")->isVisible());
        // Triggering a hidden entry opens nothing.
        main->MenuAction("acPartner")->trigger();
        QVERIFY(!Opened().Created.contains("TPartnerSearchForm"));
    }

    // Entries open their windows by class: children as tabs, a new one at every click.
    void openingAChildWindowAsATab()
    {
        // Without the cost right no dashboard opens at the show, so the list of children starts
        // empty and holds nothing but what the test opens.
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acProductionManagement")->trigger();
        main->MenuAction("acTimesheetManagement")->trigger();
        main->MenuAction("acProductionManagement")->trigger();
        QCOMPARE(ChildClasses(main), (QStringList{"TProductionManagementMainForm", "TTimesheetManagementMainForm",
                                                  "TProductionManagementMainForm"}));
        QCOMPARE(main->MdiArea()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(main->MdiArea()->tabsClosable());
        // The caption follows the active child: a click on its tab, and a new title of its own.
        QCOMPARE(main->windowTitle(), "Vorlan Win - TProductionManagementMainForm");
        QTabBar* tabs = TabBar(main);
        // Tabs stand in creation order until one is moved, so tab 1 belongs to the second child,
        // the timesheets.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(main->MdiArea()->activeSubWindow(), main->MdiArea()->subWindowList(QMdiArea::CreationOrder).at(1));
        QCOMPARE(main->windowTitle(), "Vorlan Win - TTimesheetManagementMainForm");
        const QList<QMdiSubWindow*> children = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        // Child 1 is active, so its new title reaches the caption at once. The new title of child
        // 0 must leave the caption alone until its tab is clicked; the last step repeats this with
        // the roles exchanged.
        children.at(1)->widget()->setWindowTitle(QString::fromUtf8("Ordens de produção (OP: 101)"));
        QCOMPARE(main->windowTitle(), QString::fromUtf8("Vorlan Win - Ordens de produção (OP: 101)"));
        children.at(0)->widget()->setWindowTitle(QString::fromUtf8("Ordens de produção (OP: 102)"));
        QCOMPARE(main->windowTitle(), QString::fromUtf8("Vorlan Win - Ordens de produção (OP: 101)"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(main->windowTitle(), QString::fromUtf8("Vorlan Win - Ordens de produção (OP: 102)"));
        children.at(1)->widget()->setWindowTitle(QStringLiteral("Outra"));
        QCOMPARE(main->windowTitle(), QString::fromUtf8("Vorlan Win - Ordens de produção (OP: 102)"));
    }

    // The button at the end of the tab bar lists the open windows in tab order, the active one checked,
    // and activates the one chosen; the tab bar leaves it its place at every size.
    void windowListActivatesTheChosenWindow()
    {
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        for (int i = 0; i < 12; ++i)
            main->MenuAction(QString::fromLatin1(i % 2 ? "acTimesheetManagement" : "acProductionManagement"))
                ->trigger();
        const QList<QMdiSubWindow*> children = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        // Numbered titles make each choice unambiguous, from "Janela 1" to "Janela 12". The third
        // one gets an ampersand, a character that menus treat specially.
        for (int i = 0; i < children.size(); ++i)
            children.at(i)->widget()->setWindowTitle(QStringLiteral("Janela %1").arg(i + 1));
        children.at(2)->widget()->setWindowTitle(QStringLiteral("Custos & preços"));
        QTabBar* tabs = TabBar(main);
        QToolButton* button = main->btWindowList();
        // Goes narrower and then wider than the starting size, as the place of the button has to
        // be worked out again at every resize. The events are processed first so that the new
        // layout is in effect.
        for (const QSize size : {QSize(1100, 700), QSize(700, 500), QSize(1300, 800)}) {
            main->resize(size);
            QCoreApplication::processEvents();
            QVERIFY(button->isVisible());
            QCOMPARE(button->geometry().right(), main->MdiArea()->contentsRect().right());
            QCOMPARE(button->geometry().top(), tabs->geometry().top());
            QCOMPARE(button->height(), tabs->height());
            // QRect::right() is the last pixel inside the rectangle, so adding 1 and meeting the
            // button's left edge means that the two touch without a gap or an overlap.
            QCOMPARE(tabs->geometry().right() + 1, button->geometry().left());
        }

        QStringList listed;
        // Set up before the click, since the choice is made while the menu is open.
        ChooseFromWindowList(main, QStringLiteral("Janela 2"), &listed);
        QTest::mouseClick(button, Qt::LeftButton);
        QStringList expected;
        // Index 11, the window opened last, is the active one when the list pops up.
        for (int i = 0; i < children.size(); ++i)
            expected << (i == 2 ? QStringLiteral("Custos & preços") : QStringLiteral("Janela %1").arg(i + 1))
                            + (i == 11 ? QStringLiteral(" (active)") : QString());
        QCOMPARE(listed, expected);
        QCOMPARE(main->MdiArea()->activeSubWindow(), children.at(1));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(main->windowTitle(), QStringLiteral("Vorlan Win - Janela 2"));

        // A moved tab is listed where it now stands.
        tabs->moveTab(1, 0);
        // The tab of "Janela 2" now stands first, while the creation order in children is
        // unchanged. The list must therefore begin with "Janela 2", "Janela 1", "Custos & preços",
        // and the window chosen is still children.at(2) at tab index 2.
        ChooseFromWindowList(main, QStringLiteral("Custos & preços"), &listed);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(listed.mid(0, 3), (QStringList{"Janela 2 (active)", "Janela 1", "Custos & preços"}));
        QCOMPARE(main->MdiArea()->activeSubWindow(), children.at(2));
        QCOMPARE(tabs->currentIndex(), 2);
    }

    // The current-user popup opens by a click on its button, lies inside the window, and closes on Esc,
    // on a click outside it and on a second click on its button.
    void currentUserPopupCloses()
    {
        SetEmployee(1);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->activateWindow();
        // Key presses go to the widget with the focus, and there is one only while the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(main));
        TCallout* popup = main->CurrentUserPopup();
        // Without an animation the popup is open or closed, and in its final place, as soon as the
        // click returns.
        popup->SetAnimationTime(0);
        QToolButton* button = main->btCurrentUser();
        // Each round relies on the one before having closed the popup, since the same button both
        // opens and closes it.
        for (const char* how : {"Esc", "outside", "button"}) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(popup->IsPopped(), how);
            // The popup's corner is mapped into the main window's coordinates before the
            // rectangles are compared. mapTo() requires the main window to be a parent of the
            // popup.
            QVERIFY2(main->rect().contains(QRect(popup->mapTo(main, QPoint(0, 0)), popup->size())), how);
            // The key goes to the focused widget, as it would for a user; the main window is used
            // if nothing has the focus.
            if (qstrcmp(how, "Esc") == 0)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main, Qt::Key_Escape);
            else if (qstrcmp(how, "outside") == 0)
                QTest::mouseClick(main->MdiArea()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            else
                QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(!popup->IsPopped(), how);
        }
    }

    // A search window runs modally and is freed when its run ends; each click makes a new one.
    void searchWindowsAreFreedAfterTheirRun()
    {
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acPartner")->trigger();
        main->MenuAction("acPartner")->trigger();
        QCOMPARE(Opened().Created, (QStringList{"TPartnerSearchForm", "TPartnerSearchForm"}));
        // Windows released with deleteLater() wait for the event loop to delete them. This call
        // delivers those deletions at once, so the guarded pointers can be checked straight away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& window : Opened().Windows)
            QVERIFY(!window);
        QVERIFY(ChildClasses(main).isEmpty());
    }

    // Pressed, the title bar's buttons keep their glyph on the bar's own colour (no blank square), in both
    // skins; every navigation group has a picture of its own.
    void titleButtonsWhilePressed_data()
    {
        QTest::addColumn<TSkinNameEnum>("skin");
        QTest::newRow("white") << TSkinNameEnum::White;
        QTest::newRow("dark") << TSkinNameEnum::Dark;
    }
    void titleButtonsWhilePressed()
    {
        QFETCH(TSkinNameEnum, skin);
        SetEmployee(1);
        // Set before the window is built, and before the bar colour below is read, so that both
        // belong to the skin of this row.
        TSkin::SetCurrentSkin(skin);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        const QColor bar = TSkinColors::GetHamburgerMenuBackgroundColor();
        for (QToolButton* button : {main->btMenu(), main->btCurrentUser()}) {
            // The title bar is grabbed, cut to the button's place, and not the button alone: what
            // matters is the bar's colour showing through behind the glyph.
            const QImage released = main->TitleBar()->grab(button->geometry()).toImage();
            QTest::mousePress(button, Qt::LeftButton);
            QVERIFY(button->isDown());
            const QImage pressed = main->TitleBar()->grab(button->geometry()).toImage();
            QTest::mouseRelease(button, Qt::LeftButton);
            // The release completes a click and so opens the popup of this button; it is closed
            // again before the next steps.
            if (button == main->btCurrentUser())
                main->CurrentUserPopup()->close();
            // Around the glyph the bar shows through, at most tinted (as when hovered); the glyph is as it was.
            int background = 0, whitened = 0, changedGlyph = 0;
            // Pixels are sorted by lightness, from 0 to 255. Within 30 of the bar they are
            // background, more than 80 away they are glyph, and those between are soft edges and
            // are ignored. With a bar at 60, a background pixel that goes from 65 to 140 counts as
            // whitened and one that goes to 120 does not. A glyph pixel may shift by up to 40.
            for (int y = 0; y < pressed.height(); ++y)
                for (int x = 0; x < pressed.width(); ++x) {
                    const int before = released.pixelColor(x, y).lightness();
                    const int now = pressed.pixelColor(x, y).lightness();
                    if (std::abs(before - bar.lightness()) <= 30) {
                        ++background;
                        if (now - bar.lightness() > 70)
                            ++whitened;
                    } else if (std::abs(before - bar.lightness()) > 80 && std::abs(now - before) > 40) {
                        ++changedGlyph;
                    }
                }
            // Guards the checks below: more than half of the picture must be background, or the
            // count of whitened pixels would say little.
            QVERIFY(background * 2 > pressed.width() * pressed.height());
            // Fewer than one background pixel in ten may turn white: out of 1000, 99 pass and 100
            // fail.
            QVERIFY2(whitened * 10 < background,
                     qPrintable(QStringLiteral("%1 of %2 background pixels whitened").arg(whitened).arg(background)));
            QCOMPARE(changedGlyph, 0);
        }
        // Equal pictures have equal hashes and fall together in the set, so it reaches the number
        // of groups only when all the pictures differ.
        QSet<qint64> pictures;
        for (int group = 0; group < main->NavBar()->GroupCount(); ++group) {
            const QImage picture = main->NavBar()->GroupButton(group)->icon().pixmap(32, 32).toImage();
            QVERIFY(!picture.isNull());
            pictures.insert(qHashBits(picture.constBits(), picture.sizeInBytes()));
        }
        QCOMPARE(pictures.size(), main->NavBar()->GroupCount());
    }

    void statusBarAndNavigation()
    {
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        QCOMPARE(main->StatusConnection()->text(), "Conectado em: acme");
        QCOMPARE(main->StatusVersion()->text(), "Versão: " + TAppUtils::VersionNo());
        QCOMPARE(main->TitleBar()->height(), 44);
        QVERIFY(!main->NavBar()->IsExpanded());
        QCOMPARE(main->NavBar()->width(), 54);
        // Lets the width be read right after the trigger: 54 collapsed and 250 expanded, with the
        // same action going both ways.
        main->NavBar()->SetAnimationTime(0);
        main->acMenu()->trigger();
        QVERIFY(main->NavBar()->IsExpanded());
        QCOMPARE(main->NavBar()->width(), 250);
        main->acMenu()->trigger();
        QCOMPARE(main->NavBar()->width(), 54);
    }

    void logoutAnsweredNoChangesNothing()
    {
        FillCache(false);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acProductionManagement")->trigger();
        auto seen = std::make_shared<TStartupSeen>();
        // Installed although no start-up window is expected: if one did open, it would be counted
        // and end by itself.
        UseStartup(main, seen, mrOk);
        const QString token = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
        // The answer is queued before the question is asked, because ConfirmLogout() does not
        // return until the dialog has been answered. The text has to match the button's caption
        // with its ampersand.
        Dialogs().AnswerNext(QStringLiteral("&Não"));
        main->ConfirmLogout();
        QCOMPARE(Dialogs().Count(), 1);
        QCOMPARE(Dialogs().Last().Content, "Deseja realmente realizar o logout?");
        QCOMPARE(Dialogs().Last().Footer, QString::fromUtf8("Todo o trabalho não salvo será perdido."));
        QVERIFY(Dialogs().Last().FooterIcon != TTaskDialogIcon::None);
        QCOMPARE(seen->Shown, 0);
        QVERIFY(main->isVisible());
        QCOMPARE(ChildClasses(main), QStringList{"TProductionManagementMainForm"});
        QCOMPARE(TRestClientContainerSingleton::GetInstance()->GetAuthToken(), token);
        QVERIFY(UserProfileGlobalData().HasData());
        QCOMPARE(TSkin::GetCurrentSkin(), TSkinNameEnum::Dark);
    }

    // Yes: the children close (the last first) before the start-up window shows with the tenant only; the
    // token and the cache are gone, nothing was sent; a new login shows the main window for the new user.
    void logoutAndLoginAgain()
    {
        FillCache(false);
        // Written before the logout, so that the missing file seen by the start-up window shows
        // that it was removed.
        WriteCredentials();
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow({"VorlanWin", "-Upgraded"}));
        QCOMPARE(ChildClasses(main), QStringList{"TSystemReleaseForm"}); // "upgraded": the notes at the show
        main->MenuAction("acProductionManagement")->trigger();
        main->MenuAction("acTimesheetManagement")->trigger();
        auto* notes =
            qobject_cast<TBaseForm*>(main->MdiArea()->subWindowList(QMdiArea::CreationOrder).first()->widget());
        QVERIFY(WaitUntil([notes] { return !notes->IsLocked(); }, WaitMs)); // a window that loads cannot close
        // The dashboard's blocks load in the background; let them finish before watching the wire.
        QVERIFY(WaitUntil(
            [main] {
                const QList<TBaseFrame*> frames = main->findChildren<TBaseFrame*>();
                return std::none_of(frames.begin(), frames.end(),
                                    [](TBaseFrame* AFrame) { return AFrame->IsLocked(); });
            },
            WaitMs));
        QSignalSpy ended(main, &TSystemMainMenu::ApplicationEndRequested);
        // Cleared after the background loads are done and just before the logout, so that what is
        // recorded from here on can be checked for calls made by the logout.
        FServer->ClearRequests();
        auto seen = std::make_shared<TStartupSeen>();
        // Plays the new login: the second user state has the cost right, which the first did not,
        // so the entries that appear afterwards prove that the rights were read again.
        UseStartup(main, seen, mrOk, [this] {
            SignIn(*FServer, "acme", "ana");
            FillCache(true);
        });
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        main->ConfirmLogout();
        QCOMPARE(seen->Shown, 1);
        QVERIFY(!seen->MainVisible);
        QCOMPARE(seen->OpenChildren, QStringList{});
        QVERIFY(!seen->LoadCredentials);
        QCOMPARE(seen->Tenant, "acme");
        QCOMPARE(seen->Login, "");
        QVERIFY(!seen->CredentialsFileLeft);
        QCOMPARE(seen->Token, "");
        QVERIFY(!seen->ProfileHeld);
        QCOMPARE(seen->Skin, TSkinNameEnum::White);
        // Nothing sent at logout: what may still arrive are the loads of windows opened before it.
        for (const TReceivedRequest& request : FServer->Requests())
            QVERIFY2(request.Method == "GET" && !request.Path.startsWith("/auth"),
                     qPrintable(request.Method + " " + request.Path));
        // The new login: shown again, with the new user's rights, the dashboard and the notes again.
        QVERIFY(main->isVisible());
        // A logout followed by a login must not ask the application to end, even though the main
        // window was hidden in between.
        QCOMPARE(ended.count(), 0);
        QVERIFY(main->MenuAction("acEmployees")->isVisible());
        // The two windows opened by hand do not come back. The dashboard comes from the new right,
        // and the notes open again because "-Upgraded" is still among the arguments.
        QCOMPARE(ChildClasses(main), (QStringList{"TDashboardMainForm", "TSystemReleaseForm"}));
    }

    // The main window comes back from a logout as it was: maximized.
    void logoutKeepsTheWindowMaximized()
    {
        FillCache(false);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->showMaximized();
        // The window system may apply the state some time after the call, so it is waited for
        // before the logout starts.
        QVERIFY(WaitUntil([main] { return main->isMaximized(); }, WaitMs));
        auto seen = std::make_shared<TStartupSeen>();
        // The state is reset while the main window is hidden, so it can come back maximized only
        // if it was remembered before the start-up window opened.
        UseStartup(main, seen, mrOk, [this, main] {
            // What a window manager may report of a hidden window: no longer maximized.
            main->setWindowState(Qt::WindowNoState);
            SignIn(*FServer, "acme", "ana");
            FillCache(false);
        });
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        main->ConfirmLogout();
        QCOMPARE(seen->Shown, 1);
        QVERIFY(main->isVisible());
        QVERIFY(WaitUntil([main] { return main->isMaximized(); }, WaitMs));
    }

    void logoutCancelledEndsTheProgram()
    {
        FillCache(false);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        QSignalSpy ended(main, &TSystemMainMenu::ApplicationEndRequested);
        auto seen = std::make_shared<TStartupSeen>();
        UseStartup(main, seen, mrCancel);
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        main->ConfirmLogout();
        QCOMPARE(seen->Shown, 1);
        // Exactly one request: the hidden main window must neither miss it nor send it twice.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!main->isVisible());
    }

    // A child window that refuses to close ends the logout: the main window shows again, the session stays.
    void logoutStopsWhenAChildRefusesToClose()
    {
        FillCache(false);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acProductionManagement")->trigger();
        main->MenuAction("acTimesheetManagement")->trigger();
        static_cast<TStandInChildForm*>(main->MdiArea()->subWindowList(QMdiArea::CreationOrder).first()->widget())
            ->FRefuseClose = true;
        const QString token = TRestClientContainerSingleton::GetInstance()->GetAuthToken();
        auto seen = std::make_shared<TStartupSeen>();
        UseStartup(main, seen, mrOk);
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        main->ConfirmLogout();
        QCOMPARE(seen->Shown, 0);
        QVERIFY(main->isVisible());
        QCOMPARE(ChildClasses(main), QStringList{"TProductionManagementMainForm"}); // the last closed first
        QCOMPARE(TRestClientContainerSingleton::GetInstance()->GetAuthToken(), token);
        QVERIFY(UserProfileGlobalData().HasData());
    }

    void closingTheMainWindowEndsTheProgram()
    {
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acProductionManagement")->trigger();
        QSignalSpy ended(main, &TSystemMainMenu::ApplicationEndRequested);
        // Closed directly and not through the logout, so no question is expected; close() returns
        // true when the window accepted it.
        QVERIFY(main->close());
        QCOMPARE(ended.count(), 1);
        // A closed child can stay in the area until its deferred deletion has run, so a first
        // child that is merely hidden is accepted as well.
        QVERIFY(ChildClasses(main).isEmpty() || !main->MdiArea()->subWindowList().first()->isVisible());
    }

    // The main data module: the toolkit's texts in Brazilian Portuguese and the focused editors' style.
    void mainModule()
    {
        // The default locale belongs to the whole process and the module changes it, so it is kept
        // here and put back at the end for the tests that follow.
        const QLocale previous;
        // What the toolkit says without the module (another window of this process, the report engine's,
        // may have installed a catalogue of its own).
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        {
            // Lives in a block of its own, because its end is part of the test: afterwards the
            // style rule must be gone and the toolkit's text must be what it was before.
            TSystemMainModule module;
            QVERIFY(module.IsLocalized());
            QCOMPARE(QLocale().name(), "pt_BR");
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
            // The script editor's texts: its own catalogue, and its context menu.
            QCOMPARE(QCoreApplication::translate("QsciCommand", "Cancel"), "Cancelar");
            for (const auto& [source, text] :
                 {std::pair{"&Undo", "&Desfazer"}, std::pair{"Select All", "Selecionar tudo"},
                  std::pair{"&Paste", "Co&lar"}})
                QCOMPARE(QCoreApplication::translate("QsciScintilla", source), QString::fromUtf8(text));
            module.UpdateEditStyle();
            // Built from the colours of the current skin by the function that makes the rule, so
            // the check does not depend on fixed colour values.
            const QString rule =
                TSystemMainModule::FocusedEditorStyle(TSkinColors::GetSpreadSheetSelectionColor(),
                                                      TSkinColors::GetSelectionColor(), TSkinColors::GetContentColor());
            QVERIFY(qApp->styleSheet().contains(rule));
            QVERIFY(rule.contains("QLineEdit:focus")
                    && rule.contains(TSkinColors::GetSpreadSheetSelectionColor().name()));
            {
                // A focused editor over a selected grid row (the selection colour behind it) keeps the light
                // background of the skin's editors, so its dark text stays readable.
                QWidget row;
                // Without this the row would not paint its own background, and the editor would
                // not stand on the selection colour.
                row.setAutoFillBackground(true);
                QPalette selected = row.palette();
                selected.setColor(QPalette::Window, TSkinColors::GetSelectionColor());
                row.setPalette(selected);
                row.resize(200, 40);
                auto* editor = new QLineEdit(&row);
                editor->setGeometry(10, 5, 180, 30);
                row.show();
                QVERIFY(QTest::qWaitForWindowExposed(&row));
                row.activateWindow();
                editor->setFocus();
                QVERIFY(QTest::qWaitForWindowActive(&row));
                QVERIFY(editor->hasFocus());
                // Taken 12 pixels from the right edge at half height, in the empty part of the
                // editor and away from the border and the text cursor. A lightness above 180 of
                // 255 counts as a light background.
                const QColor inside = editor->grab().toImage().pixelColor(editor->width() - 12, editor->height() / 2);
                QVERIFY2(inside.lightness() > 180, qPrintable(inside.name()));
            }
            // A palette change replaces the rule; it is never repeated.
            TSkin::SetCurrentSkin(TSkinNameEnum::Dark);
            // The rule is worked out again after the change of skin. UpdateEditStyle() is not
            // called here, so the module has to follow the change by itself.
            const QString dark =
                TSystemMainModule::FocusedEditorStyle(TSkinColors::GetSpreadSheetSelectionColor(),
                                                      TSkinColors::GetSelectionColor(), TSkinColors::GetContentColor());
            QVERIFY(qApp->styleSheet().contains(dark));
            QCOMPARE(qApp->styleSheet().count("QLineEdit:focus"), 1);
        }
        QVERIFY(!qApp->styleSheet().contains("QLineEdit:focus"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        QLocale::setDefault(previous);
    }

    // The file dialog names a folder's kind in Portuguese too, though the toolkit's catalogue lacks it.
    void fileDialogTextsArePortuguese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("desenhos"));
        const QLocale previous;
        {
            TSystemMainModule module;
            QFileDialog dialog(nullptr, QString(), dir.path());
            // The toolkit's own dialog is needed, since a native one would not have the file model
            // that is looked up below.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setViewMode(QFileDialog::Detail);
            dialog.show();
            auto* model = dialog.findChild<QFileSystemModel*>();
            QVERIFY(model);
            const QModelIndex folder = model->index(dir.path() + "/desenhos");
            // Column 2 is the kind of the entry. The model gathers file details in the background,
            // so the text can be empty at first.
            QVERIFY(WaitUntil([&] { return !model->data(folder.siblingAtColumn(2)).toString().isEmpty(); }, WaitMs));
            QCOMPARE(model->data(folder.siblingAtColumn(2)).toString(), "Pasta");
            QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), "Tipo");
            QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), "Unidade");
        }
        // The module is gone at this point, so the English text must be back.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"), "Folder");
        QLocale::setDefault(previous);
    }

    void renderReleases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("expected"); // "*": only the count of blocks is checked
        // An empty list gives an empty text, without even the outer colour and font tags.
        QTest::newRow("none") << QByteArray("[]") << 0 << "";
        QTest::newRow("one with two items")
            << Json(QJsonArray{QJsonObject{
                   {"Version", "2.1.0"},
                   {"Date", "2024-01-05"},
                   {"Items", QJsonArray{QJsonObject{{"Id", "VW-7"}, {"Description", "Novo filtro"}},
                                        QJsonObject{{"Id", "VW-9"}, {"Description", QString::fromUtf8("Correção")}}}}}})
            << 1
            << QString::fromUtf8("[COLOR=#112233][FONT=Segoe UI]\n"
                                 "[SIZE=16]Versão 2.1.0[/SIZE]\n"
                                 "[SIZE=10][COLOR=#AABBCC]05 de janeiro de 2024[/COLOR][/SIZE]\n"
                                 "\n"
                                 "      [SIZE=10][FONT=Segoe UI Semibold]VW-7[/FONT] - Novo filtro[/SIZE]\n"
                                 "      [SIZE=10][FONT=Segoe UI Semibold]VW-9[/FONT] - Correção[/SIZE]\n"
                                 "\n"
                                 "[/FONT][/COLOR]");
        // The limit is ten, so the releases shown are 1.0.15 down to 1.0.6.
        QTest::newRow("fifteen show ten") << Json(Releases(15)) << 10 << "*";
        // At this stage an opening bracket from the server is doubled, so "[SIZE=40]" becomes
        // "[[SIZE=40]" and is read later as plain text. Angle brackets pass through unchanged
        // here, because escaping them is left to the step that makes the HTML.
        QTest::newRow("server text with markup")
            << Json(QJsonArray{QJsonObject{
                   {"Version", "<i>9</i>"},
                   {"Date", "2024-12-31"},
                   {"Items",
                    QJsonArray{QJsonObject{
                        {"Id", "[SIZE=40]"},
                        {"Description", "<b>x</b> <img src=\"http://h/p.png\"> <a href=\"http://h\">l</a>"}}}}}})
            << 1
            << QString::fromUtf8("[COLOR=#112233][FONT=Segoe UI]\n"
                                 "[SIZE=16]Versão <i>9</i>[/SIZE]\n"
                                 "[SIZE=10][COLOR=#AABBCC]31 de dezembro de 2024[/COLOR][/SIZE]\n"
                                 "\n"
                                 "      [SIZE=10][FONT=Segoe UI Semibold][[SIZE=40][/FONT] - <b>x</b> "
                                 "<img src=\"http://h/p.png\"> <a href=\"http://h\">l</a>[/SIZE]\n"
                                 "\n"
                                 "[/FONT][/COLOR]");
    }

    void renderReleases()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, blocks);
        QFETCH(QString, expected);
        const std::unique_ptr<TReleaseList> list = ReleaseList(json);
        const QString text = TSystemReleaseForm::RenderReleases(list.get(), 10, "112233", "AABBCC");
        // Each release has one heading of this size, so counting the headings counts the releases.
        QCOMPARE(text.count(QString::fromUtf8("[SIZE=16]Versão ")), blocks);
        if (expected != "*")
            QCOMPARE(text, expected);
        // Fifteen releases cut to ten end at 1.0.6. The bracket after 1.0.5 ties the search to the
        // end of a heading, where the closing tag follows the version.
        if (blocks == 10)
            QVERIFY(text.contains("1.0.15") && text.contains("1.0.6") && !text.contains("1.0.5["));
        // As rich text, no server text becomes markup.
        const QString html = TFormattedText::ToHtml(text);
        QVERIFY(!html.contains("<b>") && !html.contains("<img") && !html.contains("<a ") && !html.contains("<i>"));
        if (json.contains("<b>")) {
            // What the server sent must still be readable as text, not dropped, and its size tag
            // must not change the font.
            QVERIFY(html.contains("&lt;b&gt;x&lt;/b&gt;"));
            QVERIFY(html.contains("[SIZE=40]"));
            QVERIFY(!html.contains("font-size:40pt"));
        }
        // A missing list is treated like an empty one and gives no text.
        QVERIFY(TSystemReleaseForm::RenderReleases(nullptr, 10, "112233", "AABBCC").isEmpty());
    }

    void formattedTextToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        const QString pre = "<div style=\"white-space:pre-wrap\">";
        QTest::newRow("tags")
            << "[COLOR=#ff0000]a[SIZE=10]b[/SIZE][/COLOR]"
            << pre + "<span style=\"color:#ff0000\">a<span style=\"font-size:10pt\">b</span></span></div>";
        QTest::newRow("unclosed tags are closed") << "[B]a" << pre + "<b>a</b></div>";
        // With no open tag to match, the closing tag is kept as written and no HTML tag is made.
        QTest::newRow("a close without its open is text") << "a[/B]" << pre + "a[/B]</div>";
        // An unknown name, a word that is no colour, a size out of range and a quote in a font
        // name: each leaves its tag standing as text, so nothing is opened that would need
        // closing.
        QTest::newRow("unknown and malformed tags are text")
            << "[X=1][COLOR=nocolor][SIZE=9999][FONT=a'b]" << pre + "[X=1][COLOR=nocolor][SIZE=9999][FONT=a'b]</div>";
        // Two opening brackets stand for a single literal one, so "[[B]" comes out as "[B]" and
        // not as bold. The angle bracket after it is escaped.
        QTest::newRow("doubled bracket") << "[[B]<" << pre + "[B]&lt;</div>";
        // The semibold face is named first, with the plain family behind it and weight 600, so
        // that the text still looks heavier where that face is not installed.
        QTest::newRow("semibold face") << "[FONT=Segoe UI Semibold]x[/FONT]"
                                       << pre
                                              + "<span style=\"font-family:'Segoe UI Semibold','Segoe UI'; "
                                                "font-weight:600\">x</span></div>";
        QTest::newRow("a bracket without end") << "a[b" << pre + "a[b</div>";
    }

    void formattedTextToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(TFormattedText::ToHtml(text), html);
    }

    // "Sobre" opens the release notes as a tab, which load the list from the server.
    void releaseNotesLoad()
    {
        // Twelve releases for a limit of ten, so that the list as loaded from the server is also
        // seen to be cut, with VW-12 as the newest.
        FServer->Server().SetReleases(Releases(12));
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("nbgAbout")->trigger();
        auto* form = qobject_cast<TSystemReleaseForm*>(main->MdiArea()->activeSubWindow()->widget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Notas da versão"));
        QCOMPARE(main->windowTitle(), QString::fromUtf8("Vorlan Win - Notas da versão"));
        QVERIFY(WaitUntil([form] { return !form->ReleaseText().isEmpty(); }, WaitMs));
        // The text can arrive before the load has finished, so the lock is waited for separately.
        QVERIFY(WaitUntil([form] { return !form->IsLocked(); }, WaitMs));
        QCOMPARE(form->ReleaseText().count(QString::fromUtf8("Versão ")), 10);
        QVERIFY(form->ctRelease()->text().contains("VW-12"));
        QVERIFY(!form->ctRelease()->openExternalLinks());
        // One opening makes one request, sent with the token of the signed-in user.
        const QList<TReceivedRequest> sent = FServer->Requests("GET", "/releases");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().Header("Authorization").startsWith("Bearer "));
        QCOMPARE(sent.first().UserName, "ana");
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    void releaseNotesFailure()
    {
        // Queued before the window opens, because opening it starts the load. Afterwards the error
        // must have reached the common handler, while the window stays open, empty and unlocked.
        FServer->ScriptNext("GET", "/releases", TScriptedAnswer::Error(500));
        auto* form = OpenWindow<TSystemReleaseForm>();
        QVERIFY(WaitUntil([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }, WaitMs));
        QVERIFY(form->ReleaseText().isEmpty());
        QVERIFY(form->ctRelease()->text().isEmpty());
        QVERIFY(!form->IsLocked());
        QVERIFY(form->isVisible());
    }

    // A window closed while its list is on the way: the late answer touches nothing.
    void releaseNotesClosedWhileLoading()
    {
        // The delay leaves time to delete the window while the answer is still under way.
        FServer->ScriptNext("GET", "/releases", {.DelayMs = 300});
        QPointer<TSystemReleaseForm> form = TBaseForm::Create<TSystemReleaseForm>();
        form->show();
        // The request must have reached the server before the window is deleted; otherwise the
        // load might never start and nothing would arrive late.
        QVERIFY(WaitUntil([this] { return !FServer->Requests("GET", "/releases").isEmpty(); }, WaitMs));
        form->UnlockWaitForm();
        delete form.data();
        QVERIFY(WaitUntil([this] { return FServer->Requests("GET", "/releases").first().Status == 200; }, WaitMs));
        // Its task ends (its steps skipped) without touching the window.
        QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
        // Runs what the finished task may have queued for the main thread. A step that still used
        // the deleted window would show up here.
        QCoreApplication::processEvents();
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    // The main window with two tabs, the navigation collapsed and expanded, the current-user panel, the
    // profile window and the release notes, in both skins, against the demo data.
    void screenshots()
    {
        FServer->SeedDemo();
        SignIn(*FServer, "demo", "gerente");
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        const QDir dir(QStringLiteral(VW_SCREENSHOT_DIR));
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            const QString suffix = QLatin1String(skin == TSkinNameEnum::Dark ? "_dark" : "_white");
            // The real profile is loaded and only its skin changed; storing it is what switches
            // the skin.
            std::unique_ptr<TUserProfileDto> profile = TUserProfileController::GetUserProfile();
            profile->FSkinName = TSkinNameEnumHelper::ToSkinTitle(skin);
            UserProfileGlobalData().SetData(profile.get());
            QCOMPARE(TSkin::GetCurrentSkin(), skin);
            SetEmployee(1);
            TSystemMainMenu* main = NewMainWindow();
            // Undoes a maximised start, so that the size set next holds and the pictures have the
            // same dimensions on each run.
            main->setWindowState(Qt::WindowNoState);
            main->resize(1152, 720);
            main->NavBar()->SetAnimationTime(0);
            ShowMainWindow(main);
            // Moved into the lower right corner so that no button is painted as hovered.
            QCursor::setPos(main->mapToGlobal(QPoint(main->width() - 5, main->height() - 5))); // hovering nothing
            // The dashboard of the cost right is a stand-in here: closed, and the real windows opened.
            for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
                sub->close();
            main->MenuAction("nbgAbout")->trigger();
            main->ShowUserProfile();
            auto* profileForm = qobject_cast<TUserProfileMainForm*>(main->MdiArea()->activeSubWindow()->widget());
            QVERIFY(profileForm);
            QVERIFY(WaitUntil([profileForm] { return !profileForm->odsMaster()->IsEmpty(); }, WaitMs));
            // Waits for the background loads of both windows, so that the pictures do not catch
            // one of them half filled.
            QVERIFY(WaitUntil([] { return TAsyncThread::RunningCount() == 0; }, WaitMs));
            QCoreApplication::processEvents();
            // Exactly the release notes and the profile: the dashboard must be gone from the area
            // by now.
            QCOMPARE(main->MdiArea()->subWindowList().size(), 2);
            QVERIFY(main->grab().save(dir.filePath("main_window_collapsed" + suffix + ".png")));
            main->acMenu()->trigger();
            QCoreApplication::processEvents();
            QVERIFY(main->grab().save(dir.filePath("main_window_expanded" + suffix + ".png")));
            main->acCurrentUser()->trigger();
            QVERIFY(main->CurrentUserPopup()->IsPopped());
            QCoreApplication::processEvents();
            QVERIFY(main->grab().save(dir.filePath("main_window_current_user" + suffix + ".png")));
            main->acCurrentUser()->trigger();
            QVERIFY(!main->CurrentUserPopup()->IsPopped());
            QVERIFY(profileForm->grab().save(dir.filePath("user_profile" + suffix + ".png")));
            // The release notes were opened first and are therefore first in creation order.
            main->MdiArea()->setActiveSubWindow(main->MdiArea()->subWindowList(QMdiArea::CreationOrder).first());
            QCoreApplication::processEvents();
            QVERIFY(main->MdiArea()->activeSubWindow()->widget()->grab().save(
                dir.filePath("release_notes" + suffix + ".png")));
            auto* password = TBaseForm::Create<TUserProfilePasswordForm>();
            TrackWindow(password);
            password->show();
            // The two entries differ in the case of one letter, so they are unequal when
            // ValidateEdits() looks at them and the picture shows the form after that check.
            password->ctNewPassword()->setText("Secret1");
            password->ctNewPasswordConfirm()->setText("secret1");
            password->ValidateEdits();
            QCoreApplication::processEvents();
            QVERIFY(password->grab().save(dir.filePath("user_password" + suffix + ".png")));
            delete password;
            profileForm->acCancel()->trigger();
            // Deleted here and not left for the end of the test, so the round for the next skin
            // starts with a main window of its own.
            delete main;
        }
    }
};

// Supplies the program's entry point for this class. The .moc file is included after it because
// the class with Q_OBJECT is declared in a source file and not in a header.
VW_UI_TEST_MAIN(TMainWindowTest)
#include "tst_main_window.moc"

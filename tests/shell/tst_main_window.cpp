#include "Base.DialogForm.h"
#include "Base.FormRegistry.h"
#include "Base.MdiChildForm.h"
#include "Business.GlobalData.h"
#include "Business.System.MainMenu.h"
#include "Frontend.Application.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "VorlanWin.Registration.h"
#include "Zo.AppUtils.h"
#include "Zo.Skin.h"
#include "Zo.Widgets.NavBar.h"
#include "shell_fixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int WaitMs = 30000;

// What the stand-in windows of the menu's classes went through.
struct TOpened
{
    QStringList Created; // class names, in order
    QList<QPointer<QWidget>> Windows;
};

TOpened& Opened()
{
    static TOpened opened;
    return opened;
}

// A tabbed child window standing in for a window class of the menu.
class TStandInChildForm : public TBaseMdiChildForm
{
public:
    TStandInChildForm(QWidget* AOwner, const QString& AClassName) : TBaseMdiChildForm(AOwner), FClassName(AClassName)
    {
        setWindowTitle(AClassName);
        Opened().Created.append(AClassName);
        Opened().Windows.append(this);
    }
    QString ClassName() const override { return FClassName; }

    // When set, the window refuses to close.
    bool FRefuseClose = false;

protected:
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
    void showEvent(QShowEvent* AEvent) override
    {
        TBaseDialogForm::showEvent(AEvent);
        QTimer::singleShot(0, this, [this] { SetModalResult(mrCancel); });
    }

private:
    QString FClassName;
};

void RegisterStandIn(const TSystemMainMenuEntry& AEntry)
{
    const QString name = AEntry.ClassName;
    if (AEntry.Kind == TMainMenuOpenKind::Search)
        TFormRegistry::RegisterFactory(name, [name](QWidget* AOwner) -> TBaseForm* {
            return TBaseForm::Create<TStandInSearchForm>(AOwner, name);
        });
    else
        TFormRegistry::RegisterFactory(
            name, [name](QWidget* AOwner) -> TBaseForm* { return TBaseForm::Create<TStandInChildForm>(AOwner, name); });
}

// Every class of the menu stands in, except those listed.
void RegisterStandIns(const QStringList& AExcept = {})
{
    for (const TSystemMainMenuEntry& entry : TSystemMainMenuEntries::Entries()) {
        if (AExcept.contains(entry.ClassName))
            TFormRegistry::Unregister(entry.ClassName);
        else
            RegisterStandIn(entry);
    }
}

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

QStringList ChildClasses(const TSystemMainMenu* AMain)
{
    QStringList names;
    for (QMdiSubWindow* sub : AMain->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* form = qobject_cast<TBaseForm*>(sub->widget()))
            names.append(form->ClassName());
    return names;
}

} // namespace

class TMainWindowTest : public TWindowTestBase
{
    Q_OBJECT

    QTemporaryDir FConfigHome;
    std::unique_ptr<TTestServer> FServer;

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
        AMain->show();
        (void)QTest::qWaitForWindowExposed(AMain);
        return AMain;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
    }

    void init()
    {
        TWindowTestBase::init();
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->AddUser("acme", "ana", "secret", "ana@acme.example", QJsonObject{{"FirstName", "Ana"}});
        BuildRestClient(*FServer);
        SignIn(*FServer, "acme", "ana");
        Opened() = {};
        RegisterStandIns();
        TFrontendApplication::ResetTerminateRequest();
    }

    void cleanup()
    {
        TWindowTestBase::cleanup();
        ClearGlobalData();
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        FServer.reset();
    }

    void windowSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected"); // invalid: maximised
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1152, 864);
        QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(1536, 1152);
        QTest::newRow("1600x1000 width not above") << QSize(1600, 1000) << QSize();
        QTest::newRow("1366x768") << QSize(1366, 768) << QSize();
        QTest::newRow("1708x961 both at the defaults") << QSize(1708, 961) << QSize();
        QTest::newRow("1710x962 just above") << QSize(1710, 962) << QSize(1026, 769);
    }

    void windowSize()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        const std::optional<QSize> size = TSystemMainMenu::CalcWindowSize(screen);
        QCOMPARE(size.has_value(), expected.isValid());
        if (size)
            QCOMPARE(*size, expected);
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
        main->NavBar()->SetExpanded(true);
        QCOMPARE(bar->ItemButton(main->MenuAction("acEmployees"))->isVisible(), shown);
        QCOMPARE(bar->ItemButton(main->MenuAction("acPartner"))->isVisible(), true);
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
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acProductionManagement")->trigger();
        main->MenuAction("acTimesheetManagement")->trigger();
        main->MenuAction("acProductionManagement")->trigger();
        QCOMPARE(ChildClasses(main), (QStringList{"TProductionManagementMainForm", "TTimesheetManagementMainForm",
                                                  "TProductionManagementMainForm"}));
        QCOMPARE(main->MdiArea()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(main->MdiArea()->tabsClosable());
        // The caption follows the active child.
        QCOMPARE(main->windowTitle(), "Vorlan Win - TProductionManagementMainForm");
        main->MdiArea()->subWindowList(QMdiArea::CreationOrder).at(1)->setFocus();
        main->MdiArea()->setActiveSubWindow(main->MdiArea()->subWindowList(QMdiArea::CreationOrder).at(1));
        QCOMPARE(main->windowTitle(), "Vorlan Win - TTimesheetManagementMainForm");
    }

    // A search window runs modally and is freed when its run ends; each click makes a new one.
    void searchWindowsAreFreedAfterTheirRun()
    {
        SetEmployee(0);
        TSystemMainMenu* main = ShowMainWindow(NewMainWindow());
        main->MenuAction("acPartner")->trigger();
        main->MenuAction("acPartner")->trigger();
        QCOMPARE(Opened().Created, (QStringList{"TPartnerSearchForm", "TPartnerSearchForm"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& window : Opened().Windows)
            QVERIFY(!window);
        QVERIFY(ChildClasses(main).isEmpty());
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
        main->NavBar()->SetAnimationTime(0);
        main->acMenu()->trigger();
        QVERIFY(main->NavBar()->IsExpanded());
        QCOMPARE(main->NavBar()->width(), 250);
        main->acMenu()->trigger();
        QCOMPARE(main->NavBar()->width(), 54);
    }
};

VW_UI_TEST_MAIN(TMainWindowTest)
#include "tst_main_window.moc"

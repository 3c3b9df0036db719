#pragma once

#include "Base.DataForm.h"
#include "Business.Employee.Dto.h"
#include "Business.GlobalData.h"
#include "Business.System.MainMenu.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.WindowTest.h"
#include "VorlanWin.Registration.h"
#include "Zo.AppUtils.h"
#include "Zo.Async.Thread.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "shell_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// The base of tests that work the program as a user does: the main window over the demo data of an
// in-process server, signed in as a manager of costs, its navigation bar open; windows opened from it by
// clicks, worked by clicks and keys. A test class calls InitCase, InitTest and CleanupTest from its
// initTestCase, init and cleanup slots.
class TMainWindowTestBase : public TWindowTestBase
{
public:
    static constexpr int SettleMs = 30000;

protected:
    QTemporaryDir FConfigHome;
    std::unique_ptr<TTestServer> FServer;
    QPointer<TSystemMainMenu> FMain;
    // Whether Main() opens the navigation bar (else its entries pop up from the collapsed bar).
    bool FBarExpanded = true;

    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, SettleMs); }

    TSystemMainMenu* Main()
    {
        if (!FMain) {
            FMain = TBaseForm::Create<TSystemMainMenu>();
            TrackWindow(FMain);
            FMain->resize(1280, 800);
            FMain->show();
            (void)QTest::qWaitForWindowExposed(FMain);
            // The dashboard that opens for a manager of costs is closed once it has loaded.
            (void)Settle([] { return TAsyncThread::RunningCount() == 0; });
            FMain->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The menu button opens the navigation bar with its entries (collapsed, they pop up).
            if (FBarExpanded)
                (void)TUiDriver::Click(FMain, QStringLiteral("btMenu"));
        }
        return FMain;
    }

    // A button of the record toolbar (a grid's navigator may have buttons of the same names). A window
    // narrower than its toolbar keeps the last buttons behind the toolbar's extension arrow: it is opened
    // first, as a user does.
    static bool ClickTool(TBaseDataForm* AForm, const QString& AName) { return ChooseFromTool(AForm, AName, {}); }
    // The same for a drop-down button of the toolbar, and the entry AEntry of its menu.
    static bool ChooseFromTool(TBaseDataForm* AForm, const QString& AName, const QString& AEntry)
    {
        QToolBar* toolbar = AForm->ToolbarPanel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QToolButton* button = ToolButton(toolbar, AName);
        QAction* action = button ? button->defaultAction() : nullptr;
        if (button && !button->isVisible() && action && action->isVisible())
            return ChooseBehindExtension(toolbar, action, AEntry);
        if (!AEntry.isEmpty())
            return TUiDriver::ChooseFromMenu(TUiDriver::Find(toolbar, AName), AEntry);
        return TUiDriver::Click(TUiDriver::Find(toolbar, AName));
    }
    // The toolbar's button of that object name, else the one whose action has that caption, shown or not.
    static QToolButton* ToolButton(QToolBar* AToolbar, const QString& ANameOrCaption)
    {
        if (auto* button = AToolbar->findChild<QToolButton*>(ANameOrCaption))
            return button;
        for (QToolButton* button : AToolbar->findChildren<QToolButton*>())
            if (button->defaultAction() && button->defaultAction()->text().remove(QLatin1Char('&')) == ANameOrCaption)
                return button;
        return nullptr;
    }
    // Opens the toolbar's extension arrow and, from inside its menu's run, chooses the action there (for
    // an action with a menu, its entry AEntry from the menu that the action opens).
    static bool ChooseBehindExtension(QToolBar* AToolbar, QAction* AAction, const QString& AEntry)
    {
        auto* more = AToolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        bool chosen = false;
        QTimer watch;
        watch.setInterval(10);
        const auto click = [](QMenu* AMenu, QAction* AItem) {
            QTest::mouseClick(AMenu, Qt::LeftButton, Qt::NoModifier, AMenu->actionGeometry(AItem).center());
        };
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* item = nullptr;
            if (menu == AAction->menu()) {
                for (QAction* entry : menu->actions())
                    if (entry->isVisible() && entry->isEnabled() && entry->text().remove(QLatin1Char('&')) == AEntry)
                        item = entry;
            } else if (menu->actions().contains(AAction) && AAction->isEnabled()) {
                item = AAction;
            }
            if (item && item->menu()) { // opens the entry's own menu, in the same run
                click(menu, item);
                return;
            }
            watch.stop();
            chosen = item != nullptr;
            if (chosen)
                click(menu, item);
            else
                menu->close();
        });
        watch.start();
        return TUiDriver::Click(more) && chosen;
    }
    // Whether the record toolbar offers the action of that button (shown, or behind the extension arrow).
    static bool OffersTool(TBaseDataForm* AForm, const QString& AName)
    {
        QToolButton* button = ToolButton(AForm->ToolbarPanel(), AName);
        return button && button->defaultAction() && button->defaultAction()->isVisible()
               && button->defaultAction()->isEnabled();
    }

    // The window of the active tab, when it is of class T.
    template <class T = TBaseDataForm>
    T* ActiveWindow()
    {
        QMdiSubWindow* sub = Main()->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
    }
    TBaseDataForm* ActiveRecordWindow() { return ActiveWindow<TBaseDataForm>(); }

    // Opens the menu entry's search window, chooses its row ARow and selects it: the record window that opens,
    // once its record has loaded; null when any step failed.
    // With AFind, the row is chosen among those the find panel shows for that text.
    TBaseDataForm* OpenRecord(const QString& AGroup, const QString& AEntry, int ARow = 0, const QString& AFind = {})
    {
        bool chosen = false;
        const bool ran = TUiDriver::RunModal(
            [&] { (void)TUiDriver::OpenFromMenu(Main(), AGroup, AEntry); },
            [&](QWidget* ASearch) {
                QWidget* grid = TUiDriver::Find(ASearch, QStringLiteral("grdRecords"));
                if (!Settle([&] { return TUiDriver::GridRowCount(grid) > 0; }))
                    return;
                if (!AFind.isEmpty()
                    && (!TUiDriver::Click(ASearch, QStringLiteral("FindPanel")) || !TUiDriver::Type(AFind)))
                    return;
                chosen = TUiDriver::GridRowCount(grid) > ARow && TUiDriver::ClickRow(grid, ARow)
                         && TUiDriver::Click(ASearch, QStringLiteral("btOk"));
            });
        if (!ran || !chosen)
            return nullptr;
        return LoadedRecordWindow();
    }

    // The record window of the active tab once its record has loaded; null when none did in time.
    TBaseDataForm* LoadedRecordWindow()
    {
        TBaseDataForm* form = nullptr;
        if (!Settle([&] {
                form = ActiveRecordWindow();
                return form && !form->IsLocked() && form->odsMaster()->RecordCount() == 1;
            }))
            return nullptr;
        return form;
    }

    void InitCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfigHome.path().toUtf8());
        TAppUtils::Fill();
        RegisterVorlanWinClasses();
        TDialogsSnackbar::SetTimes(0, 60000);
    }

    void InitTest()
    {
        TWindowTestBase::init();
        FBarExpanded = true;
        FServer = std::make_unique<TTestServer>();
        QVERIFY(FServer->Start());
        FServer->SeedDemo();
        BuildRestClient(*FServer);
        SignIn(*FServer, QStringLiteral("demo"), QStringLiteral("gerente"));
        TEmployeeDto employee;
        employee.FFirstName = QStringLiteral("Mariana");
        employee.FManagesCosts = true;
        EmployeeGlobalData().SetData(&employee);
    }

    void CleanupTest()
    {
        // Background steps of the windows (pick lists, lookups) end before the windows and the server go: one
        // still running at the end of the program would leave its last step behind.
        (void)Settle([] { return TAsyncThread::RunningCount() == 0; });
        TWindowTestBase::cleanup();
        ClearGlobalData();
        TDialogsSnackbar::HideShared();
        FServer.reset();
    }
};

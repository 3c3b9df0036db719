#include "Business.System.MainMenu.h"
#include "Business.System.MainModule.h"
#include "Business.System.StartupForm.h"
#include "Frontend.Application.h"
#include "Frontend.Consts.h"
#include "VorlanWin.Registration.h"
#include "VorlanWin.Startup.h"
#include "VwResources.h"
#include "Zo.AppUtils.h"
#include "Zo.Async.Thread.h"
#include "Zo.Exception.h"
#include "Zo.Http.Request.h"

#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <cstdio>

namespace {

// The last resort for a failure during start-up: a plain message box, or standard error without a display.
void ReportFatal(const QString& AMessage)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(TAppUtils::AppName()), qPrintable(AMessage));
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, TFrontendConsts::AppTitle(), AMessage);
}

} // namespace

int main(int argc, char* argv[])
{
    // Every thread-sensitive global first: libcurl, the registries and the environment.
    THttpRequest::GlobalInit();
    VwInitResources();
    RegisterVorlanWinClasses();

    TFrontendApplication app(argc, argv);
    // Windows come and go during a logout (the main window hides while the start-up window runs): the
    // program ends when the main window says so, not when no window is left.
    app.setQuitOnLastWindowClosed(false);
    // Numbers written by C routines stay in the C format; what users see goes through QLocale.
    std::setlocale(LC_NUMERIC, "C");
    int exitCode = 0;
    try {
        TAppUtils::Fill();
        QCoreApplication::setApplicationName(TAppUtils::AppName());
        // No application display name: the toolkit would append it to every window title, and the main
        // window's title already begins with it; message dialogs take their caption from the dialogs'
        // configuration.
        // Before the start-up window: the toolkit's texts in Brazilian Portuguese.
        TSystemMainModule mainModule;
        const auto startup = TVorlanWinStartup::New(
            [] { return std::unique_ptr<TBaseForm>(TBaseForm::Create<TSystemStartupForm>()); }, TSkinPaletteEnum::Yale);
        if (startup->Start()) {
            mainModule.UpdateEditStyle();
            // The main window runs until it is closed or a logout is not followed by a new login.
            const std::unique_ptr<TSystemMainMenu> mainWindow(TBaseForm::Create<TSystemMainMenu>());
            QObject::connect(mainWindow.get(), &TSystemMainMenu::ApplicationEndRequested, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            mainWindow->show();
            exitCode = app.exec();
        }
    } catch (const std::exception& e) {
        ReportFatal(ExceptionMessage(e));
        exitCode = 1;
    } catch (...) {
        ReportFatal(QStringLiteral("Unexpected failure"));
        exitCode = 1;
    }
    // Running transfers are aborted and their workers joined before the services go away.
    TAsyncThread::ShutDown(5000);
    return exitCode;
}

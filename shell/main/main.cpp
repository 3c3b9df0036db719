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
#include "Zo.RestClient.h"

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
    // Numbers written by C routines stay in the C format; what users see goes through QLocale.
    std::setlocale(LC_NUMERIC, "C");
    int exitCode = 0;
    try {
        TAppUtils::Fill();
        QCoreApplication::setApplicationName(TAppUtils::AppName());
        // The title of every window and dialog that sets none of its own.
        QApplication::setApplicationDisplayName(TFrontendConsts::AppTitle());
        const auto startup = TVorlanWinStartup::New(
            [] { return std::unique_ptr<TBaseForm>(TBaseForm::Create<TSystemStartupForm>()); }, TSkinPaletteEnum::Yale);
        if (startup->Start()) {
            // The main window and its message loop come here; until then the session ends at once.
            std::fprintf(stderr, "%s: logged in to tenant \"%s\"; there is no main window yet.\n",
                         qPrintable(TAppUtils::AppName()),
                         qPrintable(TRestClient::GetRestClientConfig()->GetSubDomain()));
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

/*
 * Runs start-up as a chain of stages that each return a bool, over one configuration loaded at the
 * beginning. The error handler is installed with the background tasks, then come skin, dialogs,
 * dependencies and the REST client, so the start-up window opens with all of them built. The
 * upgrade check comes last, after that window was confirmed.
 */
#include "VorlanWin.Startup.h"

#include "Base.Form.h"
#include "Frontend.Application.h"
#include "Frontend.CmdLine.h"
#include "Frontend.Consts.h"
#include "Handlers.ExceptionHandler.h"
#include "Handlers.RequestHandler.h"
#include "Zo.AppUtils.h"
#include "Zo.Async.h"
#include "Zo.Dialogs.h"
#include "Zo.Dependencies.h"
#include "Zo.RestClient.h"
#include "Zo.Skin.h"
#include "Zo.UpgraderClient.h"

#include <QFileInfo>

std::shared_ptr<IVorlanWinStartup> TVorlanWinStartup::New(TAuthFormClass AAuthFormClass, TSkinPaletteEnum ASkinPalette)
{
    return std::make_shared<TVorlanWinStartup>(std::move(AAuthFormClass), ASkinPalette);
}

TVorlanWinStartup::TVorlanWinStartup(TAuthFormClass AAuthFormClass, TSkinPaletteEnum ASkinPalette)
    : FAuthFormClass(std::move(AAuthFormClass)), FSkinPalette(ASkinPalette)
{}

std::unique_ptr<TFrontendConfig> TVorlanWinStartup::LoadConfig()
{
    auto config = std::make_unique<TFrontendConfig>();
    const QString file = TAppUtils::ConfigFile();
    // An existing file is loaded without the three release values below; they apply only when
    // there is no file.
    if (QFileInfo::exists(file)) {
        config->LoadFromFile(file);
    } else {
        config->SetRestProtocol(TFrontendConsts::DefaultReleaseRestProtocol());
        config->SetRestServer(TFrontendConsts::DefaultReleaseRestServerAddress());
        config->SetRestPort(TFrontendConsts::DefaultReleaseRestServerPort());
    }
    return config;
}

bool TVorlanWinStartup::Start()
{
    // Each stage must succeed for the next to run; an exception ends start-up through the caller.
    const std::unique_ptr<TFrontendConfig> config = LoadConfig();
    bool upgraded = false;
    // The chain stops at the first false: a cancelled start-up window skips the upgrade check.
    // CheckUpgrade stands before the test of upgraded because it sets that value.
    return SetupAsync() && SetupSkin() && SetupDialogs() && SetupDependencies() && SetupRestClient(*config)
           && ShowAuthForm() && CheckUpgrade(*config, upgraded) && !upgraded;
}

bool TVorlanWinStartup::SetupAsync()
{
    // Errors of background tasks that come before SetupDialogs has run are written to standard
    // error, as the handler finds no dialogs yet.
    TAsyncBuilder::Build(
        [](const std::exception_ptr& AException) { TExceptionHandler::OnHandleException(AException); });
    return true;
}

bool TVorlanWinStartup::SetupSkin()
{
    TSkinBuilder::Build(TFrontendConsts::DefaultSkin(), FSkinPalette);
    return true;
}

bool TVorlanWinStartup::SetupDialogs()
{
    TDialogsBuilder::Build(TFrontendConsts::ConfigDialogs(), [](const std::exception_ptr& AException) {
        TExceptionHandler::OnHandleException(AException);
    });
    return true;
}

bool TVorlanWinStartup::SetupDependencies()
{
    TDependencies::New();
    return true;
}

bool TVorlanWinStartup::SetupRestClient(const TFrontendConfig& AConfig)
{
    TRestClientBuilder::Build(AConfig.ToRestClientConfig(), &TRequestHandler::OnBeforeExecute,
                              &TRequestHandler::OnAfterExecute);
    TRestClient::SetUserAgent(TFrontendConsts::DefaultUserAgent());
    return true;
}

bool TVorlanWinStartup::ShowAuthForm()
{
    // Without a start-up window the stage counts as confirmed.
    if (!FAuthFormClass)
        return true;
    // The window is destroyed when this method returns, so it is gone before the upgrade check
    // begins.
    const std::unique_ptr<TBaseForm> form = FAuthFormClass();
    const int result = form->ShowModal();
    return result == mrOk && !TFrontendApplication::TerminateRequested();
}

bool TVorlanWinStartup::CheckUpgrade(const TFrontendConfig& AConfig, bool& AUpgraded)
{
    AUpgraded = false;
    // The switch skips the check but still returns true with AUpgraded false, so start-up goes on
    // to the main window.
    if (FindCmdLineSwitch(TUpgraderClientConsts::NoUpgradeParamName()))
        return true;
    TUpgraderClientSettings settings;
    settings.TrustedCertificatesFile = AConfig.UpgradeCertificatesFile().trimmed();
    TUpgraderClient::Execute(TAppUtils::AppName(), TAppUtils::VersionNo(), AUpgraded, std::move(settings));
    return true;
}

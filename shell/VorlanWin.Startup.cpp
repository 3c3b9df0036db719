#include "VorlanWin.Startup.h"

#include "Frontend.Consts.h"
#include "Zo.AppUtils.h"
#include "Zo.Dependencies.h"
#include "Zo.RestClient.h"

#include <QFileInfo>

std::shared_ptr<IVorlanWinStartup> TVorlanWinStartup::New(TAuthFormClass AAuthFormClass)
{
    return std::make_shared<TVorlanWinStartup>(std::move(AAuthFormClass));
}

TVorlanWinStartup::TVorlanWinStartup(TAuthFormClass AAuthFormClass) : FAuthFormClass(std::move(AAuthFormClass)) {}

std::unique_ptr<TFrontendConfig> TVorlanWinStartup::LoadConfig()
{
    auto config = std::make_unique<TFrontendConfig>();
    const QString file = TAppUtils::ConfigFile();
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
    const std::unique_ptr<TFrontendConfig> config = LoadConfig();
    return SetupDependencies() && SetupRestClient(*config) && ShowAuthForm();
}

bool TVorlanWinStartup::SetupDependencies()
{
    TDependencies::New();
    return true;
}

bool TVorlanWinStartup::SetupRestClient(const TFrontendConfig& AConfig)
{
    TRestClientBuilder::Build(AConfig.ToRestClientConfig(), {}, {});
    TRestClient::SetUserAgent(TFrontendConsts::DefaultUserAgent());
    return true;
}

bool TVorlanWinStartup::ShowAuthForm()
{
    if (!FAuthFormClass)
        return true;
    const std::unique_ptr<QDialog> form = FAuthFormClass();
    return form->exec() == QDialog::Accepted;
}

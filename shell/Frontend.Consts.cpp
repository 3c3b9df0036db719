#include "Frontend.Consts.h"

#include "Zo.AppUtils.h"
#include "Zo.RestClient.h"

QString TFrontendConsts::GetConnectionInfo()
{
    return QStringLiteral("Conectado em: %1").arg(TRestClient::GetRestClientConfig()->GetSubDomain());
}

QString TFrontendConsts::GetVersionInfo() { return QStringLiteral("Versão: %1").arg(TAppUtils::VersionNo()); }

QString TFrontendConsts::DefaultUserAgent() { return TAppUtils::AppName(); }

QString TFrontendConsts::AppTitle() { return TAppUtils::ProductName() + QStringLiteral(" Win"); }

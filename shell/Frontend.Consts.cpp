/*
 * Supplies the texts and resource names that the application shows or hands to its libraries. Most
 * are composed on each call from TAppUtils or the REST client's configuration, so nothing is
 * cached here.
 */
#include "Frontend.Consts.h"

#include "Frontend.Functions.h"
#include "Zo.AppUtils.h"
#include "Zo.RestClient.h"

TDialogsConfig TFrontendConsts::ConfigDialogs()
{
    TDialogsConfig config;
    // The default title comes from AppTitle, so dialogs and application share one source. The
    // icons are passed as resource names, not as loaded images.
    config.DefaultTitle = AppTitle();
    config.ErrorIcon16ResourceName = QStringLiteral("IM_DLG_ERROR_16");
    config.ErrorIcon32ResourceName = QStringLiteral("IM_DLG_ERROR_32");
    config.WarnIcon16ResourceName = QStringLiteral("IM_DLG_WARN_16");
    config.WarnIcon32ResourceName = QStringLiteral("IM_DLG_WARN_32");
    config.InfoIcon16ResourceName = QStringLiteral("IM_DLG_INFO_16");
    config.InfoIcon32ResourceName = QStringLiteral("IM_DLG_INFO_32");
    config.QuestionIcon16ResourceName = QStringLiteral("IM_DLG_QUESTION_16");
    config.QuestionIcon32ResourceName = QStringLiteral("IM_DLG_QUESTION_32");
    config.SuccessIcon16ResourceName = QStringLiteral("IM_DLG_SUCCESS_16");
    config.SuccessIcon32ResourceName = QStringLiteral("IM_DLG_SUCCESS_32");
    config.ProgressIcon32ResourceName = QStringLiteral("IM_DLG_PROGRESS_32");
    config.WaitBackgroundResourceName = QStringLiteral("IM_DLG_WAIT_32");
    return config;
}

QString TFrontendConsts::CircleImageMaskResName(TSkinNameEnum ASkin, int ASize)
{
    return TFrontendFunctions::CircleImageMaskResName(ASkin, ASize);
}

QString TFrontendConsts::GetConnectionInfo()
{
    // Reads the subdomain at the time of the call, so a text fetched before the configuration
    // changes has to be fetched again.
    return QStringLiteral("Conectado em: %1").arg(TRestClient::GetRestClientConfig()->GetSubDomain());
}

QString TFrontendConsts::GetVersionInfo() { return QStringLiteral("Versão: %1").arg(TAppUtils::VersionNo()); }

QString TFrontendConsts::DefaultUserAgent() { return TAppUtils::AppName(); }

// The suffix brings its own leading space: a product name "X" gives "X Win".
QString TFrontendConsts::AppTitle() { return TAppUtils::ProductName() + QStringLiteral(" Win"); }

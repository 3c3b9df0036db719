#include "Zo.UpgraderClient.Controller.h"

#include "Zo.RestClient.h"

namespace {

THttpRequest UpgraderRequest()
{
    THttpRequest request = TRestClient::New();
    request.OnBeforeExecute({}).OnAfterExecute({}).Resource(QStringLiteral("/upgrader"));
    return request;
}

} // namespace

int TUpgraderClientController::Validate(const QString& AVersion)
{
    return UpgraderRequest().AddParam(QStringLiteral("version"), AVersion).Post().StatusCode();
}

THttpResponse TUpgraderClientController::Download(const QString& AAppName)
{
    return UpgraderRequest().AddParam(QStringLiteral("appname"), AAppName).Get();
}

QString TUpgraderClientController::FileNameFromContentDisposition(const QString& AHeaderValue)
{
    const qsizetype quote = AHeaderValue.indexOf(QLatin1Char('"'));
    QString name = quote < 0 ? AHeaderValue : AHeaderValue.mid(quote);
    return name.remove(QLatin1Char('"'));
}

QString TUpgraderClientController::SafeFileName(const QString& AFileName)
{
    const qsizetype slash = std::max(AFileName.lastIndexOf(QLatin1Char('/')), AFileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = AFileName.mid(slash + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return {};
    return name;
}

#include "Zo.Dialogs.Utils.h"

#include "Zo.ResourceUtils.h"
#include "Zo.Exception.h"

#include <QCoreApplication>
#include <QGuiApplication>

QPixmap TDialogsUtils::LoadPixmap(const QString& AResourceName)
{
    const QByteArray bytes = TResourceUtils::ReadResource(AResourceName);
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes))
        throw ERuntimeError(QStringLiteral("Resource %1 is not a picture").arg(AResourceName));
    return pixmap;
}

QString TDialogsUtils::Icon16ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
{
    switch (AKind) {
    case TDialogsKindEnum::Warning:
        return AConfig.WarnIcon16ResourceName;
    case TDialogsKindEnum::Error:
        return AConfig.ErrorIcon16ResourceName;
    case TDialogsKindEnum::Information:
        return AConfig.InfoIcon16ResourceName;
    case TDialogsKindEnum::Question:
        return AConfig.QuestionIcon16ResourceName;
    case TDialogsKindEnum::Success:
        return AConfig.SuccessIcon16ResourceName;
    }
    return {};
}

QString TDialogsUtils::Icon32ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
{
    switch (AKind) {
    case TDialogsKindEnum::Warning:
        return AConfig.WarnIcon32ResourceName;
    case TDialogsKindEnum::Error:
        return AConfig.ErrorIcon32ResourceName;
    case TDialogsKindEnum::Information:
        return AConfig.InfoIcon32ResourceName;
    case TDialogsKindEnum::Question:
        return AConfig.QuestionIcon32ResourceName;
    case TDialogsKindEnum::Success:
        return AConfig.SuccessIcon32ResourceName;
    }
    return {};
}

QString TDialogsUtils::Caption(const TDialogsConfig& AConfig)
{
    if (!AConfig.DefaultTitle.isEmpty())
        return AConfig.DefaultTitle;
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

QString TDialogsUtils::FormatText(const QString& AFormat, const QVariantList& AArgs)
{
    QString result;
    result.reserve(AFormat.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        const QChar c = AFormat[i];
        if (c == u'%' && i + 1 < AFormat.size()) {
            const QChar kind = AFormat[i + 1];
            if (kind == u'%') {
                result.append(u'%');
                ++i;
                continue;
            }
            if (kind == u's' || kind == u'd') {
                if (next < AArgs.size())
                    result.append(AArgs[next].toString());
                ++next;
                ++i;
                continue;
            }
        }
        result.append(c);
    }
    return result;
}

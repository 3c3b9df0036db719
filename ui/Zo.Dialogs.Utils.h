#pragma once

#include "Zo.Dialogs.Enums.h"
#include "Zo.Dialogs.Types.h"

#include <QPixmap>
#include <QString>
#include <QVariantList>

class TDialogsUtils
{
public:
    TDialogsUtils() = delete;

    // The picture of a compiled-in resource. Raises EResNotFound when no resource bears the name and
    // ERuntimeError when its bytes are no picture.
    static QPixmap LoadPixmap(const QString& AResourceName);

    // The configured resource names of a kind's icons (empty when not configured).
    static QString Icon16ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);
    static QString Icon32ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);

    // The caption of message dialogs: the configured title, else the application's title.
    static QString Caption(const TDialogsConfig& AConfig);

    // A message with its "%s" and "%d" placeholders replaced by the arguments in order ("%%" is "%").
    static QString FormatText(const QString& AFormat, const QVariantList& AArgs);
};

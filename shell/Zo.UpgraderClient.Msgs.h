#pragma once

#include <QString>

// The texts of the upgrade check's progress window.
class TUpgraderClientMsgs
{
public:
    TUpgraderClientMsgs() = delete;

    static QString Searching() { return QStringLiteral("Procurando por atualizações..."); }
    static QString Downloading() { return QStringLiteral("Realizando download da nova versão..."); }
};

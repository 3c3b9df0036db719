#pragma once

#include "Zo.Dialogs.Types.h"
#include "Zo.RestClient.Enums.h"
#include "Zo.Skin.Enums.h"

#include <QString>

// The client's constants shared by start-up, the main window and the main data module.
class TFrontendConsts
{
public:
    // The dialogs' configuration: the application's title at the time of the call and the icon resources.
    static TDialogsConfig ConfigDialogs();
    static int LocalesCode() { return 1046; }
    static QString LocaleResourceName() { return QStringLiteral("locales_pt"); }
    // The script editor's texts in Brazilian Portuguese.
    static QString ScriptEditorLocaleResourceName() { return QStringLiteral("locales_script_editor_pt"); }
    // "Conectado em: %s" with the tenant of the REST client's configuration.
    static QString GetConnectionInfo();
    // "Versão: %s" with the version of the application information.
    static QString GetVersionInfo();
    static TSkinNameEnum DefaultSkin() { return TSkinNameEnum::White; }
    static int DefaultWindowHeight() { return 768; }
    static int DefaultWindowWidth() { return 1024; }
    static QString DefaultUserAgent();
    static THttpProtocolEnum DefaultReleaseRestProtocol() { return THttpProtocolEnum::Https; }
    // The vendor's service host: a build setting (VW_DEFAULT_REST_SERVER), never empty.
    static QString DefaultReleaseRestServerAddress() { return QStringLiteral(VW_DEFAULT_REST_SERVER); }
    static int DefaultReleaseRestServerPort() { return 443; }
    // "IM_CIRCLE_MASK_DARK_<size>" for the dark skin, else "IM_CIRCLE_MASK_WHITE_<size>".
    static QString CircleImageMaskResName(TSkinNameEnum ASkin, int ASize);
    // The application's title: the product name followed by " Win".
    static QString AppTitle();
};

#pragma once

#include "Frontend.Config.h"
#include "Zo.Skin.Enums.h"

#include <QString>

#include <functional>
#include <memory>

// Takes the process from the configuration file to a logged-in user: builds the process-wide services
// in their fixed order, shows the start-up window modally and checks for a newer version.
class IVorlanWinStartup
{
public:
    virtual ~IVorlanWinStartup() = default;
    // True when the main window is to be created; false when start-up ended quietly (the start-up window
    // was not confirmed, or an installer was launched). Any other failure raises.
    virtual bool Start() = 0;
};

class TBaseForm;

class TVorlanWinStartup : public IVorlanWinStartup
{
public:
    // Builds the start-up window (constructed, not shown); start-up goes on only when its modal run ends
    // with OK and no end of the program was requested meanwhile (the server-connection dialog).
    using TAuthFormClass = std::function<std::unique_ptr<TBaseForm>()>;

    static std::shared_ptr<IVorlanWinStartup> New(TAuthFormClass AAuthFormClass, TSkinPaletteEnum ASkinPalette);
    TVorlanWinStartup(TAuthFormClass AAuthFormClass, TSkinPaletteEnum ASkinPalette);

    bool Start() override;

    // The configuration file over the secure defaults; when there is no file, the vendor's service over
    // HTTPS on port 443. The defaults are never written to the file.
    static std::unique_ptr<TFrontendConfig> LoadConfig();

private:
    bool SetupAsync();
    bool SetupSkin();
    bool SetupDialogs();
    bool SetupDependencies();
    bool SetupRestClient(const TFrontendConfig& AConfig);
    bool ShowAuthForm();
    bool CheckUpgrade(const TFrontendConfig& AConfig, bool& AUpgraded);

    TAuthFormClass FAuthFormClass;
    TSkinPaletteEnum FSkinPalette;
};

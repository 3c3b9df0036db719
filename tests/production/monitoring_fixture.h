#pragma once

#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "Ui.Registration.h"
#include "Zo.DateTime.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Skin.h"

#include <QLocale>

// The monitoring windows' tests: the demo tenant on the in-process test server, whose clock stands at
// Friday 4 April 2025, 09:15 (the demo's timesheets run then), the classes the windows need, and the
// program's pt-BR locale.
class TMonitoringFixture
{
public:
    static constexpr const char* ServerNow = "2025-04-04T09:15:00.000Z";

    void Start()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        FClient.StartDemo();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterUiClasses();
        RegisterProductionWindowsClasses();
        Server().Server().SetNow(QLatin1String(ServerNow));
    }

    void Stop()
    {
        TClock::SetNowFunction({});
        FClient.Stop();
    }

    // After each test: the system clock, the white skin, no scripted answers left.
    void Reset()
    {
        TClock::SetNowFunction({});
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        Server().ClearScripts();
    }

    TTestServer& Server() { return FClient.Server(); }

private:
    TDomainClientFixture FClient;
};

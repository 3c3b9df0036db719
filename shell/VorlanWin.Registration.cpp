/*
 * Calls the registration functions of the framework, the modules and the shell in one fixed
 * sequence. The framework comes first, then the four model groups, then the user interface classes
 * and last the four window groups. It keeps no state itself.
 */
#include "VorlanWin.Registration.h"

#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "Shell.Model.Registration.h"
#include "Shell.Windows.Registration.h"
#include "Ui.Registration.h"
#include "Zo.Framework.Registration.h"

void RegisterVorlanWinClasses()
{
    RegisterFrameworkClasses();
    RegisterMasterDataModelClasses();
    RegisterProductionModelClasses();
    RegisterShellModelClasses();
    RegisterDocumentsModelClasses();
    RegisterUiClasses();
    RegisterDocumentsWindowsClasses();
    RegisterMasterDataWindowsClasses();
    RegisterProductionWindowsClasses();
    RegisterShellWindowsClasses();
}

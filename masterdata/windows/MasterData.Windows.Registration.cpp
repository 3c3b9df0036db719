#include "MasterData.Windows.Registration.h"

void RegisterMasterDataWindowsClasses() {}

#include "VorlanWin.Registration.h"

#include "Zo.Framework.Registration.h"

void RegisterVorlanWinClasses() { RegisterFrameworkClasses(); }

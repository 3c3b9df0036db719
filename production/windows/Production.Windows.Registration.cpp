#include "Production.Windows.Registration.h"

void RegisterProductionWindowsClasses() {}

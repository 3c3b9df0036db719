#include "Shell.Windows.Registration.h"

void RegisterShellWindowsClasses() {}

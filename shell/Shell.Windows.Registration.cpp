#include "Shell.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Business.System.ReleaseForm.h"

void RegisterShellWindowsClasses() { TFormRegistry::Register<TSystemReleaseForm>(); }

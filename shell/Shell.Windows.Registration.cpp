/*
 * Fills the form registry with two window classes, each passed as a template argument.
 */
#include "Shell.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Business.System.ReleaseForm.h"
#include "Business.UserProfile.MainForm.h"

void RegisterShellWindowsClasses()
{
    TFormRegistry::Register<TSystemReleaseForm>();
    TFormRegistry::Register<TUserProfileMainForm>();
}

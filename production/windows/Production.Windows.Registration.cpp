#include "Production.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Business.OperationMask.MainForm.h"
#include "Business.OperationMask.SearchForm.h"

void RegisterProductionWindowsClasses()
{
    TFormRegistry::Register<TOperationMaskMainForm>();
    TFormRegistry::Register<TOperationMaskSearchForm>();
}

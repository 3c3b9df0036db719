/*
 * Registers the two lookup choosers with TFormRegistry, the registry from which windows are
 * created by name.
 */
#include "Ui.Registration.h"

#include "Base.FormRegistry.h"
#include "Base.LookupGridSearchForm.h"
#include "Base.LookupSearchForm.h"

void RegisterUiClasses()
{
    TFormRegistry::Register<TBaseLookupSearchForm>();
    TFormRegistry::Register<TBaseLookupGridSearchForm>();
}

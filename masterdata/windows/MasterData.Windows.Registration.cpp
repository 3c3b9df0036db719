#include "MasterData.Windows.Registration.h"

#include "Base.FormRegistry.h"
#include "Business.Partner.MainForm.h"
#include "Business.Partner.SearchForm.h"

void RegisterMasterDataWindowsClasses()
{
    TFormRegistry::Register<TPartnerMainForm>();
    TFormRegistry::Register<TPartnerSearchForm>();
}

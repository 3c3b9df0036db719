#include "Documents.Windows.Registration.h"

#include "Base.DataForm.Services.h"
#include "Business.DataImport.Service.h"

void RegisterDocumentsWindows() { TDataFormServices::SetDataImport(std::make_shared<TDataImportService>()); }

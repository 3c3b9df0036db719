#include "Documents.Model.Registration.h"

#include "Business.DataImport.Dto.h"
#include "Zo.Model.Classes.h"

void RegisterDocumentsModelClasses() { TModel::RegisterDto<TDataImportDto>(); }

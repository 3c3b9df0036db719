/*
 * Registers the attachment, upload, import scheme and report template records with TModel; a
 * further record class needs its own line here.
 */
#include "Documents.Model.Registration.h"

#include "Business.Attachment.Dto.h"
#include "Business.Attachment.UploadDto.h"
#include "Business.DataImport.Dto.h"
#include "Business.Report.Dto.h"
#include "Zo.Model.Classes.h"

void RegisterDocumentsModelClasses()
{
    TModel::RegisterDto<TAttachmentDto>();
    TModel::RegisterDto<TAttachmentUploadDto>();
    TModel::RegisterDto<TDataImportDto>();
    TModel::RegisterDto<TReportDto>();
}

#include "Documents.Model.Registration.h"

#include "Business.Attachment.Dto.h"
#include "Business.Attachment.UploadDto.h"
#include "Zo.Model.Classes.h"

void RegisterDocumentsModelClasses()
{
    TModel::RegisterDto<TAttachmentDto>();
    TModel::RegisterDto<TAttachmentUploadDto>();
}

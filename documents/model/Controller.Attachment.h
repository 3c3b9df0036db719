#pragma once

#include "Business.Attachment.Dto.h"
#include "Business.Attachment.UploadDto.h"
#include "Zo.ObjectList.h"

#include <QByteArray>

#include <memory>

// The attachment calls of the server, each one request through the process-wide REST client (its hooks
// raise for error statuses). Called on worker threads; every slug travels as one encoded path segment.
class TAttachmentController
{
public:
    TAttachmentController() = delete;

    // GET "/attachments/<parent slug>/files".
    static std::unique_ptr<TObjectList<TAttachmentDto>> GetInfoList(const QString& AParentSlug);
    // POST "/attachments" with the upload record as JSON.
    static void Upload(const TAttachmentUploadDto& AUpload);
    // GET "/attachments/<slug>": the raw bytes of the file (empty for an empty reply).
    static QByteArray Download(const QString& ASlug);
    // DELETE "/attachments/<slug>".
    static void Delete(const QString& ASlug);
};

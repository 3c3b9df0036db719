/*
 * Sends the attachment calls to the server and converts their bodies. Each method starts a fresh
 * request on "/attachments", adds the slug where the path needs one and waits for the reply.
 * Listings and uploads go through JSON, a download returns the body untouched, and no state is
 * kept between calls.
 */
#include "Controller.Attachment.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

namespace {
THttpRequest AttachmentsRequest()
{
    THttpRequest request = TRestClient::New();
    request.Resource(QStringLiteral("/attachments"));
    return request;
}
} // namespace

std::unique_ptr<TObjectList<TAttachmentDto>> TAttachmentController::GetInfoList(const QString& AParentSlug)
{
    auto list = std::make_unique<TObjectList<TAttachmentDto>>();
    THttpRequest request = AttachmentsRequest();
    // Slug "abc" gives "/attachments/abc/files", whereas Download and Delete stop at
    // "/attachments/abc".
    request.AddPathSegment(AParentSlug).AddPathSegment(QStringLiteral("files"));
    TJsonUtils::LoadObjectFromUtf8(*list, request.Get().RawBytes());
    return list;
}

void TAttachmentController::Upload(const TAttachmentUploadDto& AUpload)
{
    THttpRequest request = AttachmentsRequest();
    request.AddBody(TJsonUtils::SaveObjectToUtf8(&AUpload), QStringLiteral("application/json")).Post();
}

QByteArray TAttachmentController::Download(const QString& ASlug)
{
    THttpRequest request = AttachmentsRequest();
    return request.AddPathSegment(ASlug).Get().RawBytes();
}

void TAttachmentController::Delete(const QString& ASlug)
{
    THttpRequest request = AttachmentsRequest();
    request.AddPathSegment(ASlug).Delete();
}

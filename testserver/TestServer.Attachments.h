#pragma once

#include "TestServer.Store.h"

#include <QByteArray>
#include <QString>

// The attachment routes of the server:
// - GET /attachments/<parent slug>/files: the attachments of a record (without their content), in Id order;
// - POST /attachments {ParentSlug, FileNameWithExt, FileDescription, FileContent (Base64)}: 201 with the
//   stored attachment; 400 for a missing parent, a name without a file part or content that is not
//   Base64; 413 over 52428800 bytes;
// - GET /attachments/<slug>: the raw bytes (application/octet-stream); DELETE /attachments/<slug>: 204.
// A missing attachment answers 404. Attachments are stored records of the server's class
// "tattachmentdto"; CreatedAt is the server's wall clock (TTestServerDomain::Now).
class TTestServerAttachments
{
public:
    struct TAnswer
    {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "application/json"; // for a body
    };

    // False when the path is none of these routes. Raises ETestServerError for errors.
    static bool Route(TTestServerStore& AStore, const QString& ATenant, const QString& AMethod, const QString& APath,
                      const QByteArray& ABody, TAnswer& AAnswer);
};

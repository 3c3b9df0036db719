#pragma once

#include "TestServer.Routes.h"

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
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};

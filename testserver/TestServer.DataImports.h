#pragma once

#include "TestServer.Routes.h"

// The import-scheme routes of the server, one scheme per record window of a tenant:
// - GET /dataimports/<identifier>: the scheme whose Identifier is the window's class name (compared
//   without case), 404 when there is none;
// - POST /dataimports/ (or /dataimports/<slug>): a new scheme {Identifier, PreparationScript,
//   ExecutionScript, CompletionScript (Base64)}: new Id and Slug, Version 1, 201 with the stored record;
//   409 when the window has a scheme already;
// - PUT /dataimports/<slug>: changes the scripts of a stored scheme (Version + 1), 404 for an unknown slug;
// - DELETE /dataimports/<slug>: 204, 404 for an unknown slug.
// Schemes are stored records of TDataImportDto. A route module of the server (TestServer.Routes.h).
class TTestServerDataImports
{
public:
    // False when the path is none of these routes. Raises ETestServerError for errors.
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};

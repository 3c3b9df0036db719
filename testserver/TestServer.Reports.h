#pragma once

#include "TestServer.Routes.h"

// The report-template routes of the server (records of the class "treportdto"):
// - GET /reports/<identifier>: the templates of one report module (Identifier compared without case), in
//   Id order;
// - POST /reports/ (or /reports/<slug>, a slug not taken yet) {Identifier, Title, Description,
//   TemplateMd5, TemplateFile (Base64), Inactive}: 201 with the stored template;
// - PUT /reports/<slug>: 200 with the changed template (Title, Description, TemplateMd5, TemplateFile,
//   Inactive; Version + 1); DELETE /reports/<slug>: 204.
// A body that sets Standard, or a PUT or DELETE of a standard template, is refused (400 and 403): standard
// templates come with the server. A TemplateMd5 that is not empty must be the MD5 of TemplateFile (400).
// A missing template answers 404.
//
// Standard templates: every tenant gets, on its first call of these routes, one standard template per
// file of testserver/seed/reports (compiled in): {"Identifier", "Title", "Description", "Template" (the
// template document as JSON)}. Adding a report module's standard template is adding one such file.
class TTestServerReports
{
public:
    // A route module (TestServer.Routes.h).
    static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
};

#pragma once

#include "Business.Report.Dto.h"
#include "Zo.ObjectList.h"

#include <QString>

#include <memory>

// The report-template calls of the server. Each is one request through the process-wide REST client, run
// on the caller's (worker) thread; a status of 400 or more raises. Keys travel as one encoded path
// segment; a blank key, or one that would address another resource, is refused before anything is sent.
class TReportController
{
public:
    TReportController() = delete;

    // GET "/reports/" + identifier (a report module's class name): its templates, in the server's order.
    // An empty reply is an empty list.
    static std::unique_ptr<TObjectList<TReportDto>> GetReports(const QString& AIdentifier);
    // POST "/reports/" + the record's slug (empty for a new template, so the path ends in "/").
    static void InsertReport(const TReportDto& AReport);
    // PUT "/reports/" + the record's slug.
    static void UpdateReport(const TReportDto& AReport);
    // DELETE "/reports/" + slug.
    static void DeleteReport(const QString& ASlug);
};

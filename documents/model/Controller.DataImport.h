#pragma once

#include "Business.DataImport.Dto.h"

#include <QString>

#include <memory>

// The calls of import schemes. Each is one request through the REST client, run on the caller's (worker)
// thread; a status of 400 or more raises (a window without a scheme answers 404).
class TDataImportController
{
public:
    // GET "/dataimports/" + identifier: the scheme, or none for an empty reply.
    static std::unique_ptr<TDataImportDto> GetDataImport(const QString& AIdentifier);
    // POST "/dataimports/" + the record's slug (empty for a new scheme) with the record.
    static void InsertDataImport(const TDataImportDto& ADataImport);
    // PUT "/dataimports/" + the record's slug with the record.
    static void UpdateDataImport(const TDataImportDto& ADataImport);
    static void DeleteDataImport(const QString& ASlug);
};

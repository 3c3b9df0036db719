#pragma once

#include "Base.DataForm.Services.h"

// The import menu of the record windows over the import engine, the scheme calls and the scheme editor.
class TDataImportService final : public IDataImportService
{
public:
    bool SelectSpreadsheetFile(QString& AFileName) override;
    // A 404 of the server is no scheme; every other failure passes to the caller.
    std::unique_ptr<TDataImportScripts> ReadScheme(const QString& AIdentifier) override;
    int Run(TDataSet& ATargetDataSet, const TDataImportScripts& AScripts, const QString& AFileName) override;
    void Design(const QString& AIdentifier, TDataSet& ATargetDataSet) override;
};

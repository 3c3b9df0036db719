/*
 * Turns a stored scheme into the three scripts of an import and hands them, with the chosen
 * workbook and the target dataset, to a new engine. The class keeps no fields of its own, so the
 * caller carries the scripts from ReadScheme to Run.
 */
#include "Business.DataImport.Service.h"

#include "Business.DataImport.Design.Dialog.h"
#include "Business.DataImport.Engine.h"
#include "Controller.DataImport.h"
#include "Zo.RestClient.Exceptions.h"

// The leading :: picks the free function; without it the method would call itself.
bool TDataImportService::SelectSpreadsheetFile(QString& AFileName) { return ::SelectSpreadsheetFile(AFileName); }

std::unique_ptr<TDataImportScripts> TDataImportService::ReadScheme(const QString& AIdentifier)
{
    std::unique_ptr<TDataImportDto> scheme;
    try {
        scheme = TDataImportController::GetDataImport(AIdentifier);
    } catch (const ERestClientRequestException& e) {
        // A not-found answer leaves scheme null, which becomes the null result below.
        if (!e.IsNotFound())
            throw;
    }
    if (!scheme)
        return nullptr;
    auto scripts = std::make_unique<TDataImportScripts>();
    scripts->PreparationScript = scheme->FPreparationScript;
    scripts->ExecutionScript = scheme->FExecutionScript;
    scripts->CompletionScript = scheme->FCompletionScript;
    return scripts;
}

int TDataImportService::Run(TDataSet& ATargetDataSet, const TDataImportScripts& AScripts, const QString& AFileName)
{
    return TDataImportEngine::New()
        ->SetTargetDataSet(&ATargetDataSet)
        .SetScripts(AScripts.PreparationScript, AScripts.ExecutionScript, AScripts.CompletionScript)
        .Run(AFileName);
}

void TDataImportService::Design(const QString& AIdentifier, TDataSet& ATargetDataSet)
{
    TDataImportDesignDialog::Design(AIdentifier, &ATargetDataSet);
}

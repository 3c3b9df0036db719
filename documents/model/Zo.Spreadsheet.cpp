/*
 * Forwards creation to the factory, which builds the concrete reader.
 */
#include "Zo.Spreadsheet.h"

#include "Zo.Spreadsheet.Factory.h"

std::shared_ptr<ISpreadsheet> TSpreadsheet::New(const QString& AFileName)
{
    return TSpreadsheetFactory::New(AFileName);
}

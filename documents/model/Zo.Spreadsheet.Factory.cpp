/*
 * Makes the concrete spreadsheet reader and hands it out as ISpreadsheet.
 */
#include "Zo.Spreadsheet.Factory.h"

#include "Zo.Spreadsheet.Impl.h"

std::shared_ptr<ISpreadsheet> TSpreadsheetFactory::New(const QString& AFileName)
{
    return std::make_shared<TSpreadsheet>(AFileName);
}

/*
 * Lets callers obtain a reader without including the implementing class's header.
 */
#pragma once

#include "Zo.Spreadsheet.Intf.h"

#include <memory>

class TSpreadsheetFactory
{
public:
    static std::shared_ptr<ISpreadsheet> New(const QString& AFileName);
};

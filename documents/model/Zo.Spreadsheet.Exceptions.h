#pragma once

#include "Zo.Exception.h"

// Every failure of loading a workbook into a spreadsheet reader.
ZO_DECLARE_EXCEPTION(ESpreadsheetException, Exception);

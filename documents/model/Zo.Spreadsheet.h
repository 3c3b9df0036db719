#pragma once

// The spreadsheet reader: TSpreadsheet::New(file name) gives a reader as ISpreadsheet.
#include "Zo.Spreadsheet.Consts.h"
#include "Zo.Spreadsheet.Exceptions.h"
#include "Zo.Spreadsheet.Functions.h"
#include "Zo.Spreadsheet.Impl.h"
#include "Zo.Spreadsheet.Intf.h"

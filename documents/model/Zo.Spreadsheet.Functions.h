#pragma once

#include <QString>

class TSpreadSheetFunctions
{
public:
    // Column letters as the spreadsheet program shows them: 1 is A, 26 Z, 27 AA; 0 or less is empty.
    static QString NumberToColumnLetter(int AColumn);
    // The column number of its letters (A is 1, AA 27), upper-case letters expected as given.
    static int ColumnLetterToNumber(const QString& AColumn);
};

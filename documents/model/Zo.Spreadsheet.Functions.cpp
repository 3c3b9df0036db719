/*
 * Converts between column numbers and letters, base 26 without a zero digit.
 */
#include "Zo.Spreadsheet.Functions.h"

QString TSpreadSheetFunctions::NumberToColumnLetter(int AColumn)
{
    QString result;
    while (AColumn > 0) {
        // Taking one off first maps 1..26 to A..Z: 28 gives B, then 1 gives A, so AB.
        result.prepend(QChar(char16_t(u'A' + (AColumn - 1) % 26)));
        AColumn = (AColumn - 1) / 26;
    }
    return result;
}

int TSpreadSheetFunctions::ColumnLetterToNumber(const QString& AColumn)
{
    // Unsigned arithmetic: an absurdly long text wraps instead of overflowing.
    unsigned result = 0;
    for (const QChar c : AColumn)
        result = result * 26u + unsigned(c.unicode()) - 64u;
    return int(result);
}

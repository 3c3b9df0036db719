#pragma once

#include <QString>

class TSpreadsheetConsts
{
public:
    // The width in characters of every column field.
    static int DefFieldSize() { return 500; }
    // The name of the row-number field.
    static QString DefRowNumFieldName() { return QStringLiteral("RowNum"); }
    // The row argument that means the current row.
    static constexpr int InvalidRowNo() { return -1; }
};

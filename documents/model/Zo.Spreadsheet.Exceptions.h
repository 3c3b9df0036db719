#pragma once

#include "Zo.Exception.h"

// Every failure of loading a workbook into a spreadsheet reader.
ZO_DECLARE_EXCEPTION(ESpreadsheetException, Exception);

// A cell whose text does not convert to what a script asked for, with the cell's column letters and
// sheet row number.
class ESpreadsheetConvertError : public EConvertError
{
public:
    ESpreadsheetConvertError(const QString& AMessage, const QString& AColumn, int ARow)
        : EConvertError(AMessage), FColumn(AColumn), FRow(ARow)
    {}
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
    const QString& Column() const { return FColumn; }
    int Row() const { return FRow; }

private:
    QString FColumn;
    int FRow = 0;
};

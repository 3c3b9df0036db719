#pragma once

#include "Zo.DateTime.h"
#include "Zo.Spreadsheet.Consts.h"

#include <QString>
#include <QVariant>

class TSpreadsheet;

// The first worksheet of a workbook as a table of texts, one row per sheet row of the used range.
// Columns are named by their letters (A, B, ..., AA), rows by their numbers as the spreadsheet program
// shows them; a row argument of InvalidRowNo() means the current row. A row that the table does not
// hold reads as an empty cell. A column that names no field raises ESpreadsheetException.
class ISpreadsheet
{
public:
    virtual ~ISpreadsheet() = default;

    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Prior() = 0;
    virtual void Next() = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    // The sheet's row number of the current row (not its position in the table); 0 without rows.
    virtual int RecNo() const = 0;
    virtual int RecordCount() const = 0;

    // The cell's text as a variant (an empty cell gives an empty text, never a null).
    virtual QVariant GetValue(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    virtual QString GetValueAsString(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    // 0 when the text is not a whole number.
    virtual int GetValueAsInteger(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    // By the user's locale; a text that is no number raises EConvertError.
    virtual double GetValueAsFloat(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    // True when the text begins with T, t, Y or y.
    virtual bool GetValueAsBoolean(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    // By the user's locale; a text that is no date, time or date-time raises EConvertError.
    virtual TDate GetValueAsDate(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    virtual TTime GetValueAsTime(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    virtual TDateTime GetValueAsDateTime(const QString& AColumn,
                                         int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;
    virtual bool IsEmptyValue(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const = 0;

    // The reader object itself, for registering it with the script service.
    virtual TSpreadsheet* GetInstance() = 0;
};

#pragma once

#include "Zo.Spreadsheet.Intf.h"
#include "Zo.Workbook.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <memory>
#include <vector>

// The sheet table: the field "RowNum", then one text field per column of the used range, named by
// its letters; one record per row of the used range, blank rows included, in row order. Cell texts
// are trimmed and cut to DefFieldSize() characters (as they are read, which gives the same texts). Values are rendered and read back by the
// process's default locale.
class TSpreadsheet final : public ISpreadsheet
{
public:
    // Loads the file when it exists; a reader made for a missing file holds no table (it is made only
    // to register the script object for compiling).
    explicit TSpreadsheet(const QString& AFileName);
    TSpreadsheet(const TSpreadsheet&) = delete;
    TSpreadsheet& operator=(const TSpreadsheet&) = delete;

    static std::shared_ptr<ISpreadsheet> New(const QString& AFileName);

    // Replaces the table with the first worksheet of the file; raises ESpreadsheetException.
    void LoadFromFile(const QString& AFileName);
    // "RowNum" and the column fields, in order; empty without a table.
    const QStringList& FieldNames() const { return FFieldNames; }

    void First() override;
    void Last() override;
    void Prior() override;
    void Next() override;
    bool Bof() const override { return FBof; }
    bool Eof() const override { return FEof; }
    int RecNo() const override;
    int RecordCount() const override { return FSheet.RowCount(); }

    QVariant GetValue(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    QString GetValueAsString(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    int GetValueAsInteger(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    double GetValueAsFloat(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    bool GetValueAsBoolean(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    TDate GetValueAsDate(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    TTime GetValueAsTime(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    TDateTime GetValueAsDateTime(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;
    bool IsEmptyValue(const QString& AColumn, int ARow = TSpreadsheetConsts::InvalidRowNo()) const override;

    TSpreadsheet* GetInstance() override { return this; }

private:
    // The record of a row argument: the current one for InvalidRowNo(), -1 when there is none.
    int RecordOf(int ARow) const;
    // The field's index (0 is "RowNum"); raises for a name that names no field.
    int FieldOf(const QString& AColumn) const;
    // The cell's text; AFound is false when the row argument names no record.
    QString Text(const QString& AColumn, int ARow, bool& AFound) const;
    TDateTime DateTimeOf(const QString& AColumn, int ARow) const;
    void Clear();

    QLocale FLocale;
    QStringList FFieldNames;
    QHash<QString, int> FFields; // upper-case name -> index
    TWorksheet FSheet;           // the used range; its texts are trimmed and cut as they are read
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
};

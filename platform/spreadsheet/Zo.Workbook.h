#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

// Reading the first worksheet of a workbook. The format is chosen by content, never by file name:
// an OLE2 compound file is a BIFF workbook (.xls: BIFF8, and BIFF5/7 with its code page), a zip archive
// an Office Open XML workbook (.xlsx); both readers are our own. The result is the sheet's used range,
// the rectangle spanned by every cell that holds a value (a formula's cached result counts, an empty
// text result included; styled blanks and the file's own dimensions do not), every cell rendered as
// text the same way for both formats.
//
// What a script importing the sheet gets is the value, not its look, and these stay as they are on
// purpose: a percent or currency cell gives its raw number (0,25, not 25% or R$ 0,25); the first sheet
// in workbook order is read even when it is hidden; a merged range holds its value in its top-left
// cell only, the others read empty.

// Bounds against hostile or runaway files. Each ends the read with an error, never with exhaustion.
struct TWorkbookLimits
{
    qint64 MaxFileSize = qint64(512) << 20;     // bytes of the workbook file
    qint64 MaxMemberSize = qint64(256) << 20;   // inflated bytes of one archive member (.xlsx)
    qint64 MaxInflatedSize = qint64(512) << 20; // inflated bytes of every member read, together (.xlsx)
    qint64 MaxCells = 5000000;                  // cells of the used range (rows x columns)
};

// The used range of one worksheet, dense, row-major. Rows and columns are counted from 1 as the
// spreadsheet program shows them; an empty sheet has no rows and no columns. The texts live as UTF-8
// in one buffer, each cell a span of it (8 bytes a cell, however many cells share a text).
class TWorksheet
{
public:
    struct TSpan
    {
        quint32 Offset = 0;
        quint32 Length = 0;
    };

    QString Name;

    int FirstRow() const { return FFirstRow; }
    int FirstColumn() const { return FFirstColumn; }
    int RowCount() const { return FRowCount; }
    int ColumnCount() const { return FColumnCount; }
    int LastRow() const { return FRowCount ? FFirstRow + FRowCount - 1 : 0; }
    int LastColumn() const { return FColumnCount ? FFirstColumn + FColumnCount - 1 : 0; }
    bool IsEmpty() const { return FRowCount == 0; }

    // The rendered text of a cell, by sheet row and column; empty outside the used range.
    QString Text(int ARow, int AColumn) const;
    std::string_view Utf8Text(int ARow, int AColumn) const;

    // Used by the readers: the used range and the buffer the spans point into, every cell empty.
    void Reset(int AFirstRow, int AFirstColumn, int ARowCount, int AColumnCount, std::string AText = {});
    // The same with a grid of the used range's cells (row-major); a span outside the buffer is left empty.
    void Assign(int AFirstRow, int AFirstColumn, int ARowCount, int AColumnCount, std::string AText,
                std::vector<TSpan> ACells);

private:
    int FFirstRow = 0;
    int FFirstColumn = 0;
    int FRowCount = 0;
    int FColumnCount = 0;
    std::string FText;
    std::vector<TSpan> FCells;
};

// How cell values become text, so that a locale-aware reader of the text gets the value back:
// whole numbers below 2^53 as their digits, other numbers in their shortest round-trip form, with the
// locale's decimal separator and no grouping; dates, times and date-times in the locale's short forms
// (four-digit years, seconds shown); elapsed times ([h]:mm:ss) as hours, minutes and seconds however
// many hours ("36:00:00"); booleans as "TRUE" and "FALSE", error cells as their code ("#DIV/0!").
class TWorkbookText
{
public:
    static QString DateFormat(const QLocale& ALocale);
    static QString TimeFormat(const QLocale& ALocale);
    static QString DateTimeFormat(const QLocale& ALocale);

    static QString FormatNumber(double AValue, const QLocale& ALocale);
    static QString FormatDate(double ADays, const QLocale& ALocale); // days since 1899-12-30
    static QString FormatTime(double ADays, const QLocale& ALocale); // the fraction of the day
    static QString FormatDateTime(double ADays, const QLocale& ALocale);
    static QString FormatBoolean(bool AValue);
};

class TWorkbookReader
{
public:
    explicit TWorkbookReader(const QLocale& ALocale = QLocale(), const TWorkbookLimits& ALimits = {});

    // Reads the first worksheet (in workbook order, hidden or not). False when the workbook cannot be
    // read; Errors() then says why, one line per problem.
    bool ReadFile(const QString& AFileName, TWorksheet& ASheet);
    bool ReadBytes(const QByteArray& AData, TWorksheet& ASheet);

    const QStringList& Errors() const { return FErrors; }

private:
    QLocale FLocale;
    TWorkbookLimits FLimits;
    QStringList FErrors;
};

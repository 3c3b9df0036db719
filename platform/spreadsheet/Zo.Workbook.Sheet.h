#pragma once

#include "Zo.Workbook.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// How a number format shows its value: as a plain number, as a date, a time of day or both, or as an
// elapsed time ([h]:mm:ss, [mm]:ss, [ss]), which counts past a day.
enum class TNumberFormatKind : std::uint8_t { Number, Date, Time, DateTime, Duration };

TNumberFormatKind BuiltInNumberFormatKind(int ANumFmtId);
TNumberFormatKind NumberFormatCodeKind(const QString& AFormatCode);

// A spreadsheet serial number (days since the workbook's epoch) as days since 1899-12-30; false when
// the serial names no representable date.
bool SerialToDays(double ASerial, bool ADate1904, double& ADays);

// The letters of a column (1 is A, 27 AA).
QString ColumnLetters(int AColumn);
// A cell's name in messages ("B12").
QString CellName(int ARow, int AColumn);

// White space between XML markup.
inline bool IsXmlSpace(char AChar) { return AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\n'; }

struct TSheetCell
{
    int Row;
    int Column;
    TWorksheet::TSpan Text;
};

// Appends text to the buffer of a sheet's texts and answers its span; false when the buffer would
// outgrow what a span can address.
bool AppendSpan(std::string& AText, std::string_view AValue, TWorksheet::TSpan& ASpan);

// Renders cell values as text for one locale, with what the locale contributes worked out once.
class TCellTextRenderer
{
public:
    explicit TCellTextRenderer(const QLocale& ALocale);
    // Each appends UTF-8 text.
    void Number(std::string& AOut, double AValue) const;
    // The same, taking the number's text as the file wrote it when that is already its shortest form.
    void Number(std::string& AOut, double AValue, std::string_view ASource) const;
    // A number's text as the file wrote it, with the locale's signs, when that is already the text the
    // number renders as (its shortest form, in plain notation); false, with nothing appended, otherwise.
    bool SourceNumber(std::string& AOut, std::string_view ASource) const;
    void Date(std::string& AOut, double ADays) const;
    void Time(std::string& AOut, double ADays) const;
    void DateTime(std::string& AOut, double ADays) const;
    // A duration in days as hours, minutes and seconds, however many hours ("36:00:00").
    void Duration(std::string& AOut, double ADays) const;
    // A number cell shown by its format: a serial of the workbook's epoch for dates and times.
    void Cell(std::string& AOut, double AValue, TNumberFormatKind AKind, bool ADate1904,
              std::string_view ASource = {}) const;

private:
    struct TPiece
    {
        enum TKind : std::uint8_t { Literal, Day, Month, Year2, Year4, Hour24, Hour12, Minute, Second, AmPm };
        TKind Kind;
        std::uint8_t Width; // digits, or 0/1 for AM/PM in upper/lower case
        std::string Text;
    };
    struct TFormat
    {
        QString Pattern;
        std::vector<TPiece> Pieces;
        bool Compiled = false;
    };
    static TFormat Compile(const QString& APattern);
    // Appends a number's C-locale text (changed in place) with the locale's signs and separator.
    void AppendLocalised(std::string& AOut, char* ABegin, char* AEnd) const;
    void Render(std::string& AOut, const TFormat& AFormat, double ADays) const;

    QLocale FLocale;
    std::string FDecimalPoint;
    std::string FMinus;
    bool FFastNumbers;
    bool FSingleCharSigns;
    std::string FAmUpper;
    std::string FAmLower;
    std::string FPmUpper;
    std::string FPmLower;
    TFormat FDate;
    TFormat FTime;
    TFormat FDateTime;
};

// The texts of the number cells rendered last, by value and by how the value is shown: a value that
// comes again (a date, a quantity, a code) takes the text of its first cell instead of being rendered
// anew. A number cell's text depends on nothing else, so no cell reads differently for it.
class TNumberTexts
{
public:
    struct TEntry
    {
        quint64 Value = 0; // the bits of the double
        TWorksheet::TSpan Text;
        TNumberFormatKind Kind = TNumberFormatKind::Number;
        bool Used = false;

        bool Holds(quint64 AValue, TNumberFormatKind AKind) const { return Used && Value == AValue && Kind == AKind; }
    };

    TNumberTexts() : FEntries(size_t(1) << SlotBits) {}

    // A whole number shown as a number renders for less than a look-up costs: it is not kept.
    static bool Worth(double AValue, TNumberFormatKind AKind)
    {
        return AKind != TNumberFormatKind::Number || !(std::fabs(AValue) < 9007199254740992.0)
               || AValue != std::trunc(AValue);
    }

    static quint64 Bits(double AValue)
    {
        quint64 bits;
        std::memcpy(&bits, &AValue, sizeof bits);
        return bits;
    }
    // The one place a value of that kind is kept: its text when Holds() says so, else room for it.
    TEntry& Entry(quint64 AValue, TNumberFormatKind AKind)
    {
        const quint64 hash = (AValue ^ (quint64(AKind) << 59)) * 0x9E3779B97F4A7C15ull;
        return FEntries[size_t(hash >> (64 - SlotBits))];
    }

private:
    static constexpr int SlotBits = 12;
    std::vector<TEntry> FEntries;
};

// The text of a BIFF error code (0x07 is "#DIV/0!"); empty for a code that names no error.
const char* BiffErrorText(int ACode);

// The items of a shared-string part, in order: plain and rich-text runs joined, phonetic runs left out.
bool ReadSharedStringItems(const QByteArray& AXml, const QString& APart, std::string& AText,
                           std::vector<TWorksheet::TSpan>& AStrings, QString& AError);

// The cells of a sheet as a reader finds them, placed as they come: into a grid over the rectangle the
// file declares for them (a hint: a cell may lie outside it, and it may hold no cell) and into a list
// past it. The used range is the rectangle of the cells added, whatever the file declared.
class TSheetCells
{
public:
    // The declared rectangle, before the first cell.
    void Expect(int AFirstRow, int AFirstColumn, int ARows, int AColumns);
    // Room in the list for that many cells, when no rectangle was declared.
    void ReserveList(size_t ACount) { FListReserve = ACount; }
    qint64 Count() const { return FCount; }
    bool HasGrid() const { return !FGrid.empty(); }
    void Add(int ARow, int AColumn, TWorksheet::TSpan ASpan)
    {
        if (FCount++ == 0) {
            FFirstRowSeen = FLastRowSeen = ARow;
            FFirstColumnSeen = FLastColumnSeen = AColumn;
        } else {
            FFirstRowSeen = std::min(FFirstRowSeen, ARow);
            FLastRowSeen = std::max(FLastRowSeen, ARow);
            FFirstColumnSeen = std::min(FFirstColumnSeen, AColumn);
            FLastColumnSeen = std::max(FLastColumnSeen, AColumn);
        }
        // Outside the grid the differences wrap round to large values.
        const auto row = quint64(qint64(ARow) - FFirstRow);
        const auto column = quint64(qint64(AColumn) - FFirstColumn);
        if (row < quint64(FRows) && column < quint64(FColumns)) {
            FGrid[size_t(row * quint64(FColumns) + column)] = ASpan;
            return;
        }
        if (FList.capacity() == 0 && FGrid.empty())
            FList.reserve(FListReserve);
        FList.push_back({ARow, AColumn, ASpan});
    }
    // Puts the cells into the sheet's used range: the rectangle spanned by every cell added. False when
    // that rectangle holds more than AMaxCells cells.
    bool Fill(std::string AText, qint64 AMaxCells, TWorksheet& ASheet, QString& AError);

private:
    std::vector<TWorksheet::TSpan> FGrid;
    int FFirstRow = 0;
    int FFirstColumn = 0;
    int FRows = 0;
    int FColumns = 0;
    std::vector<TSheetCell> FList;
    size_t FListReserve = 0;
    qint64 FCount = 0;
    int FFirstRowSeen = 0;
    int FLastRowSeen = 0;
    int FFirstColumnSeen = 0;
    int FLastColumnSeen = 0;
};

class TXmlTokenizer;

// Reads the cells of a worksheet part (sheetData/row/c). Cells without a value (styled blanks) are
// left out; the part's declared dimension, when it has one, is the cells' expected rectangle.
class TSheetScanner
{
public:
    TSheetScanner(const std::vector<TWorksheet::TSpan>& AStrings, const std::vector<TNumberFormatKind>& AStyles,
                  bool ADate1904, const QLocale& ALocale, qint64 AMaxCells);

    // Cell texts go to AText, the buffer that also holds the shared strings.
    bool Scan(const QByteArray& AXml, std::string& AText, TSheetCells& ACells);
    const QString& Error() const { return FError; }

private:
    // Where the scan stands: the depths of the elements it follows (-1 while none is open), the
    // current row's number (0 before the first) and the column of the row's last cell.
    struct TPosition
    {
        int SheetData = -1;
        int Row = -1;
        int Value = -1;    // a cell's <v>
        int Inline = -1;   // a cell's <is>
        int Text = -1;     // a <t> inside <is>
        int Phonetic = -1; // an <rPh> inside <is>
        int RowNumber = 0;
        int Column = 0;
    };
    // The cell being read, from its start tag to its end.
    struct TCell
    {
        bool Open = false;
        int Row = 0;
        int Column = 0;
        std::string_view Type;
        int Style = 0;
        bool HasValue = false;
        bool HasInline = false;
        std::string_view Value; // the text of <v>, as it stands in the part or gathered in FValue
    };

    bool Fail(const QString& AMessage);
    bool FailCellReference(std::string_view AReference);
    bool FailRowFull();
    bool StartTag(TXmlTokenizer& AXml, qint64 APartSize, TSheetCells& ACells);
    bool StartRow(TXmlTokenizer& AXml, int ADepth);
    bool StartCell(TXmlTokenizer& AXml);
    bool OpenCell(bool AHasReference, std::string_view AReference, std::string_view AType, int AStyle);
    bool ReadText(TXmlTokenizer& AXml);
    bool EndTag(int ADepth, std::string& AText, TSheetCells& ACells);
    bool FinishCell(std::string& AText, TSheetCells& ACells);
    bool AddSharedString(std::string_view AIndex, TSheetCells& ACells);
    bool AppendBoolean(std::string_view AFlag, std::string& AText);
    bool AppendIsoDate(std::string_view ARaw, std::string& AText);
    bool AppendNumber(std::string_view ANumber, std::string& AText, TSheetCells& ACells, TNumberTexts::TEntry*& AKnown,
                      bool& AAdded);
    bool AddRendered(size_t AStart, TNumberTexts::TEntry* AKnown, const std::string& AText, TSheetCells& ACells);

    const std::vector<TWorksheet::TSpan>& FStrings;
    const std::vector<TNumberFormatKind>& FStyles;
    bool FDate1904;
    TCellTextRenderer FRenderer;
    TNumberTexts FNumberTexts;
    qint64 FMaxCells;
    QString FError;
    TPosition FAt;
    TCell FCell;
    std::string FValue;      // a <v> text that had to be resolved or gathered from pieces
    std::string FInlineText; // the text of an <is>
    std::string FScratch;
};

// Writes one code point as UTF-8 (the callers pass valid code points only) and answers its byte count.
inline int EncodeUtf8(char* AOut, char32_t ACode)
{
    if (ACode < 0x80) {
        AOut[0] = char(ACode);
        return 1;
    }
    if (ACode < 0x800) {
        AOut[0] = char(0xC0 | (ACode >> 6));
        AOut[1] = char(0x80 | (ACode & 0x3F));
        return 2;
    }
    if (ACode < 0x10000) {
        AOut[0] = char(0xE0 | (ACode >> 12));
        AOut[1] = char(0x80 | ((ACode >> 6) & 0x3F));
        AOut[2] = char(0x80 | (ACode & 0x3F));
        return 3;
    }
    AOut[0] = char(0xF0 | (ACode >> 18));
    AOut[1] = char(0x80 | ((ACode >> 12) & 0x3F));
    AOut[2] = char(0x80 | ((ACode >> 6) & 0x3F));
    AOut[3] = char(0x80 | (ACode & 0x3F));
    return 4;
}

// Appends one code point to a UTF-8 text.
inline void AppendUtf8(std::string& AOut, char32_t ACode)
{
    char bytes[4];
    AOut.append(bytes, size_t(EncodeUtf8(bytes, ACode)));
}

// Undoes the _xHHHH_ escapes with which Office Open XML writes characters that XML cannot hold.
QString DecodeOoxmlEscapes(const QString& AText);
void DecodeOoxmlEscapes(std::string& AText);

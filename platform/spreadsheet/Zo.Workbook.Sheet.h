#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

// How a number format shows its value: as a plain number or as a date, a time or both.
enum class TNumberFormatKind : std::uint8_t { Number, Date, Time, DateTime };

TNumberFormatKind BuiltInNumberFormatKind(int ANumFmtId);
TNumberFormatKind NumberFormatCodeKind(const QString& AFormatCode);

// A spreadsheet serial number (days since the workbook's epoch) as days since 1899-12-30; false when
// the serial names no representable date.
bool SerialToDays(double ASerial, bool ADate1904, double& ADays);

// The letters of a column (1 is A, 27 AA).
QString ColumnLetters(int AColumn);

struct TSheetCell
{
    int Row;
    int Column;
    QString Text;
};

// Reads the cells of a worksheet part (sheetData/row/c) with a narrow scanner over its UTF-8 bytes:
// elements, attributes, character data, the predefined and numeric character references, CDATA,
// comments and processing instructions. A document type declaration is refused, so nothing is ever
// expanded or fetched. Cells without a value (styled blanks) are left out.
class TSheetScanner
{
public:
    TSheetScanner(const std::vector<QString>& AStrings, const std::vector<TNumberFormatKind>& AStyles,
                  bool ADate1904, const QLocale& ALocale, qint64 AMaxCells);

    bool Scan(const QByteArray& AXml, std::vector<TSheetCell>& ACells);
    const QString& Error() const { return FError; }

private:
    const std::vector<QString>& FStrings;
    const std::vector<TNumberFormatKind>& FStyles;
    bool FDate1904;
    const QLocale& FLocale;
    qint64 FMaxCells;
    QString FError;
};

class TWorksheet;

// Puts the cells into the sheet's used range: the rectangle spanned by every cell given. False when
// that rectangle holds more than AMaxCells cells.
bool FillWorksheet(const std::vector<TSheetCell>& ACells, qint64 AMaxCells, TWorksheet& ASheet, QString& AError);

// Undoes the _xHHHH_ escapes with which Office Open XML writes characters that XML cannot hold.
QString DecodeOoxmlEscapes(const QString& AText);

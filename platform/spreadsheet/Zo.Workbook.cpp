/*
 * Turns workbook bytes into a TWorksheet and provides the text forms for its cells.
 * TWorkbookReader clears its errors and the target sheet, checks the size, picks the .xlsx or .xls
 * reader by the leading bytes, and empties the sheet again if that reader fails. TSheetCells holds
 * cells as spans of a shared text buffer; its Fill() cuts them to the used range and hands grid
 * and buffer to the sheet. TWorksheet then answers lookups by sheet row and column from that dense
 * grid.
 */
#include "Zo.Workbook.h"

#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.Xls.h"
#include "Zo.Workbook.Xlsx.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <charconv>
#include <cmath>

QString TWorksheet::Text(int ARow, int AColumn) const
{
    const std::string_view text = Utf8Text(ARow, AColumn);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The view points into the sheet's own buffer, so it is valid only until the sheet is refilled,
// assigned to or destroyed.
std::string_view TWorksheet::Utf8Text(int ARow, int AColumn) const
{
    const int row = ARow - FFirstRow;
    const int column = AColumn - FFirstColumn;
    if (row < 0 || row >= FRowCount || column < 0 || column >= FColumnCount)
        return {};
    // With a first row of 3, a first column of 2 and 4 columns, cell (5, 3) becomes row 2, column
    // 1 and index 2 * 4 + 1 = 9.
    const TSpan span = FCells[size_t(row) * size_t(FColumnCount) + size_t(column)];
    return std::string_view(FText).substr(span.Offset, span.Length);
}

void TWorksheet::Reset(int AFirstRow, int AFirstColumn, int ARowCount, int AColumnCount, std::string AText)
{
    // A rectangle lacking rows or columns becomes 0 by 0 with both origins 0, so the row and
    // column counts cannot disagree about the sheet being empty.
    const bool used = ARowCount > 0 && AColumnCount > 0;
    FFirstRow = used ? AFirstRow : 0;
    FFirstColumn = used ? AFirstColumn : 0;
    FRowCount = used ? ARowCount : 0;
    FColumnCount = used ? AColumnCount : 0;
    FText = std::move(AText);
    FCells.assign(size_t(FRowCount) * size_t(FColumnCount), TSpan());
}

void TWorksheet::Assign(int AFirstRow, int AFirstColumn, int ARowCount, int AColumnCount, std::string AText,
                        std::vector<TSpan> ACells)
{
    // Lookups index FCells by rows times columns, so a grid of another size is dropped: the
    // rectangle and the text stay, and every cell reads empty.
    if (ARowCount <= 0 || AColumnCount <= 0 || ACells.size() != size_t(ARowCount) * size_t(AColumnCount)) {
        Reset(AFirstRow, AFirstColumn, ARowCount, AColumnCount, std::move(AText));
        return;
    }
    FFirstRow = AFirstRow;
    FFirstColumn = AFirstColumn;
    FRowCount = ARowCount;
    FColumnCount = AColumnCount;
    FText = std::move(AText);
    FCells = std::move(ACells);
    // The sum is taken in 64 bits because an offset near 2^32 plus a length would wrap to a small
    // number and pass. Utf8Text() relies on this check, as substr throws for an offset beyond the
    // buffer.
    const quint64 textSize = FText.size();
    for (TSpan& cell : FCells)
        if (quint64(cell.Offset) + cell.Length > textSize)
            cell = TSpan();
}

namespace {

QString UsedRangeTooLarge(int AFirstRow, int AFirstColumn, int ALastRow, int ALastColumn, qint64 AMaxCells)
{
    return QStringLiteral("The worksheet's used range %1%2:%3%4 holds more than %5 cells")
        .arg(ColumnLetters(AFirstColumn))
        .arg(AFirstRow)
        .arg(ColumnLetters(ALastColumn))
        .arg(ALastRow)
        .arg(AMaxCells);
}

} // namespace

// Allocates the grid for a declared rectangle up front. It has an effect only before the first
// cell is counted and while no grid exists; later or empty declarations are ignored.
void TSheetCells::Expect(int AFirstRow, int AFirstColumn, int ARows, int AColumns)
{
    if (FCount > 0 || !FGrid.empty() || ARows <= 0 || AColumns <= 0)
        return;
    FGrid.assign(size_t(ARows) * size_t(AColumns), TWorksheet::TSpan());
    FFirstRow = AFirstRow;
    FFirstColumn = AFirstColumn;
    FRows = ARows;
    FColumns = AColumns;
}

// Builds the sheet from the rows and columns actually seen, not from the declared rectangle. Call
// it once per collected sheet, because filling the sheet gives up the grid.
bool TSheetCells::Fill(std::string AText, qint64 AMaxCells, TWorksheet& ASheet, QString& AError)
{
    if (FCount == 0) {
        ASheet.Reset(0, 0, 0, 0);
        return true;
    }
    // Widened before the arithmetic: 1048576 rows by 16384 columns make 17179869184 cells, too
    // many for 32 bits. The limit is checked before the dense vector is allocated, so two distant
    // cells cannot force a huge allocation.
    const qint64 rows = qint64(FLastRowSeen) - FFirstRowSeen + 1;
    const qint64 columns = qint64(FLastColumnSeen) - FFirstColumnSeen + 1;
    if (rows * columns > AMaxCells) {
        AError = UsedRangeTooLarge(FFirstRowSeen, FFirstColumnSeen, FLastRowSeen, FLastColumnSeen, AMaxCells);
        return false;
    }
    if (FFirstRowSeen == FFirstRow && FFirstColumnSeen == FFirstColumn && rows == FRows && columns == FColumns) {
        // The declared rectangle is the used range: the grid is the sheet's. No cell lies outside it.
        ASheet.Assign(FFirstRow, FFirstColumn, FRows, FColumns, std::move(AText), std::move(FGrid));
        FGrid = {};
        return true;
    }
    std::vector<TWorksheet::TSpan> cells(size_t(rows) * size_t(columns));
    // The grid's rows and columns inside the used range, copied row by row.
    const qint64 firstRow = std::max<qint64>(FFirstRow, FFirstRowSeen);
    // Grid and used range may overlap only in part. With A1:D10 declared and B2:E12 seen, rows 2
    // to 10 and columns 2 to 4 are copied, three cells a row; row 3 goes from grid index 2 * 4 + 1
    // = 9 to index 1 * 4 + 0 = 4.
    const qint64 lastRow = std::min<qint64>(qint64(FFirstRow) + FRows - 1, FLastRowSeen);
    const qint64 firstColumn = std::max<qint64>(FFirstColumn, FFirstColumnSeen);
    const qint64 lastColumn = std::min<qint64>(qint64(FFirstColumn) + FColumns - 1, FLastColumnSeen);
    // The column test keeps copy_n from running when the two rectangles share no column; the row
    // bounds do the same for rows.
    for (qint64 row = firstRow; row <= lastRow && firstColumn <= lastColumn; ++row)
        std::copy_n(FGrid.begin() + ptrdiff_t((row - FFirstRow) * FColumns + (firstColumn - FFirstColumn)),
                    lastColumn - firstColumn + 1,
                    cells.begin() + ptrdiff_t((row - FFirstRowSeen) * columns + (firstColumn - FFirstColumnSeen)));
    // Listed cells go in after the grid copy, so they win over it at the same position, and a
    // later entry wins over an earlier one. Each must lie inside the seen range, since the index
    // is not checked.
    for (const TSheetCell& cell : FList)
        cells[size_t((cell.Row - FFirstRowSeen) * columns + (cell.Column - FFirstColumnSeen))] = cell.Text;
    FGrid = {};
    ASheet.Assign(FFirstRowSeen, FFirstColumnSeen, int(rows), int(columns), std::move(AText), std::move(cells));
    return true;
}

QString TWorkbookText::DateFormat(const QLocale& ALocale)
{
    // "dd/MM/yy" becomes "dd/MM/yyyy". A format that already has "yyyy" must be left alone,
    // because the replacement would double each of its two pairs.
    QString format = ALocale.dateFormat(QLocale::ShortFormat);
    // Two-digit years do not read back: always show four.
    if (!format.contains(u"yyyy"))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString TWorkbookText::TimeFormat(const QLocale& ALocale)
{
    QString format = ALocale.timeFormat(QLocale::ShortFormat);
    // Seconds go right after the last "mm", ahead of any AM/PM marker: "h:mm AP" becomes "h:mm:ss
    // AP". A format without "mm" is replaced as a whole.
    if (!format.contains(u's')) {
        const qsizetype minutes = format.lastIndexOf(u"mm");
        if (minutes >= 0)
            format.insert(minutes + 2, QStringLiteral(":ss"));
        else
            format = QStringLiteral("HH:mm:ss");
    }
    return format;
}

QString TWorkbookText::DateTimeFormat(const QLocale& ALocale)
{
    return DateFormat(ALocale) + u' ' + TimeFormat(ALocale);
}

namespace {

QString Rendered(const std::string& AText) { return QString::fromUtf8(AText.data(), qsizetype(AText.size())); }

} // namespace

// This and the three functions below go through TCellTextRenderer, which writes into a std::string
// that is then decoded as UTF-8. A change to the renderer therefore shows in all four.
QString TWorkbookText::FormatNumber(double AValue, const QLocale& ALocale)
{
    std::string text;
    TCellTextRenderer(ALocale).Number(text, AValue);
    return Rendered(text);
}

QString TWorkbookText::FormatDate(double ADays, const QLocale& ALocale)
{
    std::string text;
    TCellTextRenderer(ALocale).Date(text, ADays);
    return Rendered(text);
}

QString TWorkbookText::FormatTime(double ADays, const QLocale& ALocale)
{
    std::string text;
    TCellTextRenderer(ALocale).Time(text, ADays);
    return Rendered(text);
}

QString TWorkbookText::FormatDateTime(double ADays, const QLocale& ALocale)
{
    std::string text;
    TCellTextRenderer(ALocale).DateTime(text, ADays);
    return Rendered(text);
}

QString TWorkbookText::FormatBoolean(bool AValue) { return AValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

TWorkbookReader::TWorkbookReader(const QLocale& ALocale, const TWorkbookLimits& ALimits)
    : FLocale(ALocale), FLimits(ALimits)
{}

namespace {

// The signatures are compared with explicit lengths, 8 and 4 bytes, so the terminating zero of
// each array takes no part.
const char OleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
const char ZipMagic[] = "PK\x03\x04";

} // namespace

bool TWorkbookReader::ReadFile(const QString& AFileName, TWorksheet& ASheet)
{
    // Cleared here as well as in ReadBytes(), because the failures below return before that call
    // and must not leave an earlier sheet or message behind.
    FErrors.clear();
    ASheet = TWorksheet();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FErrors << QStringLiteral("The file \"%1\" cannot be opened: %2").arg(AFileName, file.errorString());
        return false;
    }
    // Checked before readAll(), so an oversized file is refused without being loaded. The shift by
    // 20 turns bytes into MiB: the default of 512 << 20 prints as 512.
    if (file.size() > FLimits.MaxFileSize) {
        FErrors << QStringLiteral("The file is larger than the limit of %1 MiB").arg(FLimits.MaxFileSize >> 20);
        return false;
    }
    const QByteArray data = file.readAll();
    // A short read would otherwise reach the format readers as a truncated workbook and be
    // reported as a damaged file.
    if (data.size() != file.size()) {
        FErrors << QStringLiteral("The file \"%1\" cannot be read: %2").arg(AFileName, file.errorString());
        return false;
    }
    return ReadBytes(data, ASheet);
}

bool TWorkbookReader::ReadBytes(const QByteArray& AData, TWorksheet& ASheet)
{
    FErrors.clear();
    ASheet = TWorksheet();
    // Repeated for callers who pass bytes directly and never go through ReadFile().
    if (AData.size() > FLimits.MaxFileSize) {
        FErrors << QStringLiteral("The file is larger than the limit of %1 MiB").arg(FLimits.MaxFileSize >> 20);
        return false;
    }
    // The signature identifies only the container. Another kind of zip archive also goes to the
    // .xlsx reader, which has to judge its contents.
    if (AData.startsWith(QByteArray(ZipMagic, 4))) {
        const bool ok = ReadXlsxWorkbook(AData, FLimits, FLocale, ASheet, FErrors);
        // A reader may fail after filling part of the sheet; the reset ensures that false always
        // comes with an empty sheet.
        if (!ok)
            ASheet = TWorksheet();
        return ok;
    }
    if (AData.startsWith(QByteArray(OleMagic, 8))) {
        const bool ok = ReadXlsWorkbook(AData, FLimits, FLocale, ASheet, FErrors);
        if (!ok)
            ASheet = TWorksheet();
        return ok;
    }
    if (AData.isEmpty())
        FErrors << QStringLiteral("The file is empty");
    else
        FErrors << QStringLiteral("The file is not an Excel workbook (neither .xlsx nor .xls)");
    return false;
}

#include "Zo.Workbook.h"

#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.Xlsx.h"

#include <QDate>
#include <QFile>
#include <QTemporaryFile>
#include <QTime>

#include <charconv>
#include <cmath>

QString TWorksheet::Text(int ARow, int AColumn) const
{
    const int row = ARow - FFirstRow;
    const int column = AColumn - FFirstColumn;
    if (row < 0 || row >= FRowCount || column < 0 || column >= FColumnCount)
        return {};
    return FTexts.at(qsizetype(row) * FColumnCount + column);
}

void TWorksheet::Reset(int AFirstRow, int AFirstColumn, int ARowCount, int AColumnCount)
{
    FFirstRow = ARowCount > 0 && AColumnCount > 0 ? AFirstRow : 0;
    FFirstColumn = ARowCount > 0 && AColumnCount > 0 ? AFirstColumn : 0;
    FRowCount = ARowCount > 0 && AColumnCount > 0 ? ARowCount : 0;
    FColumnCount = FRowCount ? AColumnCount : 0;
    FTexts.clear();
    FTexts.resize(qsizetype(FRowCount) * FColumnCount);
}

void TWorksheet::SetText(int ARow, int AColumn, const QString& AText)
{
    const int row = ARow - FFirstRow;
    const int column = AColumn - FFirstColumn;
    if (row >= 0 && row < FRowCount && column >= 0 && column < FColumnCount)
        FTexts[qsizetype(row) * FColumnCount + column] = AText;
}

bool FillWorksheet(const std::vector<TSheetCell>& ACells, qint64 AMaxCells, TWorksheet& ASheet, QString& AError)
{
    if (ACells.empty()) {
        ASheet.Reset(0, 0, 0, 0);
        return true;
    }
    int firstRow = ACells.front().Row, lastRow = firstRow;
    int firstColumn = ACells.front().Column, lastColumn = firstColumn;
    for (const TSheetCell& cell : ACells) {
        firstRow = std::min(firstRow, cell.Row);
        lastRow = std::max(lastRow, cell.Row);
        firstColumn = std::min(firstColumn, cell.Column);
        lastColumn = std::max(lastColumn, cell.Column);
    }
    const qint64 rows = qint64(lastRow) - firstRow + 1;
    const qint64 columns = qint64(lastColumn) - firstColumn + 1;
    if (rows * columns > AMaxCells) {
        AError = QStringLiteral("The worksheet's used range %1%2:%3%4 holds more than %5 cells")
                     .arg(ColumnLetters(firstColumn)).arg(firstRow).arg(ColumnLetters(lastColumn)).arg(lastRow)
                     .arg(AMaxCells);
        return false;
    }
    ASheet.Reset(firstRow, firstColumn, int(rows), int(columns));
    for (const TSheetCell& cell : ACells)
        ASheet.SetText(cell.Row, cell.Column, cell.Text);
    return true;
}

QString TWorkbookText::DateFormat(const QLocale& ALocale)
{
    QString format = ALocale.dateFormat(QLocale::ShortFormat);
    // Two-digit years do not read back: always show four.
    if (!format.contains(u"yyyy"))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString TWorkbookText::TimeFormat(const QLocale& ALocale)
{
    QString format = ALocale.timeFormat(QLocale::ShortFormat);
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

QString TWorkbookText::FormatNumber(double AValue, const QLocale& ALocale)
{
    if (ALocale.zeroDigit() != u"0" || !std::isfinite(AValue)) {
        QLocale locale(ALocale);
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(AValue, 'g', QLocale::FloatingPointShortest);
    }
    // Shortest round-trip digits; the locale contributes its signs and decimal separator.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, AValue);
    if (ec != std::errc())
        return QString::number(AValue);
    QString result;
    result.reserve(int(end - buffer) + 2);
    for (const char* p = buffer; p < end; ++p) {
        switch (*p) {
        case '.': result += ALocale.decimalPoint(); break;
        case '-': result += ALocale.negativeSign(); break;
        case 'e': result += u'E'; break;
        default: result += QLatin1Char(*p);
        }
    }
    return result;
}

namespace {

// Whole days and seconds of a day count, rounded to the second.
void SplitDays(double ADays, QDate& ADate, QTime& ATime)
{
    double whole = std::floor(ADays);
    qint64 seconds = std::llround((ADays - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    ADate = QDate(1899, 12, 30).addDays(qint64(whole));
    ATime = QTime(0, 0).addSecs(int(seconds));
}

} // namespace

QString TWorkbookText::FormatDate(double ADays, const QLocale& ALocale)
{
    QDate date;
    QTime time;
    SplitDays(ADays, date, time);
    return ALocale.toString(date, DateFormat(ALocale));
}

QString TWorkbookText::FormatTime(double ADays, const QLocale& ALocale)
{
    QDate date;
    QTime time;
    SplitDays(ADays, date, time);
    return ALocale.toString(time, TimeFormat(ALocale));
}

QString TWorkbookText::FormatDateTime(double ADays, const QLocale& ALocale)
{
    QDate date;
    QTime time;
    SplitDays(ADays, date, time);
    return ALocale.toString(QDateTime(date, time, Qt::UTC), DateTimeFormat(ALocale));
}

QString TWorkbookText::FormatBoolean(bool AValue)
{
    return AValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

TWorkbookReader::TWorkbookReader(const QLocale& ALocale, const TWorkbookLimits& ALimits)
    : FLocale(ALocale), FLimits(ALimits)
{
}

namespace {

const char OleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
const char ZipMagic[] = "PK\x03\x04";

} // namespace

bool TWorkbookReader::ReadFile(const QString& AFileName, TWorksheet& ASheet)
{
    FErrors.clear();
    ASheet = TWorksheet();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FErrors << QStringLiteral("The file \"%1\" cannot be opened: %2").arg(AFileName, file.errorString());
        return false;
    }
    if (file.size() > FLimits.MaxFileSize) {
        FErrors << QStringLiteral("The file is larger than the limit of %1 MiB").arg(FLimits.MaxFileSize >> 20);
        return false;
    }
    const QByteArray head = file.peek(8);
    if (head.startsWith(QByteArray(OleMagic, 8))) {
        file.close();
        return ReadXlsFile(AFileName, ASheet);
    }
    const QByteArray data = file.readAll();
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
    if (AData.size() > FLimits.MaxFileSize) {
        FErrors << QStringLiteral("The file is larger than the limit of %1 MiB").arg(FLimits.MaxFileSize >> 20);
        return false;
    }
    if (AData.startsWith(QByteArray(ZipMagic, 4))) {
        const bool ok = ReadXlsxWorkbook(AData, FLimits, FLocale, ASheet, FErrors);
        if (!ok)
            ASheet = TWorksheet();
        return ok;
    }
    if (AData.startsWith(QByteArray(OleMagic, 8))) {
        // freexl reads files only.
        QTemporaryFile file;
        if (!file.open() || file.write(AData) != AData.size() || !file.flush()) {
            FErrors << QStringLiteral("The workbook cannot be staged in a temporary file: %1").arg(file.errorString());
            return false;
        }
        return ReadXlsFile(file.fileName(), ASheet);
    }
    if (AData.isEmpty())
        FErrors << QStringLiteral("The file is empty");
    else
        FErrors << QStringLiteral("The file is not an Excel workbook (neither .xlsx nor .xls)");
    return false;
}

bool TWorkbookReader::ReadXlsFile(const QString& AFileName, TWorksheet& ASheet)
{
    const bool ok = ReadXlsWorkbook(AFileName, FLimits, FLocale, ASheet, FErrors);
    if (!ok)
        ASheet = TWorksheet();
    return ok;
}

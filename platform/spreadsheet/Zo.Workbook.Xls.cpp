#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.Xlsx.h"
#include "Zo.Workbook.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace {

QString FreeXlError(int ACode)
{
    switch (ACode) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("The file does not exist or cannot be read");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("Not enough memory to read the workbook");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("The file is not a valid Excel 97-2003 workbook (its compound file header is broken)");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("The workbook cannot be read: the file is truncated or corrupt");
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("The workbook's compound file structure is corrupt");
    case FREEXL_BIFF_INVALID_BOF: return QStringLiteral("The workbook holds an invalid BIFF record");
    case FREEXL_BIFF_INVALID_SST: return QStringLiteral("The workbook's shared string table is corrupt");
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return QStringLiteral("A cell refers to a shared string that does not exist");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("The file holds no Excel workbook stream");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_BIFF_UNSELECTED_SHEET:
        return QStringLiteral("The workbook has no worksheet");
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("The workbook holds text that is invalid in its code page");
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("The workbook's code page is not supported");
    case FREEXL_ILLEGAL_CELL_ROW_COL: return QStringLiteral("A cell lies outside the worksheet");
    case FREEXL_ILLEGAL_RK_VALUE: return QStringLiteral("The workbook holds an invalid number record");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("The workbook is severely corrupt (possibly crafted)");
    default: return QStringLiteral("The workbook cannot be read (error %1)").arg(ACode);
    }
}

QString RenderIso(const char* AText, int AType, const QLocale& ALocale)
{
    const QString iso = QString::fromUtf8(AText);
    if (AType == FREEXL_CELL_TIME) {
        const QTime time = QTime::fromString(iso, Qt::ISODate);
        return time.isValid() ? TWorkbookText::FormatTime(time.msecsSinceStartOfDay() / 86400000.0, ALocale) : iso;
    }
    const QDateTime stamp = QDateTime::fromString(QString(iso).replace(u' ', u'T'), Qt::ISODate);
    if (!stamp.isValid())
        return iso;
    const double days =
        double(QDate(1899, 12, 30).daysTo(stamp.date())) + stamp.time().msecsSinceStartOfDay() / 86400000.0;
    return AType == FREEXL_CELL_DATE ? TWorkbookText::FormatDate(days, ALocale)
                                     : TWorkbookText::FormatDateTime(days, ALocale);
}

} // namespace

bool ReadXlsWorkbook(const QString& AFileName, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                     TWorksheet& ASheet, QStringList& AErrors)
{
    const void* handle = nullptr;
    const QByteArray path = QFile::encodeName(AFileName);
    int status = freexl_open(path.constData(), &handle);
    if (status != FREEXL_OK) {
        AErrors << FreeXlError(status);
        if (handle)
            freexl_close(handle);
        return false;
    }
    struct TCloser
    {
        const void* Handle;
        ~TCloser() { freexl_close(Handle); }
    } closer{handle};

    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        AErrors << QStringLiteral("The workbook is encrypted");
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        AErrors << FreeXlError(FREEXL_BIFF_ILLEGAL_SHEET_INDEX);
        return false;
    }
    status = freexl_select_active_worksheet(handle, 0);
    if (status != FREEXL_OK) {
        AErrors << FreeXlError(status);
        return false;
    }
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        ASheet.Name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    status = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (status != FREEXL_OK) {
        AErrors << FreeXlError(status);
        return false;
    }

    // The dimensions count from A1; the used range is what the cells that hold a value span.
    std::vector<TSheetCell> cells;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            status = freexl_get_cell_value(handle, row, column, &cell);
            if (status != FREEXL_OK) {
                AErrors << FreeXlError(status);
                return false;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_NULL: continue;
            case FREEXL_CELL_INT: text = TWorkbookText::FormatNumber(double(cell.value.int_value), ALocale); break;
            case FREEXL_CELL_DOUBLE: text = TWorkbookText::FormatNumber(cell.value.double_value, ALocale); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: text = QString::fromUtf8(cell.value.text_value); break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: text = RenderIso(cell.value.text_value, cell.type, ALocale); break;
            default: continue;
            }
            if (qint64(cells.size()) >= ALimits.MaxCells) {
                AErrors << QStringLiteral("The worksheet holds more than %1 cells").arg(ALimits.MaxCells);
                return false;
            }
            cells.push_back({int(row) + 1, int(column) + 1, std::move(text)});
        }
    }
    QString error;
    if (!FillWorksheet(cells, ALimits.MaxCells, ASheet, error)) {
        AErrors << error;
        return false;
    }
    return true;
}

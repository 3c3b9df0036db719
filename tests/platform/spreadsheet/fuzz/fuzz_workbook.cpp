// libFuzzer target: opening a workbook from bytes, and the worksheet scanner on its own (inside a real
// archive the members' checksums stop most mutations before any XML is read).
#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, size_t ASize)
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    TWorkbookLimits limits;
    limits.MaxFileSize = 8 << 20;
    limits.MaxMemberSize = 16 << 20;
    limits.MaxInflatedSize = 32 << 20;
    limits.MaxCells = 200000;
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize));

    TWorkbookReader reader(locale, limits);
    TWorksheet sheet;
    if (reader.ReadBytes(data, sheet)) {
        for (int row = sheet.FirstRow(); row <= sheet.LastRow(); ++row)
            (void)sheet.Text(row, sheet.FirstColumn());
    }

    const std::vector<QString> strings = {QStringLiteral("a"), QString()};
    const std::vector<TNumberFormatKind> styles = {TNumberFormatKind::Number, TNumberFormatKind::Date,
                                                   TNumberFormatKind::Time, TNumberFormatKind::DateTime};
    TSheetScanner scanner(strings, styles, ASize % 2 == 1, locale, limits.MaxCells);
    std::vector<TSheetCell> cells;
    const QByteArray xml(reinterpret_cast<const char*>(AData), qsizetype(ASize)); // owns its terminating zero
    if (scanner.Scan(xml, cells)) {
        QString error;
        TWorksheet scanned;
        FillWorksheet(cells, limits.MaxCells, scanned, error);
    }
    return 0;
}

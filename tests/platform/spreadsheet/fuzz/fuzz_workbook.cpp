// libFuzzer target: opening a workbook (.xlsx or .xls) from bytes, and the worksheet scanner on its own (inside a real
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

    std::string text = "a";
    const std::vector<TWorksheet::TSpan> strings = {{0, 1}, {1, 0}};
    const std::vector<TNumberFormatKind> styles = {TNumberFormatKind::Number, TNumberFormatKind::Date,
                                                   TNumberFormatKind::Time, TNumberFormatKind::DateTime};
    TSheetScanner scanner(strings, styles, ASize % 2 == 1, locale, limits.MaxCells);
    TSheetCells cells;
    const QByteArray xml(reinterpret_cast<const char*>(AData), qsizetype(ASize)); // owns its terminating zero
    if (scanner.Scan(xml, text, cells)) {
        QString error;
        TWorksheet scanned;
        if (cells.Fill(std::move(text), limits.MaxCells, scanned, error))
            for (int row = scanned.FirstRow(); row <= scanned.LastRow(); ++row)
                (void)scanned.Text(row, scanned.LastColumn());
    }
    return 0;
}

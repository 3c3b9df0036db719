// Reads a 100,000 x 10 workbook written with libxlsxwriter and compares the reader's time with a bare
// zlib inflate of the same archive's members (target: <= 4x). Then the same sheet as an .xls (BIFF8,
// at most 65,536 rows), against reading the raw workbook stream: the file's bytes, the stream's sectors
// gathered through the allocation table and a walk over its records (target: <= 5x).
// Usage: bench_spreadsheet [rows] [repetitions]
#include "XlsFixtures.h"
#include "Zo.Workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Both writers fill columns 0 to 9 with hand-written calls, so a change here must go together with
// theirs. The .xls dimensions record takes its column bound from this constant.
constexpr int Columns = 10;

bool WriteWorkbook(const QString& APath, int ARows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Dados");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    char text[64];
    // Column 0 holds a different text in each row, while columns 1, 6 and 8 repeat at most 500, 2
    // and 40 texts. WriteXlsWorkbook produces the same values, so a change in one loop belongs in
    // the other as well.
    for (int row = 0; row < ARows; ++row) {
        std::snprintf(text, sizeof text, "OP-%06d", row);
        worksheet_write_string(sheet, lxw_row_t(row), 0, text, nullptr);
        std::snprintf(text, sizeof text, "Produto %d", row % 500);
        worksheet_write_string(sheet, lxw_row_t(row), 1, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 2, row, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 3, row * 1.25, nullptr);
        // Dates are plain serial numbers that only the format turns into dates: 45000 is
        // 15/03/2023, and the remainder keeps the column within 365 consecutive days.
        worksheet_write_number(sheet, lxw_row_t(row), 4, 45000 + row % 365, date);
        worksheet_write_number(sheet, lxw_row_t(row), 5, (row % 97) / 7.0, nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 6, row % 2 ? "Sim" : "Não", nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 7, -row, nullptr);
        std::snprintf(text, sizeof text, "Máquina %d", row % 40);
        worksheet_write_string(sheet, lxw_row_t(row), 8, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 9, 1e6 + row * 0.001, nullptr);
    }
    // Closing is what writes the file, and it also frees the workbook with its sheet and format,
    // so none of these pointers may be used afterwards.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Inflates every member with zlib alone (minizip only hands over the raw deflate bytes, untimed).
double BareInflateSeconds(const QString& APath, qint64& AInflated)
{
    unzFile zip = unzOpen64(QFile::encodeName(APath).constData());
    if (!zip)
        return -1;
    // All members are loaded into memory before the timer starts, which keeps disk access and the
    // walk through the archive out of the figure.
    std::vector<QByteArray> packed;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        int method = 0;
        int level = 0;
        // The last argument asks for raw access: the reads below return the member's bytes still
        // compressed, and method tells how they were packed.
        if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
            return -1;
        QByteArray data;
        char buffer[65536];
        for (int count; (count = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            data.append(buffer, count);
        unzCloseCurrentFile(zip);
        // Members stored without compression have nothing to inflate, so they count neither in the
        // time nor in the byte total.
        if (method == Z_DEFLATED)
            packed.push_back(data);
    }
    unzClose(zip);

    // One buffer of 1 MiB serves all members and is overwritten by each inflate call, since only
    // the time and the byte count matter. A member of 2.5 MiB takes three calls.
    std::vector<char> out(1 << 20);
    QElapsedTimer timer;
    timer.start();
    AInflated = 0;
    for (const QByteArray& data : packed) {
        z_stream stream{};
        // Negative window bits select raw deflate data. Zip members carry no zlib header or
        // checksum trailer, and with positive bits inflate would reject them.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        int result = Z_OK;
        // Z_OK means that there is more to do. The end of the stream gives Z_STREAM_END, and any
        // error also leaves the loop.
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
        }
        AInflated += qint64(stream.total_out);
        inflateEnd(&stream);
    }
    return timer.nsecsElapsed() / 1e9;
}

// The sheet of WriteWorkbook as BIFF8 records: its dimensions first, as every writer puts them, texts in
// the shared string table (split into CONTINUE records between strings), numbers as RK where they fit,
// else NUMBER.
QByteArray WriteXlsWorkbook(int ARows)
{
    QList<QString> strings;
    QHash<QString, quint32> indexes;
    // Returns the text's position in the shared table and appends it on first sight. The list
    // keeps the order in which the table is written, and the hash avoids searching that list for
    // each cell.
    const auto index = [&](const QString& AText) {
        const auto found = indexes.constFind(AText);
        if (found != indexes.cend())
            return *found;
        strings << AText;
        indexes.insert(AText, quint32(strings.size() - 1));
        return quint32(strings.size() - 1);
    };
    QList<QByteArray> cells;
    // The upper bounds are one past the last row and column: 65,536 rows of 10 columns are written
    // as 0 to 65536 and 0 to 10.
    cells << BiffRecord(0x0200, Le32(0) + Le32(quint32(ARows)) + Le16(0) + Le16(Columns) + Le16(0));
    // Counts text cells, not distinct texts. A sheet of 65,536 rows has 262,144 references to
    // 66,078 strings (65,536 + 500 + 2 + 40).
    quint32 references = 0;
    const auto text = [&](int ARow, int AColumn, const QString& AText) {
        cells << BiffRecord(0x00FD, CellHead(ARow, AColumn) + Le32(index(AText)));
        ++references;
    };
    const auto rk = [&](int ARow, int AColumn, int AValue, int AXf = 15) {
        cells << BiffRecord(0x027E, CellHead(ARow, AColumn, AXf) + Le32(RkInteger(AValue)));
    };
    // The record kind is chosen by column, not by value: column 3 is a NUMBER even in row 4, where
    // it holds 5.0.
    const auto number = [&](int ARow, int AColumn, double AValue) {
        cells << BiffRecord(0x0203, CellHead(ARow, AColumn) + Le64(AValue));
    };
    for (int row = 0; row < ARows; ++row) {
        text(row, 0, QStringLiteral("OP-%1").arg(row, 6, 10, QLatin1Char('0')));
        text(row, 1, QStringLiteral("Produto %1").arg(row % 500));
        rk(row, 2, row);
        number(row, 3, row * 1.25);
        rk(row, 4, 45000 + row % 365, 16);
        number(row, 5, (row % 97) / 7.0);
        text(row, 6, row % 2 ? QStringLiteral("Sim") : QStringLiteral("Não"));
        rk(row, 7, -row);
        text(row, 8, QStringLiteral("Máquina %1").arg(row % 40));
        number(row, 9, 1e6 + row * 0.001);
    }
    QList<QByteArray> globals = BiffFormatGlobals(QStringLiteral("dd/mm/yyyy"));
    // The table starts with both totals, so it can be built only after the row loop has filled the
    // list and the counter.
    QByteArray record = Le32(references) + Le32(quint32(strings.size()));
    bool first = true;
    for (const QString& item : std::as_const(strings)) {
        const QByteArray encoded = BiffString(item, true);
        // A record's data may hold at most 8224 bytes. A string that would pass the limit starts a
        // new record whole, and the first record's 8 bytes of totals count towards its limit.
        if (record.size() + encoded.size() > 8224) {
            globals << BiffRecord(first ? 0x00FC : 0x003C, record);
            first = false;
            record.clear();
        }
        record += encoded;
    }
    // Writes what the loop left over. If the whole table fitted in one record, this is still the
    // first and needs the table's own type, not that of a continuation.
    globals << BiffRecord(first ? 0x00FC : 0x003C, record);
    return CompoundFile(BiffWorkbook(globals, {{QStringLiteral("Dados"), cells}}));
}

// The least any .xls reader does: read the file, gather the workbook stream's sectors through the
// allocation table, and walk its records.
// GCC's optimiser takes the empty QByteArray's one-byte buffer for the only possible target of the reads
// below and warns; the file is checked to be a whole compound file before anything is read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
double RawStreamSeconds(const QString& APath, qint64& AStreamBytes)
{
    QElapsedTimer timer;
    // Started before the file is opened, so opening and reading it are part of the figure, as they
    // are for the reader's ReadFile.
    timer.start();
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    if (data.size() < 1024)
        return -1;
    // Copies the four bytes because an offset need not be aligned for a quint32. They are taken in
    // the machine's byte order, which agrees with the file on little-endian machines.
    const auto u32 = [&](qsizetype AAt) {
        quint32 value;
        std::memcpy(&value, data.constData() + AAt, 4);
        return value;
    };
    std::vector<quint32> fat;
    const quint32 fatSectors = u32(0x2C);
    // The header lists the first 109 sectors of the allocation table. Sector n starts at 512 + n *
    // 512, after the header, and holds 128 entries.
    for (quint32 i = 0; i < fatSectors && i < 109; ++i) {
        const qsizetype at = 512 + qsizetype(u32(0x4C + 4 * i)) * 512;
        for (int k = 0; k < 128; ++k)
            fat.push_back(u32(at + 4 * k));
    }
    quint32 difat = u32(0x44);
    // Beyond 109 table sectors, about 7.1 MB of file, the list goes on in a chain of sectors, each
    // with 127 numbers and, in its last four bytes, the next link. The inner loop advances i.
    for (quint32 i = 109; i < fatSectors; difat = u32(512 + qsizetype(difat) * 512 + 508)) {
        for (int d = 0; d < 127 && i < fatSectors; ++d, ++i) {
            const qsizetype at = 512 + qsizetype(u32(512 + qsizetype(difat) * 512 + 4 * d)) * 512;
            for (int k = 0; k < 128; ++k)
                fat.push_back(u32(at + 4 * k));
        }
    }
    // Directory entries take 128 bytes. The second one, after the root, is read as the workbook
    // stream, with its first sector at 116 and its size at 120.
    const qsizetype directory = 512 + qsizetype(u32(0x30)) * 512;
    const quint32 size = u32(directory + 128 + 120);
    QByteArray stream;
    stream.reserve(size);
    // The size ends the walk, not the chain's end mark, and trims the last sector: 1300 bytes are
    // taken as 512, 512 and 276.
    for (quint32 sector = u32(directory + 128 + 116); stream.size() < qsizetype(size); sector = fat[sector])
        stream.append(data.constData() + 512 + qsizetype(sector) * 512,
                      std::min<qsizetype>(512, qsizetype(size) - stream.size()));
    quint64 check = 0;
    // Each record has a four-byte header with type and length, so even an empty record moves the
    // position on.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        quint16 type, length;
        std::memcpy(&type, stream.constData() + at, 2);
        std::memcpy(&length, stream.constData() + at + 2, 2);
        check += type + length;
        at += 4 + length;
    }
    // Feeding the sum into the result keeps the optimiser from dropping the walk. The reported
    // size can therefore be one byte above the real one.
    AStreamBytes = stream.size() + qint64(check % 2);
    return timer.nsecsElapsed() / 1e9;
}
#pragma GCC diagnostic pop

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.xlsx"));
    std::printf("writing a %d x %d workbook...\n", rows, Columns);
    if (!WriteWorkbook(path, rows)) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }

    // The minima start at the largest double so that the first run replaces them. Keeping the
    // fastest run leaves out delays caused by other work on the machine.
    double inflate = std::numeric_limits<double>::max();
    double reader = std::numeric_limits<double>::max();
    qint64 inflated = 0;
    TWorksheet sheet;
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < repetitions; ++i) {
        inflate = std::min(inflate, BareInflateSeconds(path, inflated));
        TWorkbookReader workbookReader(locale);
        QElapsedTimer timer;
        timer.start();
        if (!workbookReader.ReadFile(path, sheet)) {
            std::fprintf(stderr, "read failed: %s\n", qPrintable(workbookReader.Errors().join(u'\n')));
            return 1;
        }
        reader = std::min(reader, timer.nsecsElapsed() / 1e9);
    }
    // Counts the whole grid, rows times columns, of the last read: 1,000,000 cells at the default
    // size.
    const double cells = double(sheet.RowCount()) * sheet.ColumnCount();
    std::printf("file: %lld bytes, members inflated: %lld bytes\n", qint64(QFile(path).size()), inflated);
    std::printf("bare inflate (zlib):  %.3f s\n", inflate);
    std::printf("spreadsheet reader:   %.3f s, %.0f cells, %.2f million cells per second\n", reader, cells,
                cells / reader / 1e6);
    std::printf("ratio reader / inflate: %.2fx (target <= 4x)\n", reader / inflate);

    // A BIFF8 sheet ends at 65,536 rows, so a larger request is cut for this half and the two
    // halves then measure sheets of different sizes.
    const int xlsRows = std::min(rows, 65536);
    const QString xlsPath = folder.filePath(QStringLiteral("bench.xls"));
    std::printf("writing a %d x %d .xls workbook...\n", xlsRows, Columns);
    {
        // The block closes the file, and so flushes its buffer, before the loop below opens it by
        // name.
        QFile file(xlsPath);
        const QByteArray data = WriteXlsWorkbook(xlsRows);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write the .xls workbook\n");
            return 1;
        }
    }
    double raw = std::numeric_limits<double>::max();
    double xlsReader = std::numeric_limits<double>::max();
    qint64 streamBytes = 0;
    for (int i = 0; i < repetitions; ++i) {
        raw = std::min(raw, RawStreamSeconds(xlsPath, streamBytes));
        TWorkbookReader workbookReader(locale);
        QElapsedTimer timer;
        timer.start();
        if (!workbookReader.ReadFile(xlsPath, sheet)) {
            std::fprintf(stderr, "read failed: %s\n", qPrintable(workbookReader.Errors().join(u'\n')));
            return 1;
        }
        xlsReader = std::min(xlsReader, timer.nsecsElapsed() / 1e9);
    }
    const double xlsCells = double(sheet.RowCount()) * sheet.ColumnCount();
    std::printf("file: %lld bytes, workbook stream: %lld bytes\n", qint64(QFile(xlsPath).size()), streamBytes);
    std::printf("raw stream read:      %.3f s\n", raw);
    std::printf("spreadsheet reader:   %.3f s, %.0f cells, %.2f million cells per second\n", xlsReader, xlsCells,
                xlsCells / xlsReader / 1e6);
    std::printf("ratio reader / raw stream: %.2fx (target <= 5x)\n", xlsReader / raw);
    return 0;
}

// Reads a 100,000 x 10 workbook written with libxlsxwriter and compares the reader's time with a bare
// zlib inflate of the same archive's members. Prints cells per second and the ratio (target: <= 4x).
// Usage: bench_spreadsheet [rows] [repetitions]
#include "Zo.Workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int Columns = 10;

bool WriteWorkbook(const QString& APath, int ARows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Dados");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    char text[64];
    for (int row = 0; row < ARows; ++row) {
        std::snprintf(text, sizeof text, "OP-%06d", row);
        worksheet_write_string(sheet, lxw_row_t(row), 0, text, nullptr);
        std::snprintf(text, sizeof text, "Produto %d", row % 500);
        worksheet_write_string(sheet, lxw_row_t(row), 1, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 2, row, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 3, row * 1.25, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 4, 45000 + row % 365, date);
        worksheet_write_number(sheet, lxw_row_t(row), 5, (row % 97) / 7.0, nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 6, row % 2 ? "Sim" : "Não", nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 7, -row, nullptr);
        std::snprintf(text, sizeof text, "Máquina %d", row % 40);
        worksheet_write_string(sheet, lxw_row_t(row), 8, text, nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 9, 1e6 + row * 0.001, nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Inflates every member with zlib alone (minizip only hands over the raw deflate bytes, untimed).
double BareInflateSeconds(const QString& APath, qint64& AInflated)
{
    unzFile zip = unzOpen64(QFile::encodeName(APath).constData());
    if (!zip)
        return -1;
    std::vector<QByteArray> packed;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        int method = 0;
        int level = 0;
        if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
            return -1;
        QByteArray data;
        char buffer[65536];
        for (int count; (count = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            data.append(buffer, count);
        unzCloseCurrentFile(zip);
        if (method == Z_DEFLATED)
            packed.push_back(data);
    }
    unzClose(zip);

    std::vector<char> out(1 << 20);
    QElapsedTimer timer;
    timer.start();
    AInflated = 0;
    for (const QByteArray& data : packed) {
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        int result = Z_OK;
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
    const double cells = double(sheet.RowCount()) * sheet.ColumnCount();
    std::printf("file: %lld bytes, members inflated: %lld bytes\n", qint64(QFile(path).size()), inflated);
    std::printf("bare inflate (zlib):  %.3f s\n", inflate);
    std::printf("spreadsheet reader:   %.3f s, %.0f cells, %.2f million cells per second\n", reader, cells,
                cells / reader / 1e6);
    std::printf("ratio reader / inflate: %.2fx (target <= 4x)\n", reader / inflate);
    return 0;
}

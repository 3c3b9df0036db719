#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.Xlsx.h"
#include "Zo.Workbook.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString FreeXlError(int ACode)
{
    switch (ACode) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("The file does not exist or cannot be read");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("Not enough memory to read the workbook");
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
    case FREEXL_BIFF_INVALID_BOF:
        return QStringLiteral("The workbook holds an invalid BIFF record");
    case FREEXL_BIFF_INVALID_SST:
        return QStringLiteral("The workbook's shared string table is corrupt");
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("A cell refers to a shared string that does not exist");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("The file holds no Excel workbook stream");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_BIFF_UNSELECTED_SHEET:
        return QStringLiteral("The workbook has no worksheet");
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("The workbook holds text that is invalid in its code page");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("The workbook's code page is not supported");
    case FREEXL_ILLEGAL_CELL_ROW_COL:
        return QStringLiteral("A cell lies outside the worksheet");
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("The workbook holds an invalid number record");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("The workbook is severely corrupt (possibly crafted)");
    default:
        return QStringLiteral("The workbook cannot be read (error %1)").arg(ACode);
    }
}

void RenderIso(std::string& AOut, const QByteArray& AText, int AType, const TCellTextRenderer& ARenderer)
{
    const QString iso = QString::fromUtf8(AText);
    if (AType == FREEXL_CELL_TIME) {
        const QTime time = QTime::fromString(iso, Qt::ISODate);
        if (time.isValid())
            ARenderer.Time(AOut, time.msecsSinceStartOfDay() / 86400000.0);
        else
            AOut += AText.toStdString();
        return;
    }
    const QDateTime stamp = QDateTime::fromString(QString(iso).replace(u' ', u'T'), Qt::ISODate);
    if (!stamp.isValid()) {
        AOut += AText.toStdString();
        return;
    }
    const double days =
        double(QDate(1899, 12, 30).daysTo(stamp.date())) + stamp.time().msecsSinceStartOfDay() / 86400000.0;
    if (AType == FREEXL_CELL_DATE)
        ARenderer.Date(AOut, days);
    else
        ARenderer.DateTime(AOut, days);
}

} // namespace

namespace {

// freexl is not safe on hostile files (fuzzing finds memory errors in it within seconds), so it runs
// in a child process of its own. The child only reads: it writes each cell that holds a value to a
// pipe, and a crash there ends as a clear error here instead of corrupting the program.
enum TXlsRecord : char { XlsName = 'N', XlsCell = 'C', XlsError = 'E', XlsTooMany = 'M', XlsEnd = 'Z' };

void Put32(std::string& AOut, std::uint32_t AValue) { AOut.append(reinterpret_cast<const char*>(&AValue), 4); }

bool WriteAll(int AFile, const std::string& AData)
{
    size_t done = 0;
    while (done < AData.size()) {
        const ssize_t count = ::write(AFile, AData.data() + done, AData.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += size_t(count);
    }
    return true;
}

// Runs in the child: no Qt, nothing but freexl, memory and the pipe.
void ReadInChild(const char* APath, qint64 AMaxCells, int AOut)
{
    std::string out;
    const auto error = [&](int ACode) {
        out += XlsError;
        Put32(out, std::uint32_t(ACode));
        WriteAll(AOut, out);
    };
    const void* handle = nullptr;
    int status = freexl_open(APath, &handle);
    if (status != FREEXL_OK)
        return error(status);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return error(1);
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return error(FREEXL_BIFF_ILLEGAL_SHEET_INDEX);
    status = freexl_select_active_worksheet(handle, 0);
    if (status != FREEXL_OK)
        return error(status);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name) {
        out += XlsName;
        Put32(out, std::uint32_t(std::strlen(name)));
        out += name;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    status = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (status != FREEXL_OK)
        return error(status);
    qint64 count = 0;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            status = freexl_get_cell_value(handle, row, column, &cell);
            if (status != FREEXL_OK)
                return error(status);
            std::string payload;
            switch (cell.type) {
            case FREEXL_CELL_INT: {
                const double value = cell.value.int_value;
                payload.assign(reinterpret_cast<const char*>(&value), sizeof value);
                break;
            }
            case FREEXL_CELL_DOUBLE:
                payload.assign(reinterpret_cast<const char*>(&cell.value.double_value), sizeof(double));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                payload = cell.value.text_value ? cell.value.text_value : "";
                break;
            default:
                continue;
            }
            if (++count > AMaxCells) {
                out += XlsTooMany;
                WriteAll(AOut, out);
                return;
            }
            out += XlsCell;
            out += char(cell.type == FREEXL_CELL_INT ? FREEXL_CELL_DOUBLE : cell.type);
            Put32(out, row + 1);
            Put32(out, std::uint32_t(column) + 1);
            Put32(out, std::uint32_t(payload.size()));
            out += payload;
            if (out.size() > (1 << 20)) {
                if (!WriteAll(AOut, out))
                    return;
                out.clear();
            }
        }
    }
    freexl_close(handle);
    out += XlsEnd;
    WriteAll(AOut, out);
}

class TXlsReply
{
public:
    explicit TXlsReply(const QByteArray& AData) : FData(AData) {}
    bool AtEnd() const { return FPosition >= FData.size(); }
    bool Byte(char& AValue)
    {
        if (FPosition + 1 > FData.size())
            return false;
        AValue = FData.at(FPosition++);
        return true;
    }
    bool U32(std::uint32_t& AValue)
    {
        if (FPosition + 4 > FData.size())
            return false;
        std::memcpy(&AValue, FData.constData() + FPosition, 4);
        FPosition += 4;
        return true;
    }
    bool Bytes(std::uint32_t ASize, QByteArray& AValue)
    {
        if (FPosition + qint64(ASize) > FData.size())
            return false;
        AValue = FData.mid(FPosition, ASize);
        FPosition += ASize;
        return true;
    }

private:
    const QByteArray& FData;
    qsizetype FPosition = 0;
};

constexpr int ReaderTimeoutMs = 120000;

} // namespace

bool ReadXlsWorkbook(const QString& AFileName, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                     TWorksheet& ASheet, QStringList& AErrors)
{
    const QByteArray path = QFile::encodeName(AFileName);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        AErrors << QStringLiteral("The .xls reader cannot start: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        AErrors << QStringLiteral("The .xls reader cannot start: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        ReadInChild(path.constData(), ALimits.MaxCells, pipeEnds[1]);
        ::close(pipeEnds[1]);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);

    QByteArray reply;
    bool timedOut = false;
    bool tooLarge = false;
    char buffer[65536];
    for (;;) {
        pollfd waiting{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, ReaderTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        if (reply.size() + count > ALimits.MaxInflatedSize) {
            tooLarge = true;
            break;
        }
        reply.append(buffer, qsizetype(count));
    }
    ::close(pipeEnds[0]);
    if (timedOut || tooLarge)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        AErrors << QStringLiteral("The workbook takes too long to read (possibly corrupt)");
        return false;
    }
    if (tooLarge) {
        AErrors << QStringLiteral("The workbook holds more data than the limit of %1 MiB")
                       .arg(ALimits.MaxInflatedSize >> 20);
        return false;
    }

    std::vector<TSheetCell> cells;
    std::string texts;
    const TCellTextRenderer renderer(ALocale);
    TXlsReply data(reply);
    bool ended = false;
    while (!data.AtEnd() && !ended) {
        char kind = 0;
        data.Byte(kind);
        std::uint32_t value = 0;
        QByteArray text;
        if (kind == XlsError && data.U32(value)) {
            AErrors << (value == 1 ? QStringLiteral("The workbook is encrypted") : FreeXlError(int(value)));
            return false;
        }
        if (kind == XlsTooMany) {
            AErrors << QStringLiteral("The worksheet holds more than %1 cells").arg(ALimits.MaxCells);
            return false;
        }
        if (kind == XlsEnd) {
            ended = true;
        } else if (kind == XlsName && data.U32(value) && data.Bytes(value, text)) {
            ASheet.Name = QString::fromUtf8(text);
        } else if (kind == XlsCell) {
            char type = 0;
            std::uint32_t row = 0, column = 0, size = 0;
            if (!data.Byte(type) || !data.U32(row) || !data.U32(column) || !data.U32(size) || !data.Bytes(size, text)
                || row < 1 || row > 65536 || column < 1 || column > 256)
                break;
            const size_t start = texts.size();
            if (type == FREEXL_CELL_DOUBLE && text.size() == sizeof(double)) {
                double number = 0;
                std::memcpy(&number, text.constData(), sizeof number);
                renderer.Number(texts, number);
            } else if (type == FREEXL_CELL_DATE || type == FREEXL_CELL_DATETIME || type == FREEXL_CELL_TIME) {
                RenderIso(texts, text, type, renderer);
            } else {
                texts.append(text.constData(), size_t(text.size()));
            }
            cells.push_back({int(row), int(column), {quint32(start), quint32(texts.size() - start)}});
        } else {
            break;
        }
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        AErrors << QStringLiteral("The workbook is corrupt: the .xls reader stopped on it");
        return false;
    }
    QString error;
    if (!FillWorksheet(cells, std::move(texts), ALimits.MaxCells, ASheet, error)) {
        AErrors << error;
        return false;
    }
    return true;
}

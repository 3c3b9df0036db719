/*
 * Reads the first worksheet of an Excel 5 to 2003 workbook from memory into a TWorksheet. The
 * bytes pass through three layers: TCompoundFile gathers the workbook stream by following sector
 * chains, TRecordReader cuts it into records, and TXlsReader turns the records into cells. The
 * globals have to be read before the sheet, because they supply the string layout, code page, date
 * system, number formats and shared strings that cell records refer to. Cell texts share one UTF-8
 * buffer, and a cell is a span of it. A failure travels up as false, with its message in the error
 * list.
 */
#include "Zo.Workbook.Xls.h"

#include "Zo.Workbook.Sheet.h"
#include "Zo.Workbook.XlsCrypt.h"
#include "Zo.Workbook.h"

#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// EndOfChain and NoStream both lie above MaxRegularSector, so a plain "greater than" test refuses
// them too. Code for which the end of a chain is a normal outcome must test EndOfChain first, as
// ReadChain does.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 MaxRegularSector = 0xFFFFFFFA;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr qint64 MiniSectorSize = 64;

// The casts to uchar keep bytes from 0x80 up from being sign-extended into the upper bits. Reading
// byte by byte also makes the result independent of the host's byte order and of the alignment of
// AData.
inline quint16 Get16(const char* AData) { return quint16(uchar(AData[0]) | (uchar(AData[1]) << 8)); }
inline quint32 Get32(const char* AData) { return quint32(Get16(AData)) | (quint32(Get16(AData + 2)) << 16); }
inline double GetDouble(const char* AData)
{
    const quint64 bits = quint64(Get32(AData)) | (quint64(Get32(AData + 4)) << 32);
    double value;
    // Copying the bits is the defined way to reinterpret them as a double; a pointer cast would
    // break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const QString TruncatedMessage = QStringLiteral("The workbook cannot be read: the file is truncated or corrupt");

} // namespace

TCompoundFile::TCompoundFile(const QByteArray& AData) : FData(AData) {}

bool TCompoundFile::Fail(const QString& AMessage)
{
    FError = AMessage;
    return false;
}

bool TCompoundFile::Truncated() { return Fail(TruncatedMessage); }

bool TCompoundFile::Corrupt(const QString& AWhat)
{
    return Fail(QStringLiteral("The workbook's compound file structure is corrupt: %1").arg(AWhat));
}

// Loads the tables that every later read depends on, in a fixed order: header, allocation table,
// directory, then the mini stream with its own table. ReadStream finds nothing until this has
// filled FEntries.
bool TCompoundFile::Open()
{
    // The header fields read below all lie within the first 512 bytes, so this one check covers
    // their offsets.
    if (FData.size() < 512)
        return Truncated();
    const char* header = FData.constData();
    if (std::memcmp(header, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return Corrupt(QStringLiteral("no compound file signature"));
    if (Get16(header + 0x1C) != 0xFFFE)
        return Corrupt(QStringLiteral("unknown byte order"));
    // The shift is limited to 9 or 12, that is sectors of 512 or 4096 bytes, which also keeps the
    // shift below and all later sector arithmetic within range.
    const quint16 sectorShift = Get16(header + 0x1E);
    if (sectorShift != 9 && sectorShift != 12)
        return Corrupt(QStringLiteral("sector size 2^%1").arg(sectorShift));
    if (Get16(header + 0x20) != 6)
        return Corrupt(QStringLiteral("mini sector size 2^%1").arg(Get16(header + 0x20)));
    FSectorSize = qint64(1) << sectorShift;
    FMiniCutoff = Get32(header + 0x38);
    if (FMiniCutoff != 4096)
        return Corrupt(QStringLiteral("mini stream cut-off %1").arg(FMiniCutoff));
    if (FData.size() <= FSectorSize)
        return Truncated();
    // Sector 0 starts one sector into the file, after the header. The count is rounded up so that
    // a partial last sector still counts: 2000 bytes with 512-byte sectors give (2000 - 512 + 511)
    // / 512 = 3, the third holding only 464 bytes.
    FSectorCount = (FData.size() - FSectorSize + FSectorSize - 1) / FSectorSize;

    // The sectors of the allocation table: 109 in the header, the rest in the chain of DIFAT sectors.
    const quint32 fatCount = Get32(header + 0x2C);
    // Bounding the count by the sectors present keeps a corrupt header from causing a huge
    // reservation below.
    if (fatCount == 0 || qint64(fatCount) > FSectorCount)
        return fatCount == 0 ? Corrupt(QStringLiteral("no allocation table")) : Truncated();
    std::vector<quint32> fatSectors;
    fatSectors.reserve(fatCount);
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(header + 0x4C + 4 * i));
    quint32 difat = Get32(header + 0x44);
    // The last 32-bit slot of a DIFAT sector links to the next one, so a 512-byte sector lists 127
    // table sectors, not 128.
    const qint64 perDifat = FSectorSize / 4 - 1;
    qint64 difatSteps = 0;
    while (fatSectors.size() < fatCount) {
        // A chain that ends before fatCount sectors are listed arrives here as EndOfChain and is
        // refused as broken. The step count stops a chain that loops, since no valid one has more
        // links than the file has sectors.
        if (difat > MaxRegularSector || ++difatSteps > FSectorCount)
            return Corrupt(QStringLiteral("the DIFAT chain is broken"));
        // The end of sector n is at (n + 2) * FSectorSize because of the header: with 512-byte
        // sectors, sector 0 ends at byte 1024. The sector must be there whole, as all of its slots
        // may be read.
        if (qint64(difat) >= FSectorCount || (qint64(difat) + 2) * FSectorSize > FData.size())
            return Truncated();
        const char* sector = header + (qint64(difat) + 1) * FSectorSize;
        for (qint64 i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(sector + 4 * i));
        difat = Get32(sector + 4 * perDifat);
    }
    // The table sectors are joined in the order listed, so that FFat[n] holds the sector that
    // follows sector n in its chain.
    FFat.reserve(size_t(fatCount) * size_t(FSectorSize / 4));
    for (const quint32 sector : fatSectors) {
        if (sector > MaxRegularSector)
            return Corrupt(QStringLiteral("an allocation table sector is missing"));
        if (qint64(sector) >= FSectorCount || (qint64(sector) + 2) * FSectorSize > FData.size())
            return Truncated();
        const char* data = header + (qint64(sector) + 1) * FSectorSize;
        for (qint64 i = 0; i < FSectorSize / 4; ++i)
            FFat.push_back(Get32(data + 4 * i));
    }

    QByteArray directory;
    // The directory's length is not taken from the header; -1 makes ReadChain go on until the
    // chain's end marker.
    if (!ReadChain(Get32(header + 0x30), -1, false, directory))
        return false;
    const qsizetype entryCount = directory.size() / 128;
    FEntries.reserve(size_t(entryCount));
    for (qsizetype i = 0; i < entryCount; ++i) {
        const char* entry = directory.constData() + i * 128;
        TEntry item;
        // The stored length is in bytes and is capped at the 64 bytes of the name field, so a
        // corrupt length cannot pull the following fields into the name. The loop also stops at
        // the first zero unit, which drops the terminator.
        const int nameBytes = std::min<int>(Get16(entry + 64), 64);
        for (int c = 0; c + 1 < nameBytes; c += 2) {
            const char16_t unit = Get16(entry + c);
            if (unit == 0)
                break;
            item.Name += QChar(unit);
        }
        item.Type = quint8(entry[66]);
        item.Left = Get32(entry + 68);
        item.Right = Get32(entry + 72);
        item.Child = Get32(entry + 76);
        item.Start = Get32(entry + 116);
        item.Size = Get32(entry + 120);
        if (sectorShift == 12)
            item.Size |= quint64(Get32(entry + 124)) << 32; // version 3 files leave the high half undefined
        FEntries.push_back(item);
    }
    // The first entry must be the root, type 5: FindStream starts from its child link, and its own
    // stream is the mini stream.
    if (FEntries.empty() || FEntries.front().Type != 5)
        return Corrupt(QStringLiteral("no root entry"));

    // The mini stream is the root's stream; its table is a chain of regular sectors.
    const TEntry& root = FEntries.front();
    if (root.Size > 0) {
        // Checked before the cast to qint64 below, because a huge size would turn negative there
        // and be taken as "read to the end of the chain".
        if (root.Size > quint64(FSectorCount * FSectorSize))
            return Truncated();
        if (!ReadChain(root.Start, qint64(root.Size), false, FMiniStream))
            return false;
        const quint32 miniFatStart = Get32(header + 0x3C);
        QByteArray miniFat;
        // Both this chain and the mini stream are made of regular sectors, hence AMini is false.
        // FMiniStream and FMiniFat must both be filled before any read with AMini set.
        if (miniFatStart != EndOfChain && !ReadChain(miniFatStart, -1, false, miniFat))
            return false;
        FMiniFat.reserve(size_t(miniFat.size() / 4));
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            FMiniFat.push_back(Get32(miniFat.constData() + i));
    }
    return true;
}

// Gathers the bytes of a sector chain that starts at AStart. A negative ASize reads whole sectors
// up to the end marker; otherwise exactly ASize bytes are read and an earlier end is an error.
// With ASize 0 the content is empty and AStart is not looked at. AMini switches the table, the
// unit and the source together, so the loop is the same for both kinds of stream.
bool TCompoundFile::ReadChain(quint32 AStart, qint64 ASize, bool AMini, QByteArray& AContent)
{
    AContent.clear();
    const std::vector<quint32>& table = AMini ? FMiniFat : FFat;
    const qint64 unit = AMini ? MiniSectorSize : FSectorSize;
    const qint64 available = AMini ? (FMiniStream.size() + unit - 1) / unit : FSectorCount;
    // Regular sectors are counted from after the header, mini sectors from the start of the mini
    // stream.
    const char* source = AMini ? FMiniStream.constData() : FData.constData() + FSectorSize;
    const qint64 sourceSize = AMini ? FMiniStream.size() : FData.size() - FSectorSize;
    // Refuses a size that the source could not hold before memory is set aside for it.
    if (ASize > available * unit)
        return Truncated();
    // The chain first, checked; then its bytes, in place when its sectors follow one another.
    std::vector<quint32> sectors;
    // One flag per sector: a sector met twice means a loop, which would otherwise never end when
    // ASize is negative.
    std::vector<bool> seen(size_t(available), false);
    quint32 sector = AStart;
    qint64 length = 0;
    bool contiguous = true;
    while (ASize < 0 || length < ASize) {
        // Tested before the reserved-sector check, which would refuse the end marker as well.
        if (sector == EndOfChain) {
            if (ASize < 0)
                break;
            return Corrupt(QStringLiteral("a stream ends before its size"));
        }
        if (sector > MaxRegularSector)
            return Corrupt(QStringLiteral("a sector chain holds a reserved sector"));
        if (qint64(sector) >= available)
            return Truncated();
        if (seen[sector])
            return Corrupt(QStringLiteral("a sector chain runs in a circle"));
        seen[sector] = true;
        // Only the bytes still wanted must be present, so a stream may end in a cut-off last
        // sector of the file. A stream of 1000 bytes in 512-byte sectors asks for 512 and then
        // 488.
        const qint64 wanted = ASize < 0 ? unit : std::min(unit, ASize - length);
        if (qint64(sector) * unit + wanted > sourceSize)
            return Truncated();
        contiguous = contiguous && (sectors.empty() || sector == sectors.back() + 1);
        sectors.push_back(sector);
        length += wanted;
        // Looked up after the last sector too, so every sector of a stream must have a table
        // entry, even though the link found there is then not used.
        if (sector >= table.size())
            return Corrupt(QStringLiteral("a sector lies outside the allocation table"));
        sector = table[sector];
    }
    if (sectors.empty())
        return true;
    // Such content is a view into FData, not a copy, and must not be used after that data is gone.
    // Mini streams are always copied out, so they do not depend on FMiniStream.
    if (contiguous && !AMini) {
        // FData outlives every stream read from it.
        AContent = QByteArray::fromRawData(source + qint64(sectors.front()) * unit, qsizetype(length));
        return true;
    }
    AContent.reserve(qsizetype(length));
    // The last piece is trimmed to what is left of the length: for 1000 bytes, 512 are appended
    // first and then 1000 - 512 = 488.
    for (const quint32 item : sectors)
        AContent.append(source + qint64(item) * unit, qsizetype(std::min(unit, length - AContent.size())));
    return true;
}

// Returns an index into FEntries, or -1. Only the siblings linked from the root's child are
// visited: an entry's own Child is not followed, so a stream inside a storage is not found.
int TCompoundFile::FindStream(const QString& AName) const
{
    if (FEntries.empty())
        return -1;
    // The children of the root form a tree by the left and right links; walk it once, whatever its shape.
    std::vector<bool> seen(FEntries.size(), false);
    std::vector<quint32> pending{FEntries.front().Child};
    while (!pending.empty()) {
        const quint32 index = pending.back();
        pending.pop_back();
        // Links come straight from the file, so missing, out-of-range and repeated ones are all
        // dropped here. The seen flags also make the walk end when the links form a loop.
        if (index == NoStream || index >= FEntries.size() || seen[index])
            continue;
        seen[index] = true;
        const TEntry& entry = FEntries[index];
        // Type 2 is a stream; a storage with the same name does not match.
        if (entry.Type == 2 && entry.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return int(index);
        pending.push_back(entry.Left);
        pending.push_back(entry.Right);
    }
    return -1;
}

bool TCompoundFile::HasStream(const QString& AName) const { return FindStream(AName) >= 0; }

bool TCompoundFile::ReadStream(const QString& AName, QByteArray& AContent)
{
    const int index = FindStream(AName);
    if (index < 0)
        return Fail(QStringLiteral("The compound file has no stream \"%1\"").arg(AName));
    const TEntry& entry = FEntries[size_t(index)];
    // The size alone decides where a stream lives: one of 4095 bytes is in the mini stream, one of
    // 4096 in regular sectors.
    const bool mini = entry.Size < FMiniCutoff;
    // Keeps the size within the signed range, so that the cast below cannot yield a negative
    // length, which ReadChain would read as "no size given".
    if (entry.Size > quint64(std::numeric_limits<qsizetype>::max() / 2))
        return Truncated();
    return ReadChain(entry.Start, qint64(entry.Size), mini, AContent);
}

namespace {

// BIFF record types read here.
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecFilePass = 0x002F,
    RecDateMode = 0x0022,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecDimensions = 0x0200,
    RecBof = 0x0809,
};

// Data points into the stream rather than to a copy, so a record is valid only as long as the
// stream's bytes are.
struct TRecord
{
    quint16 Type = 0;
    const char* Data = nullptr;
    qsizetype Size = 0;
};

// The records of the workbook stream, one after the other.
class TRecordReader
{
public:
    explicit TRecordReader(const QByteArray& AStream) : FStream(AStream) {}

    // A position equal to the stream's size is accepted; the following Next then reports the end.
    bool Seek(qint64 APosition)
    {
        if (APosition < 0 || APosition > FStream.size())
            return false;
        FPosition = qsizetype(APosition);
        return true;
    }
    // False at the end of the stream; ATruncated says whether a record was cut off there.
    bool Next(TRecord& ARecord, bool& ATruncated)
    {
        ATruncated = false;
        // A record begins with a 2-byte type and a 2-byte size. One to three bytes left over
        // cannot hold that head, so they count as a record cut off; none left is a plain end.
        if (FPosition + 4 > FStream.size()) {
            ATruncated = FPosition < FStream.size();
            return false;
        }
        const char* head = FStream.constData() + FPosition;
        const qsizetype size = Get16(head + 2);
        // On failure the position stays put and ARecord is left unchanged, so a repeated call
        // gives the same answer.
        if (FPosition + 4 + size > FStream.size()) {
            ATruncated = true;
            return false;
        }
        ARecord = {Get16(head), head + 4, size};
        FPosition += 4 + size;
        return true;
    }
    // The record after the current one, without moving.
    quint16 PeekType() const
    {
        // Zero stands for "no further record". It differs from RecContinue, the type callers
        // compare with, so their loops stop at the end of the stream.
        return FPosition + 4 <= FStream.size() ? Get16(FStream.constData() + FPosition) : quint16(0);
    }

private:
    // A reference, so the stream must outlive the reader and must not be altered while records are
    // being read.
    const QByteArray& FStream;
    qsizetype FPosition = 0;
};

// UTF-8 of text in the workbook's encodings.
void AppendLatin1(std::string& AOut, const char* AData, qsizetype ACount)
{
    // Runs of ASCII, the most of most texts, go out as they stand.
    for (qsizetype i = 0; i < ACount;) {
        qsizetype ascii = i;
        while (ascii < ACount && uchar(AData[ascii]) < 0x80)
            ++ascii;
        AOut.append(AData + i, size_t(ascii - i));
        if (ascii == ACount)
            return;
        const uchar c = uchar(AData[ascii]);
        // Code points 0x80 to 0xFF take exactly two bytes in UTF-8: 0xE9 becomes 0xC0 | 3 = 0xC3
        // and 0x80 | 0x29 = 0xA9.
        const char pair[2] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        AOut.append(pair, 2);
        i = ascii + 1;
    }
}

// UTF-16 little-endian code units; a surrogate left open at the end of one piece pairs with the next. The
// text is gathered in pieces and appended a piece at a time.
void AppendUtf16(std::string& AOut, const char* AData, qsizetype ACount, char16_t& AHigh)
{
    char buffer[256];
    int used = 0;
    const auto put = [&](char32_t ACode) {
        // A code point can take four bytes, so the buffer is emptied as soon as fewer than four
        // are free.
        if (used > int(sizeof buffer) - 4) {
            AOut.append(buffer, size_t(used));
            used = 0;
        }
        used += EncodeUtf8(buffer + used, ACode);
    };
    for (qsizetype i = 0; i < ACount; ++i) {
        const char16_t unit = Get16(AData + 2 * i);
        // The shortcut is barred while a high surrogate is waiting, since that one must first go
        // out as U+FFFD, ahead of this unit.
        if (unit < 0x80 && !AHigh) {
            // ASCII, the most of most texts: one byte, no encoding.
            if (used == int(sizeof buffer)) {
                AOut.append(buffer, size_t(used));
                used = 0;
            }
            buffer[used++] = char(unit);
            continue;
        }
        if (AHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                put(0x10000 + ((char32_t(AHigh) - 0xD800) << 10) + (unit - 0xDC00));
                AHigh = 0;
                continue;
            }
            // The waiting high surrogate has no partner. It is replaced, and the current unit is
            // then handled below on its own, so it is not lost.
            put(0xFFFD);
            AHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            AHigh = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            put(0xFFFD);
        else
            put(unit);
    }
    // A high surrogate still open stays in AHigh, not in the output; the caller passes it to the
    // next piece or replaces it at the end of the text.
    AOut.append(buffer, size_t(used));
}

// Byte strings of BIFF5/7 workbooks are in the workbook's code page.
class TCodePage
{
public:
    // Returns false when no decoder can be found for the page. The common pages are handled
    // without a decoder; others are looked up by name, which depends on the encodings the Qt build
    // supports.
    bool Set(int ACodePage)
    {
        FCodePage = ACodePage;
        switch (ACodePage) {
        case 1252:
        case 0x8001: // "Windows 1252" as Excel 5 writes it
        case 367:    // ASCII
        case 1200:   // UTF-16 (BIFF8 keeps it in BIFF5 records' place)
        case 0:
            FKind = Windows1252;
            return true;
        case 28591:
            FKind = Latin1;
            return true;
        case 65001:
            FKind = Utf8;
            return true;
        default:
            break;
        }
        // For page 1251 the names tried are windows-1251, cp1251 and IBM1251, in that order; the
        // first that gives a valid decoder is kept.
        const QByteArray number = QByteArray::number(ACodePage);
        for (const QByteArray& name : {"windows-" + number, "cp" + number, "IBM" + number}) {
            QStringDecoder decoder(name.constData());
            if (decoder.isValid()) {
                FName = name;
                FKind = Named;
                return true;
            }
        }
        return false;
    }
    int CodePage() const { return FCodePage; }

    void Append(std::string& AOut, const char* AData, qsizetype ACount) const
    {
        switch (FKind) {
        case Latin1:
            AppendLatin1(AOut, AData, ACount);
            return;
        case Utf8:
            AOut += QString::fromUtf8(AData, ACount).toStdString(); // invalid bytes become U+FFFD
            return;
        case Named: {
            // A decoder carries state from one call to the next, so each string gets a fresh one;
            // an unfinished character in one string cannot spill into another.
            QStringDecoder decoder(FName.constData());
            AOut += QString(decoder.decode(QByteArrayView(AData, ACount))).toStdString();
            return;
        }
        case Windows1252:
            break;
        }
        // Windows-1252: Latin-1 with printable characters in 0x80..0x9F.
        static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                          0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
        for (qsizetype i = 0; i < ACount; ++i) {
            const uchar c = uchar(AData[i]);
            // Only the range 0x80 to 0x9F goes through the table: 0x80 becomes U+20AC, while 0xE9
            // is already U+00E9. Bytes without a character there become U+FFFD.
            AppendUtf8(AOut, c >= 0x80 && c < 0xA0 ? char32_t(high[c - 0x80]) : char32_t(c));
        }
    }

private:
    enum { Windows1252, Latin1, Utf8, Named } FKind = Windows1252;
    int FCodePage = 1252;
    QByteArray FName;
};

// A record with its CONTINUE records, read as one: texts split across them carry, at the start of each
// continuation, the option byte that says how their characters are stored.
class TContinuedReader
{
public:
    // Stores the pointer, not the bytes. The record itself must be added first and its
    // continuations in stream order.
    void Add(const char* AData, qsizetype ASize) { FPieces.push_back({AData, ASize}); }
    // Not just a query: it steps over used-up pieces. Called in the middle of a string's
    // characters it would hide the boundary at which Characters expects an option byte.
    bool AtEnd()
    {
        while (FPiece < FPieces.size() && FOffset >= FPieces[FPiece].Size)
            NextPiece();
        return FPiece >= FPieces.size();
    }
    // Copies across piece boundaries without expecting option bytes there. With a null AOut the
    // bytes are only passed over, which is how Skip works. On failure some of the bytes may
    // already have been consumed.
    bool Bytes(void* AOut, qsizetype ACount)
    {
        auto* out = static_cast<char*>(AOut);
        while (ACount > 0) {
            if (AtEnd())
                return false;
            const TPiece& piece = FPieces[FPiece];
            const qsizetype count = std::min(ACount, piece.Size - FOffset);
            if (out) {
                std::memcpy(out, piece.Data + FOffset, size_t(count));
                out += count;
            }
            FOffset += count;
            ACount -= count;
        }
        return true;
    }
    bool U8(quint8& AValue)
    {
        // The usual case of a value that lies whole in one piece. InPiece does not move when it
        // fails, so Bytes then starts at the same place and crosses the boundary.
        if (const char* at = InPiece(1)) {
            AValue = quint8(*at);
            return true;
        }
        return Bytes(&AValue, 1);
    }
    bool U16(quint16& AValue)
    {
        if (const char* at = InPiece(2)) {
            AValue = Get16(at);
            return true;
        }
        char raw[2];
        if (!Bytes(raw, 2))
            return false;
        AValue = Get16(raw);
        return true;
    }
    bool U32(quint32& AValue)
    {
        if (const char* at = InPiece(4)) {
            AValue = Get32(at);
            return true;
        }
        char raw[4];
        if (!Bytes(raw, 4))
            return false;
        AValue = Get32(raw);
        return true;
    }
    bool Skip(qint64 ACount) { return Bytes(nullptr, qsizetype(ACount)); }

    // ACount characters, 16-bit when AWide and otherwise 8-bit (the high bytes of UTF-16 left out).
    bool Characters(qint64 ACount, bool AWide, std::string& AOut)
    {
        // Kept outside the loop so that a surrogate pair split between two wide pieces is still
        // joined.
        char16_t high = 0;
        while (ACount > 0) {
            // Bytes and InPiece leave the offset at the end of a used-up piece instead of moving
            // on, and this test relies on that to notice the boundary.
            if (FPiece < FPieces.size() && FOffset >= FPieces[FPiece].Size) {
                // The characters go on in the next record, after an option byte of their own.
                NextPiece();
                quint8 options = 0;
                if (!U8(options))
                    return false;
                // The width may change within one text: the first part can be stored in 8 bits per
                // character and the rest in 16.
                AWide = options & 1;
            }
            if (FPiece >= FPieces.size())
                return false;
            const TPiece& piece = FPieces[FPiece];
            const qsizetype width = AWide ? 2 : 1;
            // Whole characters only. With ten wide characters wanted and 13 bytes left, six are
            // taken; the one byte left makes the next round's count 0, and the string is refused.
            const qsizetype count = qsizetype(std::min<qint64>(ACount, (piece.Size - FOffset) / width));
            if (count <= 0)
                return false; // half a character before the record's end
            if (AWide)
                AppendUtf16(AOut, piece.Data + FOffset, count, high);
            else
                AppendLatin1(AOut, piece.Data + FOffset, count);
            FOffset += count * width;
            ACount -= count;
        }
        if (high)
            AppendUtf8(AOut, 0xFFFD);
        return true;
    }

    // An XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count); with ARich, the rich-text
    // runs and the phonetic block of a shared string are skipped.
    bool UnicodeString(bool AShortCount, bool ARich, std::string& AOut)
    {
        quint16 count = 0;
        quint8 count8 = 0;
        quint8 options = 0;
        if (AShortCount ? !U8(count8) : !U16(count))
            return false;
        if (AShortCount)
            count = count8;
        if (!U8(options))
            return false;
        quint16 runs = 0;
        quint32 extension = 0;
        if (ARich && (options & 0x08) && !U16(runs))
            return false;
        if (ARich && (options & 0x04) && !U32(extension))
            return false;
        if (!Characters(count, options & 1, AOut))
            return false;
        // Skipping must be exact, because the next shared string starts right after it. Each
        // formatting run takes 4 bytes, so 3 runs mean 12 bytes, followed by the extension's own
        // size.
        return Skip(qint64(runs) * 4) && Skip(extension);
    }

private:
    struct TPiece
    {
        const char* Data;
        qsizetype Size;
    };
    void NextPiece()
    {
        ++FPiece;
        FOffset = 0;
    }
    // ACount bytes that the current piece holds whole, passed over; null when it does not hold them.
    const char* InPiece(qsizetype ACount)
    {
        if (FPiece >= FPieces.size() || FPieces[FPiece].Size - FOffset < ACount)
            return nullptr;
        const char* at = FPieces[FPiece].Data + FOffset;
        FOffset += ACount;
        return at;
    }

    // A cell's record is one piece, seldom more: no allocation for it.
    QVarLengthArray<TPiece, 4> FPieces;
    // The read position: a piece and an offset in it. The offset may rest at the piece's size,
    // meaning that the boundary has been reached but not yet crossed.
    qsizetype FPiece = 0;
    qsizetype FOffset = 0;
};

// A sheet as the globals list it: Position is the offset in the workbook stream of the sheet's BOF
// record, and Type 0 marks a worksheet.
struct TSheetEntry
{
    quint32 Position;
    quint8 Type;
    QString Name;
};

// Reads one workbook and is then spent: the state gathered from the globals is not reset, and Read
// moves the text buffer out at the end. Limits and error list are held by reference and must
// outlive the reader.
class TXlsReader
{
public:
    TXlsReader(const TWorkbookLimits& ALimits, const QLocale& ALocale, QStringList& AErrors)
        : FLimits(ALimits), FRenderer(ALocale), FErrors(AErrors)
    {}

    bool Read(const QByteArray& AData, TWorksheet& ASheet);

private:
    // Returns false so that a caller can report and leave in one statement. Callers that receive
    // false from another method here pass it on without a message of their own, so a failure is
    // reported once.
    bool Fail(const QString& AMessage)
    {
        FErrors << AMessage;
        return false;
    }
    bool ReadGlobals(TRecordReader& AReader);
    bool ReadSharedStrings(TContinuedReader& AReader);
    bool ReadSheet(TRecordReader& AReader);
    // A string of a BIFF5 record: an 8- or 16-bit count, then bytes in the code page.
    bool ByteString(const char* AData, qsizetype ASize, bool AShortCount, std::string& AOut) const;
    // The text of a LABEL or RSTRING record's string (from offset 6).
    bool LabelText(const TRecord& ARecord, std::string& AOut) const;
    // A cell that names a format record beyond those read is shown as a plain number instead of
    // failing the sheet.
    TNumberFormatKind KindOfXf(quint16 AXf) const
    {
        return AXf < FXfKinds.size() ? FXfKinds[AXf] : TNumberFormatKind::Number;
    }
    // The sheet's declared rectangle of cells, a hint for placing them.
    void ExpectDimensions(const TRecord& ARecord);
    bool AddCell(int ARow, int AColumn, size_t AStart);
    bool AddSpan(int ARow, int AColumn, TWorksheet::TSpan ASpan);
    bool AddNumber(int ARow, int AColumn, quint16 AXf, double AValue);
    bool AddSharedString(int ARow, int AColumn, quint32 AIndex);

    const TWorkbookLimits& FLimits;
    TCellTextRenderer FRenderer;
    QStringList& FErrors;
    // Set from the first BOF record; it chooses between Unicode strings and code page bytes
    // wherever a string is read.
    bool FBiff8 = true;
    bool FDate1904 = false;
    qint64 FStreamSize = 0;
    bool FDecrypted = false; // the stream was encrypted with the default password (Zo.Workbook.XlsCrypt)
    TCodePage FCodePage;
    QHash<int, QString> FFormats;
    // In the order of the XF records, since a cell names its format by that position. FXfKinds
    // runs parallel to it and is filled once the globals are complete.
    std::vector<quint16> FXfFormats;
    std::vector<TNumberFormatKind> FXfKinds;
    std::vector<TSheetEntry> FSheets;
    std::string FText; // the shared strings, then the other cell texts
    // A string's position here is the index that LABELSST cells use, so even an empty string needs
    // its entry.
    std::vector<TWorksheet::TSpan> FStrings;
    TNumberTexts FNumberTexts;
    TSheetCells FCells;
};

bool TXlsReader::ByteString(const char* AData, qsizetype ASize, bool AShortCount, std::string& AOut) const
{
    const qsizetype head = AShortCount ? 1 : 2;
    if (ASize < head)
        return false;
    const qsizetype count = AShortCount ? uchar(AData[0]) : Get16(AData);
    // Counts the head as well: a 16-bit count of 5 needs 7 bytes.
    if (head + count > ASize)
        return false;
    FCodePage.Append(AOut, AData + head, count);
    return true;
}

bool TXlsReader::LabelText(const TRecord& ARecord, std::string& AOut) const
{
    // Six bytes of row, column and format, then at least the 16-bit count. Whatever follows the
    // characters, such as an RSTRING record's formatting runs, is not read.
    if (ARecord.Size < 8)
        return false;
    if (!FBiff8)
        return ByteString(ARecord.Data + 6, ARecord.Size - 6, false, AOut);
    TContinuedReader reader;
    reader.Add(ARecord.Data + 6, ARecord.Size - 6);
    return reader.UnicodeString(false, false, AOut);
}

// Reads from the BOF to the EOF of the globals and fills the members that the sheet's records
// depend on. A stream that ends before that EOF is an error, even if all the tables were seen.
bool TXlsReader::ReadGlobals(TRecordReader& AReader)
{
    TRecord record;
    bool truncated = false;
    if (!AReader.Next(record, truncated) || record.Type != RecBof || record.Size < 4)
        return Fail(QStringLiteral("The workbook stream does not begin with a BIFF header (not an Excel 5 to 2003 "
                                   "workbook)"));
    const quint16 version = Get16(record.Data);
    if (version != 0x0600 && version != 0x0500)
        return Fail(QStringLiteral("The workbook is in an unsupported BIFF version (0x%1)")
                        .arg(uint(version), 4, 16, QLatin1Char('0')));
    FBiff8 = version == 0x0600;
    if (Get16(record.Data + 2) != 0x0005)
        return Fail(QStringLiteral("The workbook stream does not begin with the workbook globals"));

    bool sharedStrings = false;
    TContinuedReader strings;
    while (AReader.Next(record, truncated)) {
        switch (record.Type) {
        case RecEof:
            // The collected pieces only point into the stream, so parsing them can wait until the
            // other globals have been handled.
            if (sharedStrings && !ReadSharedStrings(strings))
                return false;
            return true;
        case RecFilePass:
            // The record stays in the stream after decryption, so it is an error only when the
            // stream was not decrypted.
            if (!FDecrypted)
                return Fail(QStringLiteral("The workbook is encrypted"));
            break;
        case RecDateMode:
            if (record.Size >= 2)
                FDate1904 = Get16(record.Data) != 0;
            break;
        case RecCodePage:
            if (record.Size >= 2 && !FCodePage.Set(Get16(record.Data)))
                return Fail(QStringLiteral("The workbook's code page %1 is not supported").arg(Get16(record.Data)));
            break;
        case RecFormat: {
            if (record.Size < 3)
                break;
            std::string code;
            bool ok = false;
            if (FBiff8) {
                TContinuedReader reader;
                reader.Add(record.Data + 2, record.Size - 2);
                ok = reader.UnicodeString(false, false, code);
            } else {
                ok = ByteString(record.Data + 2, record.Size - 2, true, code);
            }
            // A format whose text cannot be read is left out rather than failing the workbook; its
            // number is then looked up among the built-in formats. A repeated number replaces the
            // earlier text.
            if (ok)
                FFormats.insert(Get16(record.Data), QString::fromStdString(code));
            break;
        }
        case RecXf:
            if (record.Size >= 4)
                FXfFormats.push_back(Get16(record.Data + 2));
            break;
        case RecBoundSheet: {
            if (record.Size < 7)
                break;
            TSheetEntry sheet{Get32(record.Data), quint8(record.Data[5]), {}};
            std::string name;
            bool ok = false;
            if (FBiff8) {
                TContinuedReader reader;
                reader.Add(record.Data + 6, record.Size - 6);
                ok = reader.UnicodeString(true, false, name);
            } else {
                ok = ByteString(record.Data + 6, record.Size - 6, true, name);
            }
            if (!ok)
                return Fail(QStringLiteral("The workbook's sheet list is corrupt"));
            sheet.Name = QString::fromStdString(name);
            FSheets.push_back(sheet);
            break;
        }
        case RecSst:
            // A second table is refused: its strings would be appended to the pieces of the first,
            // and the indexes would no longer match.
            if (record.Size < 8 || sharedStrings)
                return Fail(QStringLiteral("The workbook's shared string table is corrupt"));
            sharedStrings = true;
            // The 8 bytes at the front are not used; the number of strings follows from reading
            // until the pieces run out.
            strings.Add(record.Data + 8, record.Size - 8);
            // Peeking first leaves the record after the last continuation for the outer loop. If a
            // continuation is cut off, Next fails here, and again in the outer loop, which then
            // reports the truncation.
            while (AReader.PeekType() == RecContinue && AReader.Next(record, truncated))
                strings.Add(record.Data, record.Size);
            break;
        default:
            break;
        }
    }
    return Fail(TruncatedMessage);
}

bool TXlsReader::ReadSharedStrings(TContinuedReader& AReader)
{
    while (!AReader.AtEnd()) {
        // Each string straight into the sheet's texts.
        const size_t start = FText.size();
        if (!AReader.UnicodeString(false, true, FText))
            return Fail(QStringLiteral("The workbook's shared string table is corrupt"));
        // Spans hold 32-bit offsets and lengths, so the size is checked before the casts below. If
        // the first two strings are "abc" and "de", the spans are {0, 3} and {3, 2}.
        if (FText.size() > 0xFFFFFFFFu)
            return Fail(QStringLiteral("The workbook holds more text than can be read"));
        FStrings.push_back({quint32(start), quint32(FText.size() - start)});
    }
    return true;
}

// Passes the declared size on to FCells. A record that is too short or declares an implausible
// size is ignored without an error, since the rectangle is only a hint.
void TXlsReader::ExpectDimensions(const TRecord& ARecord)
{
    // First row and column, then one past the last, counted from 0; the rows in 32 bits in BIFF8.
    qint64 firstRow = 0, endRow = 0;
    const char* columns = nullptr;
    if (FBiff8 && ARecord.Size >= 12) {
        firstRow = Get32(ARecord.Data);
        endRow = Get32(ARecord.Data + 4);
        columns = ARecord.Data + 8;
    } else if (!FBiff8 && ARecord.Size >= 8) {
        firstRow = Get16(ARecord.Data);
        endRow = Get16(ARecord.Data + 2);
        columns = ARecord.Data + 4;
    } else {
        return;
    }
    const qint64 firstColumn = Get16(columns);
    const qint64 endColumn = Get16(columns + 2);
    // Computed in 64 bits, so a first row beyond the end gives a negative count, which is refused
    // below, instead of wrapping around.
    const qint64 rows = endRow - firstRow;
    const qint64 count = endColumn - firstColumn;
    // A grid no larger than the cells allowed, nor than a cell for every byte of the stream.
    if (rows <= 0 || count <= 0 || endRow > 65536 || endColumn > 16384
        || rows * count > std::min(FLimits.MaxCells, FStreamSize))
        return;
    // The record counts from 0, but cells are numbered from 1 here: rows 0 to 10 and columns 0 to
    // 3 become Expect(1, 1, 10, 3).
    FCells.Expect(int(firstRow) + 1, int(firstColumn) + 1, int(rows), int(count));
}

// Adds a cell whose text is already in FText. Several cells may share one span, so repeated
// strings and numbers add nothing to the buffer.
bool TXlsReader::AddSpan(int ARow, int AColumn, TWorksheet::TSpan ASpan)
{
    if (FCells.Count() >= FLimits.MaxCells)
        return Fail(QStringLiteral("The worksheet holds more than %1 cells").arg(FLimits.MaxCells));
    FCells.Add(ARow, AColumn, ASpan);
    return true;
}

// Adds a cell whose text runs from AStart to the end of FText. The caller notes the size, appends
// this cell's text and nothing else, then calls this.
bool TXlsReader::AddCell(int ARow, int AColumn, size_t AStart)
{
    if (FCells.Count() >= FLimits.MaxCells)
        return Fail(QStringLiteral("The worksheet holds more than %1 cells").arg(FLimits.MaxCells));
    if (FText.size() > 0xFFFFFFFFu)
        return Fail(QStringLiteral("The worksheet holds more text than can be read"));
    FCells.Add(ARow, AColumn, {quint32(AStart), quint32(FText.size() - AStart)});
    return true;
}

// Renders the number as text, or reuses the text of an equal number with the same kind of format.
// An infinite or NaN value fails the whole read.
bool TXlsReader::AddNumber(int ARow, int AColumn, quint16 AXf, double AValue)
{
    if (!std::isfinite(AValue))
        return Fail(QStringLiteral("Cell %1 holds an invalid number").arg(CellName(ARow, AColumn)));
    const TNumberFormatKind kind = KindOfXf(AXf);
    const size_t start = FText.size();
    if (!TNumberTexts::Worth(AValue, kind)) {
        FRenderer.Cell(FText, AValue, kind, FDate1904);
        return AddCell(ARow, AColumn, start);
    }
    const quint64 bits = TNumberTexts::Bits(AValue);
    TNumberTexts::TEntry& known = FNumberTexts.Entry(bits, kind);
    // A slot may be empty or hold another number, so its bits and kind are compared before its
    // text is used.
    if (known.Holds(bits, kind))
        return AddSpan(ARow, AColumn, known.Text);
    FRenderer.Cell(FText, AValue, kind, FDate1904);
    if (!AddCell(ARow, AColumn, start))
        return false;
    // Recorded only after AddCell has succeeded, which also means that the offsets are known to
    // fit in 32 bits. A different number held in this slot is overwritten.
    known = {bits, {quint32(start), quint32(FText.size() - start)}, kind, true};
    return true;
}

bool TXlsReader::AddSharedString(int ARow, int AColumn, quint32 AIndex)
{
    if (AIndex >= FStrings.size())
        return Fail(QStringLiteral("Cell %1 refers to shared string %2, which does not exist")
                        .arg(CellName(ARow, AColumn))
                        .arg(AIndex));
    return AddSpan(ARow, AColumn, FStrings[AIndex]);
}

// Unpacks a number stored in 32 bits: bit 1 says that the upper 30 bits are an integer, bit 0 that
// the result is to be divided by 100. 0xC0E7 has both set: 0xC0E7 >> 2 = 12345, which gives
// 123.45.
double RkValue(quint32 ARk)
{
    double value = 0;
    if (ARk & 2) {
        // The cast to a signed type makes the shift keep the sign: 0xFFFFFFFE gives -1.
        value = double(qint32(ARk) >> 2);
    } else {
        // Here the upper 30 bits are the top of a double whose other bits are zero: 0x3FF00000
        // becomes 0x3FF0000000000000, which is 1.0, and 0x3FF00001 becomes 0.01.
        const quint64 bits = quint64(ARk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return ARk & 1 ? value / 100 : value;
}

// Expects the reader to stand just after the sheet's BOF and reads up to the matching EOF. A
// corrupt cell record fails the whole sheet rather than being left out.
bool TXlsReader::ReadSheet(TRecordReader& AReader)
{
    TRecord record;
    bool truncated = false;
    int depth = 1;      // the sheet's own BOF is read; embedded charts open and close substreams of their own
    // Rows are numbered from 1, so 0 means that no formula is waiting for its text.
    int pendingRow = 0; // the formula cell whose string result the next STRING record holds
    int pendingColumn = 0;
    const auto corrupt = [&](int ARow, int AColumn) {
        return Fail(QStringLiteral("The record of cell %1 is corrupt").arg(CellName(ARow, AColumn)));
    };
    while (AReader.Next(record, truncated)) {
        if (record.Type == RecBof) {
            ++depth;
            continue;
        }
        if (record.Type == RecEof) {
            if (--depth == 0)
                return true;
            continue;
        }
        // Cells of an embedded substream belong to the chart, not to the sheet, and must not be
        // added.
        if (depth > 1)
            continue;
        if (record.Type == RecDimensions) {
            ExpectDimensions(record);
            continue;
        }
        if (record.Type == RecString) {
            // A STRING record with no formula waiting for it belongs to no cell and is passed
            // over.
            if (pendingRow == 0)
                continue;
            const size_t start = FText.size();
            bool ok = false;
            if (FBiff8) {
                TContinuedReader reader;
                reader.Add(record.Data, record.Size);
                // Reusing the record variable is fine, as the reader has already stored the
                // pointer and size of each piece.
                while (AReader.PeekType() == RecContinue && AReader.Next(record, truncated))
                    reader.Add(record.Data, record.Size);
                ok = reader.UnicodeString(false, false, FText);
            } else {
                ok = ByteString(record.Data, record.Size, false, FText);
            }
            if (!ok)
                return corrupt(pendingRow, pendingColumn);
            if (!AddCell(pendingRow, pendingColumn, start))
                return false;
            pendingRow = 0;
            continue;
        }
        const bool cellRecord = record.Type == RecFormula || record.Type == RecNumber || record.Type == RecRk
                                || record.Type == RecMulRk || record.Type == RecLabel || record.Type == RecLabelSst
                                || record.Type == RecRString || record.Type == RecBoolErr;
        // Skipped before pendingRow is cleared, so records of other types may stand between a
        // formula and its STRING record.
        if (!cellRecord)
            continue;
        if (record.Size < 6)
            return Fail(QStringLiteral("The worksheet holds a corrupt cell record"));
        // Any new cell record ends the wait for a text, so a later STRING record cannot be given
        // to an earlier formula.
        pendingRow = 0;
        // A 16-bit row makes 65536 the highest possible, so only the column needs a check.
        const int row = Get16(record.Data) + 1;
        const int column = Get16(record.Data + 2) + 1;
        const quint16 xf = Get16(record.Data + 4);
        if (column > 16384)
            return Fail(QStringLiteral("A cell lies outside the worksheet (column %1)").arg(column));
        switch (record.Type) {
        case RecNumber:
            if (record.Size < 14)
                return corrupt(row, column);
            if (!AddNumber(row, column, xf, GetDouble(record.Data + 6)))
                return false;
            break;
        case RecRk:
            if (record.Size < 10)
                return corrupt(row, column);
            if (!AddNumber(row, column, xf, RkValue(Get32(record.Data + 6))))
                return false;
            break;
        case RecMulRk: {
            // The record holds row and first column, then 6 bytes per cell, then a 2-byte last
            // column. Three cells make 4 + 18 + 2 = 24 bytes, and (24 - 6) / 6 = 3.
            const qsizetype count = (record.Size - 6) / 6;
            if (count < 1 || column + count - 1 > 16384)
                return corrupt(row, column);
            for (qsizetype i = 0; i < count; ++i) {
                // The items start at offset 4, not 6: what was read above as the record's format
                // index is the first item's, and each item brings its own.
                const char* item = record.Data + 4 + 6 * i;
                if (!AddNumber(row, column + int(i), Get16(item), RkValue(Get32(item + 2))))
                    return false;
            }
            break;
        }
        case RecLabelSst:
            if (record.Size < 10)
                return corrupt(row, column);
            if (!AddSharedString(row, column, Get32(record.Data + 6)))
                return false;
            break;
        case RecLabel:
        case RecRString: {
            const size_t start = FText.size();
            if (!LabelText(record, FText))
                return corrupt(row, column);
            if (!AddCell(row, column, start))
                return false;
            break;
        }
        case RecBoolErr: {
            if (record.Size < 8)
                return corrupt(row, column);
            const size_t start = FText.size();
            const quint8 value = quint8(record.Data[6]);
            // Byte 7 tells the two uses of the record apart: non-zero means that byte 6 is an
            // error code, zero that it is a truth value.
            if (record.Data[7])
                FText += BiffErrorText(value);
            else
                FText += value ? "TRUE" : "FALSE";
            if (!AddCell(row, column, start))
                return false;
            break;
        }
        case RecFormula: {
            if (record.Size < 20)
                return corrupt(row, column);
            const char* result = record.Data + 6;
            // 0xFFFF in the top two bytes marks a result that is not a number. As a double those
            // bits would be a NaN, so no finite result can be mistaken for it.
            if (Get16(result + 6) != 0xFFFF) {
                if (!AddNumber(row, column, xf, GetDouble(result)))
                    return false;
                break;
            }
            const size_t start = FText.size();
            switch (quint8(result[0])) {
            case 0: // a text, in the STRING record that follows
                pendingRow = row;
                pendingColumn = column;
                // Goes on with the record loop, past the AddCell below: the cell is added only
                // when its STRING record arrives.
                continue;
            case 1:
                FText += result[2] ? "TRUE" : "FALSE";
                break;
            case 2:
                FText += BiffErrorText(quint8(result[2]));
                break;
            case 3: // the empty text
                // Nothing is appended, so AddCell below records a cell with a zero-length text.
                break;
            default:
                return corrupt(row, column);
            }
            if (!AddCell(row, column, start))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return Fail(TruncatedMessage);
}

// Runs the whole path from file bytes to worksheet. The steps depend on one another: decryption
// comes before any record is read, the globals before the format kinds, and both before the sheet.
bool TXlsReader::Read(const QByteArray& AData, TWorksheet& ASheet)
{
    // Must live as long as the stream below, whose bytes may be a view into the data held here.
    TCompoundFile file(AData);
    if (!file.Open())
        return Fail(file.Error());
    QByteArray stream;
    // A file that has both streams is read from "Workbook"; "Book" is only the fallback.
    const QString name = file.HasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                         : file.HasStream(QStringLiteral("Book"))   ? QStringLiteral("Book")
                                                                    : QString();
    if (name.isEmpty())
        return Fail(QStringLiteral("The file holds no Excel workbook stream"));
    if (!file.ReadStream(name, stream))
        return Fail(file.Error());
    QString cryptError;
    const TXlsEncryption encryption = DecryptXlsWorkbookStream(stream, cryptError);
    if (encryption == TXlsEncryption::Refused)
        return Fail(cryptError);
    FDecrypted = encryption == TXlsEncryption::Decrypted;

    TRecordReader reader(stream);
    // Cell records take 10 to 18 bytes each: room for the cells and their texts up front.
    FCells.ReserveList(size_t(std::min<qint64>(stream.size() / 12, FLimits.MaxCells)));
    // Needed before ReadSheet: ExpectDimensions takes it as an upper bound, and while it is 0
    // every declared size would be ignored.
    FStreamSize = stream.size();
    FText.reserve(size_t(stream.size() / 2));
    if (!ReadGlobals(reader))
        return false;
    FXfKinds.reserve(FXfFormats.size());
    for (const quint16 format : FXfFormats) {
        const auto custom = FFormats.constFind(format);
        // A format defined in the workbook takes precedence over the built-in one with the same
        // number.
        FXfKinds.push_back(custom != FFormats.cend() ? NumberFormatCodeKind(*custom) : BuiltInNumberFormatKind(format));
    }

    // The first worksheet in workbook order; chart, macro and module sheets are not worksheets.
    for (const TSheetEntry& sheet : FSheets) {
        if (sheet.Type != 0)
            continue;
        TRecord record;
        bool truncated = false;
        // Sheets are reached by their listed position, not by reading on from the globals. This
        // Next consumes the BOF, which is why ReadSheet starts with a depth of 1.
        if (!reader.Seek(sheet.Position) || !reader.Next(record, truncated) || record.Type != RecBof || record.Size < 4)
            return Fail(QStringLiteral("The sheet \"%1\" does not begin where the workbook says").arg(sheet.Name));
        // The list's type and the sheet's own BOF must both say worksheet; if only the list does,
        // the search goes on with the next sheet.
        if (Get16(record.Data + 2) != 0x0010)
            continue;
        ASheet.Name = sheet.Name;
        if (!ReadSheet(reader))
            return false;
        QString error;
        // Hands over the text buffer that all the cells' spans refer to, so FText must not be used
        // after this.
        if (!FCells.Fill(std::move(FText), FLimits.MaxCells, ASheet, error))
            return Fail(error);
        return true;
    }
    return Fail(QStringLiteral("The workbook has no worksheet"));
}

} // namespace

// Returns false after adding a message to AErrors. ASheet may by then have been given its name, so
// its contents count only when the result is true.
bool ReadXlsWorkbook(const QByteArray& AData, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                     TWorksheet& ASheet, QStringList& AErrors)
{
    TXlsReader reader(ALimits, ALocale, AErrors);
    return reader.Read(AData, ASheet);
}

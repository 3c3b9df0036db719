/*
 * Lets minizip read an archive from a byte array by giving it file callbacks that work on a
 * TZipMemory cursor. The constructor opens the archive and collects the member names; Read() then
 * finds a member, checks its header and inflates it in chunks while counting bytes against the
 * limits. All reads of one object share one minizip handle and one cursor, so they must not
 * overlap. The counter of inflated bytes is atomic because several objects, each with its own
 * handle, may share it.
 */
#include "Zo.Zip.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace {

// The opaque pointer is the TZipMemory itself and is returned as the stream, so the other
// callbacks receive it. The file name is ignored.
voidpf OpenMemory(voidpf AOpaque, const void*, int) { return AOpaque; }

uLong ReadMemory(voidpf, voidpf AStream, void* ABuffer, uLong ASize)
{
    auto* stream = static_cast<TZipMemory*>(AStream);
    // Near the end the read is cut short: with Size 100 and Position 90, a request for 64 bytes
    // copies 10, and the next one returns 0.
    const qint64 left = stream->Size - stream->Position;
    const qint64 count = left < qint64(ASize) ? left : qint64(ASize);
    if (count <= 0)
        return 0;
    std::memcpy(ABuffer, stream->Data + stream->Position, size_t(count));
    stream->Position += count;
    return uLong(count);
}

// Reports that nothing was written, as the archive is only read.
uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMemory(voidpf, voidpf AStream) { return ZPOS64_T(static_cast<TZipMemory*>(AStream)->Position); }

long SeekMemory(voidpf, voidpf AStream, ZPOS64_T AOffset, int AOrigin)
{
    auto* stream = static_cast<TZipMemory*>(AStream);
    qint64 base = 0;
    switch (AOrigin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->Position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = stream->Size;
        break;
    default:
        return -1;
    }
    // Checked while still unsigned: a huge offset would turn negative in the cast below and could
    // pass as a backward seek. With Size 100 and Position 90, an offset of 20 from the current
    // position gives 110 and is refused further down, leaving the position unchanged.
    if (AOffset > ZPOS64_T(stream->Size))
        return -1;
    const qint64 target = base + qint64(AOffset);
    if (target < 0 || target > stream->Size)
        return -1;
    stream->Position = target;
    return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }

int ErrorMemory(voidpf, voidpf) { return 0; }

QString MiB(qint64 ABytes) { return QString::number(ABytes / (1 << 20)); }

} // namespace

// FData holds the bytes that FMemory points into, and minizip keeps the address of FMemory, so
// both must live as long as the handle. Without a shared counter, the object counts in its own
// FOwnInflated.
TZipArchive::TZipArchive(const QByteArray& AData, const TZipLimits& ALimits, const TZipTerms& ATerms,
                         std::atomic<qint64>* AInflated)
    : FData(AData), FLimits(ALimits), FTerms(ATerms), FInflated(AInflated ? *AInflated : FOwnInflated)
{
    FMemory.Data = FData.constData();
    FMemory.Size = FData.size();
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    functions.opaque = &FMemory;
    unzFile handle = unzOpen2_64("archive", &functions);
    if (!handle) {
        FError = QStringLiteral("The file is not a valid zip archive");
        return;
    }
    FHandle = handle;
    int status = unzGoToFirstFile(handle);
    while (status == UNZ_OK) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(handle, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // Tested before the name is added, so an archive with exactly MaxMembers entries is
        // accepted and the next entry ends the listing.
        if (FNames.size() >= FLimits.MaxMembers) {
            Fail(QStringLiteral("The zip archive holds more than %1 members").arg(FLimits.MaxMembers));
            return;
        }
        FNames << QString::fromUtf8(name);
        status = unzGoToNextFile(handle);
    }
    // Only reaching the end of the list counts as success. A break out of the loop leaves the
    // status at UNZ_OK and is reported here as well.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        Fail(QStringLiteral("The zip archive's directory is corrupt"));
}

TZipArchive::~TZipArchive()
{
    if (FHandle)
        unzClose(static_cast<unzFile>(FHandle));
}

// Closes the archive for good: IsOpen() turns false, and clearing the handle keeps the destructor
// from closing it twice. Errors in Read() set only the message, so other members can still be
// read.
bool TZipArchive::Fail(const QString& AMessage)
{
    FError = AMessage;
    if (FHandle) {
        unzClose(static_cast<unzFile>(FHandle));
        FHandle = nullptr;
    }
    return false;
}

// Two passes let an exact match win over an earlier name that differs in case: with "A.xml" and
// "a.xml" stored, "a.xml" finds the second.
QString TZipArchive::Find(const QString& AName) const
{
    for (const QString& name : FNames)
        if (name == AName)
            return name;
    for (const QString& name : FNames)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

bool TZipArchive::Read(const QString& AName, QByteArray& AContent)
{
    AContent.clear();
    if (!FHandle) {
        if (FError.isEmpty())
            FError = QStringLiteral("The zip archive is not open");
        return false;
    }
    auto handle = static_cast<unzFile>(FHandle);
    const QString stored = Find(AName);
    if (stored.isEmpty()) {
        FError = QStringLiteral("The %1 has no %2 \"%3\"").arg(FTerms.Archive, FTerms.Member, AName);
        return false;
    }
    // The 1 asks for a case-sensitive search, so minizip selects the spelling that Find() chose.
    if (unzLocateFile(handle, stored.toUtf8().constData(), 1) != UNZ_OK) {
        FError = QStringLiteral("The %1 has no %2 \"%3\"").arg(FTerms.Archive, FTerms.Member, AName);
        return false;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        FError = QStringLiteral("The zip entry of \"%1\" is corrupt").arg(AName);
        return false;
    }
    // Bit 0 of the flags marks an encrypted entry in the zip format.
    if (info.flag & 1) {
        FError = QStringLiteral("The %1 is encrypted").arg(FTerms.Archive);
        return false;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        FError = QStringLiteral("The %1 \"%2\" uses an unsupported compression method (%3)")
                     .arg(FTerms.Member, AName)
                     .arg(info.compression_method);
        return false;
    }
    const auto tooLarge = [&] {
        FError = QStringLiteral("The %1 \"%2\" inflates beyond the limit of %3 MiB (possibly a zip bomb)")
                     .arg(FTerms.Member, AName, MiB(FLimits.MaxMemberSize));
        return false;
    };
    const auto totalTooLarge = [&] {
        FError = QStringLiteral("The %1 inflates beyond the limit of %2 MiB (possibly a zip bomb)")
                     .arg(FTerms.Archive, MiB(FLimits.MaxInflatedSize));
        return false;
    };
    if (info.uncompressed_size > ZPOS64_T(FLimits.MaxMemberSize))
        return tooLarge();
    // The declared size has passed the member limit above, so the cast keeps its value. This
    // refuses early, before any inflating; the loop below checks the real count again.
    if (FInflated.load() + qint64(info.uncompressed_size) > FLimits.MaxInflatedSize)
        return totalTooLarge();
    if (unzOpenCurrentFile(handle) != UNZ_OK) {
        FError = QStringLiteral("The %1 \"%2\" cannot be opened: the zip archive is corrupt").arg(FTerms.Member, AName);
        return false;
    }
    // The declared size is only a hint: the bytes actually inflated are counted against the limits.
    AContent.resize(qsizetype(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(FLimits.MaxMemberSize))) + 1);
    // The buffer has one byte to spare: a member declared and stored as 100 bytes fills 100 of
    // 101, and the next read returns 0 without growing it. Growth stops at MaxMemberSize + 1,
    // enough to see the limit exceeded.
    qint64 total = 0;
    for (;;) {
        if (total == AContent.size())
            AContent.resize(std::min<qint64>(AContent.size() * 2, FLimits.MaxMemberSize + 1));
        // Keeps each chunk within the int that minizip returns as the count.
        const qint64 room = std::min<qint64>(AContent.size() - total, 1 << 30);
        const int count = unzReadCurrentFile(handle, AContent.data() + total, unsigned(room));
        if (count < 0) {
            unzCloseCurrentFile(handle);
            AContent.clear();
            FError = QStringLiteral("The %1 \"%2\" cannot be inflated: the zip archive is corrupt or truncated")
                         .arg(FTerms.Member, AName);
            return false;
        }
        if (count == 0)
            break;
        total += count;
        // fetch_add() returns the value before the addition, so adding count gives the total
        // including this chunk, even with other threads counting. Bytes of a member that fails
        // later stay counted.
        const qint64 inflated = FInflated.fetch_add(count) + count;
        if (total > FLimits.MaxMemberSize || inflated > FLimits.MaxInflatedSize) {
            unzCloseCurrentFile(handle);
            AContent.clear();
            return total > FLimits.MaxMemberSize ? tooLarge() : totalTooLarge();
        }
    }
    AContent.resize(qsizetype(total));
    // minizip compares the checksum when a fully read member is closed, so the content is not
    // accepted until this succeeds.
    if (unzCloseCurrentFile(handle) != UNZ_OK) {
        AContent.clear();
        FError =
            QStringLiteral("The %1 \"%2\" fails its checksum: the zip archive is corrupt").arg(FTerms.Member, AName);
        return false;
    }
    return true;
}

#pragma once

// Building zip archives for tests with minizip's writer, member by member, with a lying size header
// where a case needs one.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryFile>

#include <zip.h>

#include <zlib.h>

struct TZipMember
{
    QString Name;
    QByteArray Content;
    // When set, the member is stored pre-compressed and claims this uncompressed size (a lying header).
    qint64 DeclaredSize = -1;
};

inline QByteArray MakeZip(const QList<TZipMember>& AMembers)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    const QByteArray path = QFile::encodeName(file.fileName());
    file.close();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const TZipMember& member : AMembers) {
        zip_fileinfo info{};
        const QByteArray name = member.Name.toUtf8();
        if (member.DeclaredSize < 0) {
            zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1);
            zipWriteInFileInZip(zip, member.Content.constData(), unsigned(member.Content.size()));
            zipCloseFileInZip(zip);
        } else {
            // Raw deflate of the content, with a declared size that need not be true.
            z_stream stream{};
            deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
            QByteArray packed(int(deflateBound(&stream, uLong(member.Content.size()))), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.Content.constData()));
            stream.avail_in = uInt(member.Content.size());
            stream.next_out = reinterpret_cast<Bytef*>(packed.data());
            stream.avail_out = uInt(packed.size());
            deflate(&stream, Z_FINISH);
            packed.resize(qsizetype(stream.total_out));
            deflateEnd(&stream);
            const uLong crc =
                crc32(0, reinterpret_cast<const Bytef*>(member.Content.constData()), uInt(member.Content.size()));
            zipOpenNewFileInZip2_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_COMPRESSION, 1, 1);
            zipWriteInFileInZip(zip, packed.constData(), unsigned(packed.size()));
            zipCloseFileInZipRaw64(zip, ZPOS64_T(member.DeclaredSize), crc);
        }
    }
    zipClose(zip, nullptr);
    QFile result(file.fileName());
    if (!result.open(QIODevice::ReadOnly))
        return {};
    return result.readAll();
}

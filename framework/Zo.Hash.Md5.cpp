/*
 * Digests a stream, a file or a text with MD5 and returns the digest as hexadecimal text; the file
 * form opens the file and passes it to the stream form.
 */
#include "Zo.Hash.Md5.h"

#include "Zo.Exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

QString THashMd5::EncodeStream(QIODevice* AStream)
{
    if (AStream == nullptr)
        throw EFOpenError(QStringLiteral("No stream to digest"));
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!AStream->seek(0))
        throw EFOpenError(QStringLiteral("Stream cannot be read from its start"));
    if (!hash.addData(AStream))
        throw EFOpenError(QStringLiteral("Stream cannot be read"));
    return QString::fromLatin1(hash.result().toHex());
}

QString THashMd5::EncodeFile(const QString& AFileName)
{
    // A directory gives the empty text too, as isFile does not hold for it.
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile())
        return QString();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return EncodeStream(&file);
}

QString THashMd5::EncodeString(const QString& AString)
{
    // An empty text still gives 32 digits, the digest of zero bytes.
    return QString::fromLatin1(QCryptographicHash::hash(AString.toUtf8(), QCryptographicHash::Md5).toHex());
}

#include "Frontend.PrivateFile.h"

#include "Zo.Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString PrivateFileErrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

void TPrivateFile::Save(const QString& AFileName, const QByteArray& AContent)
{
    const QFileInfo target(AFileName);
    // QTemporaryFile creates its file exclusively with mode 0600.
    QTemporaryFile file(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    if (file.write(AContent) != AContent.size() || !file.flush())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
    // On the disk before it takes the target's name: a crash after the rename finds the new content, not
    // an empty file.
    if (::fsync(file.handle()) != 0)
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, PrivateFileErrorText()));
    file.close();
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(AFileName).constData()) != 0)
        throw EFCreateError(QStringLiteral("Cannot replace file \"%1\".").arg(AFileName));
    file.setAutoRemove(false);
    // The rename itself is kept by the folder: synced too (a failure there leaves the file written).
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

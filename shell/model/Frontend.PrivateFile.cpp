#include "Frontend.PrivateFile.h"

#include "Zo.Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

void TPrivateFile::Save(const QString& AFileName, const QByteArray& AContent)
{
    const QFileInfo target(AFileName);
    // QTemporaryFile creates its file exclusively with mode 0600.
    QTemporaryFile file(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    if (file.write(AContent) != AContent.size() || !file.flush())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
    file.close();
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(AFileName).constData()) != 0)
        throw EFCreateError(QStringLiteral("Cannot replace file \"%1\".").arg(AFileName));
    file.setAutoRemove(false);
}

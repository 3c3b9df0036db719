/*
 * Unpacks the archives named in an embedded list resource into one target folder, all of it while
 * the container is being constructed. The constructor reads the list line by line and hands each
 * name to Unpack, which checks the entry names before it touches the disk. Standard exceptions
 * come out as EDependenciesException, and then no container exists, though files already written
 * stay.
 */
#include "Zo.Dependencies.Container.Impl.h"

#include "Zo.AppUtils.h"
#include "Zo.Dependencies.Consts.h"
#include "Zo.Dependencies.Exceptions.h"
#include "Zo.Functions.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// An entry name that stays inside the target folder: relative, without "..", drive or backslash tricks.
bool IsSafeEntryName(const QString& AName)
{
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('/')) || AName.contains(QLatin1Char('\\'))
        || AName.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = AName.split(QLatin1Char('/'));
    // Whole parts are compared, so "a..b/c" passes while "lib/../x" is refused.
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

TDependenciesContainer::TDependenciesContainer(const QString& ATargetDir)
{
    try {
        const QString listName = TDependenciesConsts::ResourceListName();
        if (!TResourceUtils::ResourceExists(listName))
            return;
        for (const QString& line : TResourceUtils::SaveResourceToStrings(listName)) {
            const QString name = TrimText(line);
            if (!name.isEmpty())
                Unpack(name, ATargetDir);
        }
    } catch (const EDependenciesException&) {
        // Passed on unchanged; the handler below turns other standard exceptions into the same
        // type, so a caller needs only one handler.
        throw;
    } catch (const std::exception& e) {
        throw EDependenciesException(ExceptionMessage(e));
    }
}

QString TDependenciesContainer::DefaultTargetDir()
{
    // The generic cache folder is shared by the user's programs, hence the application's name in
    // the path.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/')
           + TAppUtils::AppName() + QStringLiteral("/dependencies");
}

void TDependenciesContainer::Unpack(const QString& AResourceName, const QString& ATargetDir)
{
    const TZipLimits limits;
    TZipArchive archive(TResourceUtils::ReadResource(AResourceName), limits);
    if (!archive.IsOpen())
        throw EDependenciesException(QStringLiteral("%1: %2").arg(AResourceName, archive.Error()));
    const QStringList names = archive.Names();
    if (names.isEmpty())
        return; // nothing to unpack
    // All names are checked before the first removal or write, so one refused entry leaves the
    // folder as it was.
    for (const QString& name : names)
        if (!IsSafeEntryName(name))
            throw EDependenciesException(
                QStringLiteral("%1: entry \"%2\" leaves the target folder").arg(AResourceName, name));

    // An archive whose first file is there and cannot be replaced is in use: skip it.
    const QDir target(ATargetDir);
    const QString first = target.filePath(QFileInfo(names.first()).fileName());
    if (QFileInfo::exists(first) && !QFile::remove(first))
        return;

    if (!target.mkpath(QStringLiteral(".")))
        throw EDependenciesException(QStringLiteral("Cannot create folder \"%1\"").arg(ATargetDir));
    for (const QString& name : names) {
        const QString path = target.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!target.mkpath(name))
                throw EDependenciesException(QStringLiteral("Cannot create folder \"%1\"").arg(path));
            continue;
        }
        QByteArray content;
        if (!archive.Read(name, content))
            throw EDependenciesException(QStringLiteral("%1: %2").arg(AResourceName, archive.Error()));
        // An archive may hold "lib/a.so" without an entry for "lib/", so the parent folder is made
        // here; for a name without folders the path is ".".
        if (!target.mkpath(QFileInfo(name).path()))
            throw EDependenciesException(QStringLiteral("Cannot create folder for \"%1\"").arg(path));
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // write leaves no half-written file under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
            throw EDependenciesException(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    }
}

std::shared_ptr<IDependenciesContainer> TDependenciesContainerFactory::New()
{
    return std::make_shared<TDependenciesContainer>();
}

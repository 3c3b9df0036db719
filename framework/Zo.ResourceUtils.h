#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The raw-data resources compiled into the program (resources/), looked up by name without regard to
// case (":/rc/" + the name in upper case). Texts are stored as UTF-8. A name that no resource bears
// raises EResNotFound; a file that cannot be written raises EFCreateError.
class TResourceUtils
{
public:
    TResourceUtils() = delete;

    static bool ResourceExists(const QString& AResourceName);

    // The resource's bytes.
    static QByteArray ReadResource(const QString& AResourceName);

    // Writes the resource's bytes to the file (created or replaced).
    static void SaveResourceToFile(const QString& AResourceName, const QString& AFileName);

    // The resource's lines joined by CR LF, with a line break after the last one.
    static void SaveResourceToString(const QString& AResourceName, QString& AString);
    static QString SaveResourceToString(const QString& AResourceName);

    // Replaces the stream's contents with the resource and leaves it open, at position 0. The function
    // form returns a new stream that the caller owns.
    static void SaveResourceToStream(const QString& AResourceName, QBuffer& AStream);
    static std::unique_ptr<QBuffer> SaveResourceToStream(const QString& AResourceName);

    // Replaces the list with the resource's lines (encoding from a byte-order mark, else UTF-8). The
    // function form returns the list.
    static void SaveResourceToStrings(const QString& AResourceName, QStringList& AStringsList);
    static QStringList SaveResourceToStrings(const QString& AResourceName);

    // The resource path of a name (":/rc/NAME").
    static QString ResourcePath(const QString& AResourceName);
};

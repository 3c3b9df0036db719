#pragma once

#include <QByteArray>
#include <QString>

// Files of the per-user folder that only the user may read: written whole into a new file of mode 0600
// beside the target, then renamed over it, so a crash never leaves a half-written file and the content
// is never readable by others, not even for a moment.
class TPrivateFile
{
public:
    TPrivateFile() = delete;

    // Raises EFCreateError when the file cannot be written.
    static void Save(const QString& AFileName, const QByteArray& AContent);
};

#pragma once

#include <QString>

class QIODevice;

// Lower-case hexadecimal MD5 digests (32 digits).
class THashMd5
{
public:
    THashMd5() = delete;

    // Rewinds the stream to its start and digests it to its end; raises EFOpenError for a missing stream
    // or one that cannot be rewound or read.
    static QString EncodeStream(QIODevice* AStream);
    // The empty text when the file does not exist; raises EFOpenError when it cannot be read.
    static QString EncodeFile(const QString& AFileName);
    // The digest of the text's UTF-8 bytes.
    static QString EncodeString(const QString& AString);
};

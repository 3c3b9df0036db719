#pragma once

#include <QByteArray>
#include <QString>

// The kind of an attached file by its extension, and the 40 x 40 picture of each kind.
class TAttachmentFileTypes
{
public:
    enum class TKind {
        Program,
        Spreadsheet,
        Image,
        Movie,
        Pdf,
        Presentation,
        Text,
        WordProcessing,
        Archive,
        Audio,
        Unknown
    };

    TAttachmentFileTypes() = delete;

    // The first group (in a fixed order) holding the extension (given without its dot; trimmed, case
    // ignored); Unknown for any other, the empty one included.
    static TKind GetFileKind(const QString& AExtension);
    // "IM_FILE_TYPE_PDF_40" and so on.
    static QString GetFileTypeResourceName(const QString& AExtension);
    // The PNG bytes of the extension's picture.
    static QByteArray GetFileTypeImage(const QString& AExtension);
};

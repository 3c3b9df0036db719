/*
 * Maps a file extension to a kind and a picture through one fixed table. The public methods share
 * the lookup in FindGroup, so kind and picture cannot disagree. The picture is found in two steps:
 * extension to resource name, then resource name to bytes. An extension outside the table still
 * leads to a resource name, that of the unknown picture.
 */
#include "Business.Attachment.FileTypes.h"

#include "Zo.ResourceUtils.h"

#include <QStringList>

namespace {
// One row of the table: a kind, the resource of its picture and the extensions that belong to it,
// written in lower case without a dot.
struct TGroup
{
    TAttachmentFileTypes::TKind Kind;
    const char* Resource;
    QStringList Extensions;
};

const QList<TGroup>& Groups()
{
    using K = TAttachmentFileTypes::TKind;
    // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
    // No extension stands in two rows at present; if one did, the earlier row would win.
    static const QList<TGroup> groups{
        {K::Program, "IM_FILE_TYPE_BIN_40", {QStringLiteral("exe"), QStringLiteral("apk"), QStringLiteral("dll")}},
        {K::Spreadsheet,
         "IM_FILE_TYPE_EXCEL_40",
         {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")}},
        {K::Image,
         "IM_FILE_TYPE_IMAGE_40",
         {QStringLiteral("eps"), QStringLiteral("gif"), QStringLiteral("ico"), QStringLiteral("jpg"),
          QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("psd"), QStringLiteral("tif"),
          QStringLiteral("tiff"), QStringLiteral("bmp")}},
        {K::Movie,
         "IM_FILE_TYPE_MOVIE_40",
         {QStringLiteral("mpg"), QStringLiteral("mpge"), QStringLiteral("mp4"), QStringLiteral("wmv")}},
        {K::Pdf, "IM_FILE_TYPE_PDF_40", {QStringLiteral("pdf")}},
        {K::Presentation,
         "IM_FILE_TYPE_PRESENTATION_40",
         {QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("ppsx"), QStringLiteral("odp")}},
        {K::Text, "IM_FILE_TYPE_TEXT_40", {QStringLiteral("rtf"), QStringLiteral("txt")}},
        {K::WordProcessing,
         "IM_FILE_TYPE_WORD_40",
         {QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt")}},
        {K::Archive,
         "IM_FILE_TYPE_ZIP_40",
         {QStringLiteral("gz"), QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("tgz"),
          QStringLiteral("tar")}},
        {K::Audio,
         "IM_FILE_TYPE_AUDIO_40",
         {QStringLiteral("aac"), QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("wav"),
          QStringLiteral("wma")}},
    };
    return groups;
}

// Returns a row of the shared table, not owned by the caller, or null when nothing matches. " PDF
// " finds the Pdf row, whereas ".pdf" finds none because the dot is compared too.
const TGroup* FindGroup(const QString& AExtension)
{
    const QString extension = AExtension.trimmed();
    if (extension.isEmpty())
        return nullptr;
    for (const TGroup& group : Groups())
        for (const QString& member : group.Extensions)
            if (member.compare(extension, Qt::CaseInsensitive) == 0)
                return &group;
    return nullptr;
}
} // namespace

TAttachmentFileTypes::TKind TAttachmentFileTypes::GetFileKind(const QString& AExtension)
{
    const TGroup* group = FindGroup(AExtension);
    return group ? group->Kind : TKind::Unknown;
}

QString TAttachmentFileTypes::GetFileTypeResourceName(const QString& AExtension)
{
    const TGroup* group = FindGroup(AExtension);
    return group ? QString::fromLatin1(group->Resource) : QStringLiteral("IM_FILE_TYPE_UNKNOWN_40");
}

// Reads the resource on each call and keeps no copy.
QByteArray TAttachmentFileTypes::GetFileTypeImage(const QString& AExtension)
{
    return TResourceUtils::ReadResource(GetFileTypeResourceName(AExtension));
}

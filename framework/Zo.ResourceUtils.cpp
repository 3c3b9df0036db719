/*
 * Reads the resources compiled into the program and hands them out as bytes, a file, a stream, a
 * string or a list of lines. ReadResource is where each of these forms gets its bytes, so a
 * missing name raises the same error in all of them. The text forms run on from there through
 * DecodeText and SplitLines, and the string is built from the list. No state is kept between
 * calls.
 */
#include "Zo.ResourceUtils.h"

#include "Zo.Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace {

// The bytes as text, in the encoding named by a leading byte-order mark, else UTF-8.
QString DecodeText(const QByteArray& ABytes)
{
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(ABytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    // The decoder drops the byte-order mark, so the first line does not begin with it.
    return decoder.decode(ABytes);
}

// Lines as a string list reads them: CR, LF and CR LF end a line; a last line needs no line break.
QStringList SplitLines(const QString& AText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = AText.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = AText[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(AText.mid(start, i - start));
            // CR LF counts as one break: "a\r\n\r\nb" gives "a", an empty line and "b".
            if (c == u'\r' && i + 1 < size && AText[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A text that ends in a line break gets no extra empty line, and an empty text gives an empty
    // list.
    if (start < size)
        lines.append(AText.mid(start));
    return lines;
}

} // namespace

QString TResourceUtils::ResourcePath(const QString& AResourceName)
{
    return QStringLiteral(":/rc/") + AResourceName.toUpper();
}

bool TResourceUtils::ResourceExists(const QString& AResourceName)
{
    if (AResourceName.isEmpty())
        return false;
    QFile file(ResourcePath(AResourceName));
    return file.exists();
}

QByteArray TResourceUtils::ReadResource(const QString& AResourceName)
{
    QFile file(ResourcePath(AResourceName));
    // An empty name would leave only the ":/rc/" prefix, so it is refused before the open.
    if (AResourceName.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(AResourceName));
    return file.readAll();
}

void TResourceUtils::SaveResourceToFile(const QString& AResourceName, const QString& AFileName)
{
    const QByteArray bytes = ReadResource(AResourceName);
    // QSaveFile replaces the target only at commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
}

void TResourceUtils::SaveResourceToString(const QString& AResourceName, QString& AString)
{
    AString = SaveResourceToString(AResourceName);
}

QString TResourceUtils::SaveResourceToString(const QString& AResourceName)
{
    QString text;
    for (const QString& line : SaveResourceToStrings(AResourceName)) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TResourceUtils::SaveResourceToStream(const QString& AResourceName, QBuffer& AStream)
{
    const QByteArray bytes = ReadResource(AResourceName);
    // QBuffer ignores setData while it is open, so the close must come first.
    AStream.close();
    AStream.setData(bytes);
    AStream.open(QIODevice::ReadWrite);
    AStream.seek(0);
}

std::unique_ptr<QBuffer> TResourceUtils::SaveResourceToStream(const QString& AResourceName)
{
    auto stream = std::make_unique<QBuffer>();
    SaveResourceToStream(AResourceName, *stream);
    return stream;
}

void TResourceUtils::SaveResourceToStrings(const QString& AResourceName, QStringList& AStringsList)
{
    AStringsList = SplitLines(DecodeText(ReadResource(AResourceName)));
}

QStringList TResourceUtils::SaveResourceToStrings(const QString& AResourceName)
{
    QStringList lines;
    SaveResourceToStrings(AResourceName, lines);
    return lines;
}

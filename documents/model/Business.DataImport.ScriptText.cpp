/*
 * Converts import scripts between stored bytes and lines of text. Decode picks the encoding from
 * the leading bytes and reports it, and a caller that hands that value back to Encode keeps the
 * script in its encoding. Line breaks are not kept: whatever ended a line, it is written back with
 * CR LF, and a last line without a break gains one.
 */
#include "Business.DataImport.ScriptText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the five bytes the code page leaves unassigned map to the C1 control
// of the same number, as Windows itself maps them, so they survive a round trip.
constexpr std::array<char16_t, 32> High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray Utf16LEBom("\xFF\xFE", 2);
const QByteArray Utf16BEBom("\xFE\xFF", 2);

// Empty lines inside the text are kept: "a", CR LF, LF, "b", CR gives the three lines "a", "" and
// "b".
QStringList SplitLines(const QString& AText)
{
    QStringList lines;
    if (AText.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype size = AText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = AText.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << AText.mid(start, i - start);
        // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an
        // empty line after each line.
        if (c == u'\r' && i + 1 < size && AText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // After a final break start equals size, so no empty line is added.
    if (start < size)
        lines << AText.mid(start);
    return lines;
}

} // namespace

QStringList TDataImportScriptText::Lines(const QString& AText) { return SplitLines(AText); }

QString TDataImportScriptText::FromWindows1252(const QByteArray& ABytes)
{
    QString text(ABytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : ABytes) {
        // Where char is signed, byte 0x80 would be -128 and miss the range test, so it is made
        // unsigned first. It then takes entry 0 of the table, 0x20AC; bytes outside 0x80 to 0x9F
        // keep their number as the character.
        const auto u = static_cast<unsigned char>(b);
        *out++ = (u >= 0x80 && u <= 0x9F) ? QChar(High[u - 0x80]) : QChar(char16_t(u));
    }
    return text;
}

// On false, ABytes holds only the characters before the one that failed and must not be used.
// Characters beyond 16 bits fail too, since neither half of their surrogate pair is in the table.
bool TDataImportScriptText::ToWindows1252(const QString& AText, QByteArray& ABytes)
{
    ABytes.clear();
    ABytes.reserve(AText.size());
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            ABytes.append(static_cast<char>(u));
            continue;
        }
        // U+0080 to U+009F come here as well: U+0081 is in the table and passes, U+0080 is not and
        // fails.
        bool found = false;
        for (std::size_t i = 0; i < High.size(); ++i) {
            if (High[i] == u) {
                ABytes.append(static_cast<char>(0x80 + i));
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Nothing is guessed from the content: UTF-8 text without its mark is read as Windows-1252, one
// character per byte.
QStringList TDataImportScriptText::Decode(const QByteArray& ABytes, TScriptTextEncoding* AEncoding)
{
    TScriptTextEncoding encoding = TScriptTextEncoding::Ansi;
    QString text;
    if (ABytes.isEmpty()) {
        encoding = TScriptTextEncoding::Utf8; // nothing to keep: what is typed in is new text
    } else if (ABytes.startsWith(Utf8Bom)) {
        encoding = TScriptTextEncoding::Utf8;
        text = QString::fromUtf8(ABytes.mid(Utf8Bom.size()));
    } else if (ABytes.startsWith(Utf16LEBom) || ABytes.startsWith(Utf16BEBom)) {
        const bool little = ABytes.startsWith(Utf16LEBom);
        encoding = little ? TScriptTextEncoding::Utf16LE : TScriptTextEncoding::Utf16BE;
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        // Either UTF-16 mark is two bytes long; it is cut off here so that it does not become part
        // of the first line.
        text = decoder.decode(ABytes.mid(2));
    } else {
        text = FromWindows1252(ABytes);
    }
    if (AEncoding)
        *AEncoding = encoding;
    return SplitLines(text);
}

QByteArray TDataImportScriptText::Encode(const QStringList& ALines, TScriptTextEncoding AEncoding,
                                         TScriptTextEncoding* AUsed)
{
    // Only a list without lines gives no bytes. A single empty line still gives the mark and CR
    // LF, five bytes in UTF-8, and is read back as one empty line.
    if (ALines.isEmpty()) {
        if (AUsed)
            *AUsed = AEncoding;
        return QByteArray(); // no script, no mark
    }
    QString text;
    for (const QString& line : ALines)
        text += line + QStringLiteral("\r\n");
    // One character that does not fit switches the whole script to UTF-8: the bytes gathered so
    // far are dropped, and AEncoding is changed before AUsed is set, so the caller learns of the
    // switch.
    if (AEncoding == TScriptTextEncoding::Ansi) {
        QByteArray bytes;
        if (ToWindows1252(text, bytes)) {
            if (AUsed)
                *AUsed = AEncoding;
            return bytes;
        }
        AEncoding = TScriptTextEncoding::Utf8;
    }
    if (AUsed)
        *AUsed = AEncoding;
    if (AEncoding == TScriptTextEncoding::Utf8)
        return Utf8Bom + text.toUtf8();
    const bool little = AEncoding == TScriptTextEncoding::Utf16LE;
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    // The encoder is not asked to write a mark, so the one matching its byte order is put in front
    // here; Decode needs it to recognise the text.
    return (little ? Utf16LEBom : Utf16BEBom) + QByteArray(encoder.encode(text));
}

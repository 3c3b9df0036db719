/*
 * Splits the UTF-8 bytes of an XML part into start tags, end tags and runs of text, one for each
 * call of Next(), without copying the input. Names, texts and attribute values are views into the
 * caller's bytes, and their references stay raw until AppendText() or AppendResolved() decodes
 * them into a string. A stack of open element names carries the nesting from one call to the next
 * and decides whether an end tag, text or a new root is acceptable. Errors from scanning and from
 * decoding meet in Fail(), which records the message and ends the scan.
 */
#include "Zo.Workbook.Xml.h"

#include "Zo.Workbook.Sheet.h"

#include <charconv>
#include <cstring>

// Only pointers into AXml are kept, so its bytes must stay alive and unchanged for as long as the
// tokenizer or a view it handed out is used.
TXmlTokenizer::TXmlTokenizer(const QByteArray& AXml, const QString& APart)
    : FBegin(AXml.constData()), FEnd(AXml.constData() + AXml.size()), FPosition(FBegin), FPart(APart)
{
    // The byte order mark is skipped for scanning, but FBegin stays in front of it, so byte
    // positions in messages count from the true start of the part.
    if (AXml.startsWith("\xEF\xBB\xBF"))
        FPosition += 3;
    else if (AXml.startsWith("\xFF\xFE") || AXml.startsWith("\xFE\xFF"))
        Fail(QStringLiteral("The part \"%1\" is not encoded in UTF-8").arg(FPart));
    FStack.reserve(16);
    FAttributes.reserve(8);
}

// Keeps the first message, since later failures are usually consequences of it. With the position
// at the end, no further markup is scanned.
TXmlTokenizer::TToken TXmlTokenizer::Fail(const QString& AMessage)
{
    if (FError.isEmpty())
        FError = AMessage;
    FPosition = FEnd;
    return Failed;
}

TXmlTokenizer::TToken TXmlTokenizer::Malformed(const char* AWhere)
{
    // With no '>' left after the error, the markup was cut off rather than mistyped. Callers that
    // run out of input pass FEnd to get this message directly.
    if (AWhere >= FEnd || !std::memchr(AWhere, '>', size_t(FEnd - AWhere)))
        return Fail(QStringLiteral("The part \"%1\" ends too early (the file is truncated or corrupt)").arg(FPart));
    return Fail(
        QStringLiteral("The part \"%1\" is malformed XML near byte %2").arg(FPart).arg(qint64(AWhere - FBegin)));
}

bool TXmlTokenizer::AppendText(std::string& AOut)
{
    // In CDATA an '&' is an ordinary character, so the text must not go through reference
    // decoding.
    if (FTextIsCData) {
        AOut.append(FText);
        return true;
    }
    return AppendResolved(AOut, FText);
}

// Copies the stretches between references unchanged and decodes each reference in one pass. On
// failure AOut keeps what was appended before the bad reference.
bool TXmlTokenizer::AppendResolved(std::string& AOut, std::string_view ARaw)
{
    size_t start = 0;
    for (;;) {
        const size_t amp = ARaw.find('&', start);
        if (amp == std::string_view::npos) {
            AOut.append(ARaw.substr(start));
            return true;
        }
        AOut.append(ARaw.substr(start, amp - start));
        const size_t semi = ARaw.find(';', amp);
        // A missing or distant ';' leaves the name empty, which ends in the error branch below. Up
        // to 11 characters fit between '&' and ';', enough for "#x10FFFF" with a few leading
        // zeros.
        const std::string_view name = semi == std::string_view::npos || semi - amp > 12
                                          ? std::string_view()
                                          : ARaw.substr(amp + 1, semi - amp - 1);
        if (name == "lt")
            AOut += '<';
        else if (name == "gt")
            AOut += '>';
        else if (name == "amp")
            AOut += '&';
        else if (name == "quot")
            AOut += '"';
        else if (name == "apos")
            AOut += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            unsigned long code = 0;
            const bool hex = name[1] == 'x';
            const char* first = name.data() + (hex ? 2 : 1);
            const char* last = name.data() + name.size();
            // For "&#x41;" the name is "#x41", the digits start after "#x", and base 16 gives 65,
            // the letter A. Checking ptr against last rejects trailing characters such as the "z"
            // in "&#12z;", which from_chars would otherwise leave unread.
            const auto [ptr, ec] = std::from_chars(first, last, code, hex ? 16 : 10);
            if (ec != std::errc() || ptr != last || first == last || code == 0 || code > 0x10FFFF
                || (code >= 0xD800 && code <= 0xDFFF))
            {
                Fail(QStringLiteral("The part \"%1\" holds an invalid character reference").arg(FPart));
                return false;
            }
            AppendUtf8(AOut, char32_t(code));
        } else {
            Fail(QStringLiteral("The part \"%1\" is malformed XML: an undefined entity or a stray \"&\"").arg(FPart));
            return false;
        }
        // Scanning resumes after the ';', so decoded output is never decoded again: "&amp;lt;"
        // yields the text "&lt;", not "<".
        start = semi + 1;
    }
}

TXmlTokenizer::TToken TXmlTokenizer::Next()
{
    // A self-closing tag was pushed by the previous call and is popped here. FName still holds its
    // name, and the depth is the size before the pop, so <a/> reports the same depth for its start
    // and its end.
    if (FPendingEnd) {
        FPendingEnd = false;
        FStack.pop_back();
        FDepth = int(FStack.size()) + 1;
        return EndElement;
    }
    const char* p = FPosition;
    while (p < FEnd) {
        if (*p != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(FEnd - p)));
            const char* stop = lt ? lt : FEnd;
            // Outside the root element only white space may stand between markup; it is skipped
            // without producing a token.
            if (FStack.empty()) {
                for (const char* q = p; q < stop; ++q)
                    if (!IsXmlSpace(*q))
                        return Malformed(q);
                p = stop;
                continue;
            }
            // The run ends at the next '<' of any kind, so a comment or CDATA section inside an
            // element splits its text into several Text tokens. Callers have to append them all to
            // get the full content.
            FText = std::string_view(p, size_t(stop - p));
            FTextIsCData = false;
            FPosition = stop;
            FDepth = int(FStack.size());
            return Text;
        }
        if (FEnd - p < 2)
            return Malformed(p);
        const char next = p[1];
        const std::string_view rest(p, size_t(FEnd - p));
        if (next == '?') {
            const size_t close = rest.find("?>", 2);
            if (close == std::string_view::npos)
                return Malformed(FEnd);
            p += close + 2;
            continue;
        }
        if (next == '!') {
            if (rest.substr(0, 4) == "<!--") {
                const size_t close = rest.find("-->", 4);
                if (close == std::string_view::npos)
                    return Malformed(FEnd);
                p += close + 3;
                continue;
            }
            if (rest.substr(0, 9) == "<![CDATA[") {
                const size_t close = rest.find("]]>", 9);
                if (close == std::string_view::npos)
                    return Malformed(FEnd);
                // CDATA counts as character data, which is not allowed outside the root even when
                // it is blank.
                if (FStack.empty())
                    return Malformed(p);
                FText = rest.substr(9, close - 9);
                FTextIsCData = true;
                FPosition = p + close + 3;
                FDepth = int(FStack.size());
                return Text;
            }
            return Fail(
                QStringLiteral("The part \"%1\" holds a document type declaration, which is not allowed").arg(FPart));
        }
        if (next == '/') {
            const char* q = p + 2;
            const char* nameStart = q;
            while (q < FEnd && *q != '>' && !IsXmlSpace(*q))
                ++q;
            FName = std::string_view(nameStart, size_t(q - nameStart));
            while (q < FEnd && IsXmlSpace(*q))
                ++q;
            if (q >= FEnd)
                return Malformed(FEnd);
            // The end tag must repeat the qualified name of the innermost open element, prefix
            // included, so <a><b></a> fails at </a>.
            if (*q != '>' || FStack.empty() || !SameName(FStack.back(), FName))
                return Malformed(p);
            // Taken before the pop, so that an end tag carries the same depth as its start tag.
            FDepth = int(FStack.size());
            FStack.pop_back();
            FPosition = q + 1;
            return EndElement;
        }

        // A start tag.
        const char* q = p + 1;
        const char* nameStart = q;
        while (q < FEnd && *q != '>' && *q != '/' && !IsXmlSpace(*q))
            ++q;
        FName = std::string_view(nameStart, size_t(q - nameStart));
        // Refuses a tag without a name and a second root after the first one was closed.
        if (FName.empty() || (FStack.empty() && FSawRoot))
            return Malformed(p);
        // Attribute views belong to one start tag only; values needed later must be fetched before
        // the next start tag is read.
        FAttributes.clear();
        bool selfClosing = false;
        for (;;) {
            while (q < FEnd && IsXmlSpace(*q))
                ++q;
            if (q >= FEnd)
                return Malformed(FEnd);
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q + 1 >= FEnd)
                    return Malformed(FEnd);
                if (q[1] != '>')
                    return Malformed(q);
                selfClosing = true;
                q += 2;
                break;
            }
            const char* attributeStart = q;
            while (q < FEnd && *q != '=' && !IsXmlSpace(*q) && *q != '>' && *q != '/')
                ++q;
            const std::string_view attributeName(attributeStart, size_t(q - attributeStart));
            while (q < FEnd && IsXmlSpace(*q))
                ++q;
            if (q >= FEnd)
                return Malformed(FEnd);
            if (*q != '=' || attributeName.empty())
                return Malformed(q);
            ++q;
            while (q < FEnd && IsXmlSpace(*q))
                ++q;
            if (q >= FEnd)
                return Malformed(FEnd);
            if (*q != '"' && *q != '\'')
                return Malformed(q);
            // The value runs to the next quote of the same kind, so the other kind may appear
            // inside it, as may '>'.
            const char quote = *q++;
            const char* close = static_cast<const char*>(std::memchr(q, quote, size_t(FEnd - q)));
            if (!close)
                return Malformed(FEnd);
            const std::string_view value(q, size_t(close - q));
            // XML forbids a raw '<' in a value. The check also catches a missing closing quote
            // whose search ran on into later markup.
            if (value.find('<') != std::string_view::npos)
                return Malformed(q);
            if (FAttributes.size() >= 64)
                return Fail(QStringLiteral("The part \"%1\" has an element with too many attributes").arg(FPart));
            FAttributes.emplace_back(attributeName, value);
            q = close + 1;
        }
        // Bounds the stack: the 257th element open at once is refused, however large the part is.
        if (FStack.size() >= 256)
            return Fail(QStringLiteral("The part \"%1\" is nested too deeply").arg(FPart));
        FSawRoot = true;
        FStack.push_back(FName);
        FDepth = int(FStack.size());
        // The element goes onto the stack even when self-closing; the next call pops it and
        // returns its end, so callers see a matching pair for <a/> as for <a></a>.
        FPendingEnd = selfClosing;
        FPosition = q;
        return StartElement;
    }
    // The end of the input is a proper end only when a root was seen and every element has been
    // closed.
    FPosition = FEnd;
    if (!FStack.empty() || !FSawRoot)
        return Fail(QStringLiteral("The part \"%1\" ends too early (the file is truncated or corrupt)").arg(FPart));
    return EndOfDocument;
}

#include "Zo.Workbook.Sheet.h"

#include "Zo.Workbook.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;

inline bool IsSpace(char AChar)
{
    return AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\n';
}

std::string_view LocalName(std::string_view AName)
{
    const size_t colon = AName.find(':');
    return colon == std::string_view::npos ? AName : AName.substr(colon + 1);
}

std::string_view Trimmed(std::string_view AText)
{
    while (!AText.empty() && IsSpace(AText.front()))
        AText.remove_prefix(1);
    while (!AText.empty() && IsSpace(AText.back()))
        AText.remove_suffix(1);
    return AText;
}

void AppendUtf8(std::string& AOut, char32_t ACode)
{
    if (ACode < 0x80) {
        AOut += char(ACode);
    } else if (ACode < 0x800) {
        AOut += char(0xC0 | (ACode >> 6));
        AOut += char(0x80 | (ACode & 0x3F));
    } else if (ACode < 0x10000) {
        AOut += char(0xE0 | (ACode >> 12));
        AOut += char(0x80 | ((ACode >> 6) & 0x3F));
        AOut += char(0x80 | (ACode & 0x3F));
    } else {
        AOut += char(0xF0 | (ACode >> 18));
        AOut += char(0x80 | ((ACode >> 12) & 0x3F));
        AOut += char(0x80 | ((ACode >> 6) & 0x3F));
        AOut += char(0x80 | (ACode & 0x3F));
    }
}

// Appends character data, resolving the predefined entities and character references.
bool AppendDecoded(std::string& AOut, std::string_view AText)
{
    size_t start = 0;
    for (;;) {
        const size_t amp = AText.find('&', start);
        if (amp == std::string_view::npos) {
            AOut.append(AText.substr(start));
            return true;
        }
        AOut.append(AText.substr(start, amp - start));
        const size_t semi = AText.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12)
            return false;
        const std::string_view name = AText.substr(amp + 1, semi - amp - 1);
        if (name == "lt") AOut += '<';
        else if (name == "gt") AOut += '>';
        else if (name == "amp") AOut += '&';
        else if (name == "quot") AOut += '"';
        else if (name == "apos") AOut += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            unsigned long code = 0;
            const bool hex = name[1] == 'x';
            const char* first = name.data() + (hex ? 2 : 1);
            const char* last = name.data() + name.size();
            const auto [ptr, ec] = std::from_chars(first, last, code, hex ? 16 : 10);
            if (ec != std::errc() || ptr != last || first == last || code == 0 || code > 0x10FFFF
                || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            AppendUtf8(AOut, char32_t(code));
        } else {
            return false;
        }
        start = semi + 1;
    }
}

// "B12" into row 12 and column 2.
bool ParseCellReference(std::string_view AText, int& ARow, int& AColumn)
{
    size_t i = 0;
    int column = 0;
    while (i < AText.size() && AText[i] >= 'A' && AText[i] <= 'Z') {
        column = column * 26 + (AText[i] - 'A' + 1);
        if (column > MaxSheetColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == AText.size())
        return false;
    int row = 0;
    const auto [ptr, ec] = std::from_chars(AText.data() + i, AText.data() + AText.size(), row);
    if (ec != std::errc() || ptr != AText.data() + AText.size() || row < 1 || row > MaxSheetRows)
        return false;
    ARow = row;
    AColumn = column;
    return true;
}

QString CellName(int ARow, int AColumn)
{
    return ColumnLetters(AColumn) + QString::number(ARow);
}

} // namespace

TNumberFormatKind BuiltInNumberFormatKind(int ANumFmtId)
{
    if ((ANumFmtId >= 14 && ANumFmtId <= 17) || (ANumFmtId >= 27 && ANumFmtId <= 36)
        || (ANumFmtId >= 50 && ANumFmtId <= 58))
        return TNumberFormatKind::Date;
    if ((ANumFmtId >= 18 && ANumFmtId <= 21) || (ANumFmtId >= 45 && ANumFmtId <= 47))
        return TNumberFormatKind::Time;
    if (ANumFmtId == 22)
        return TNumberFormatKind::DateTime;
    return TNumberFormatKind::Number;
}

TNumberFormatKind NumberFormatCodeKind(const QString& AFormatCode)
{
    bool date = false;
    bool time = false;
    const QString code = AFormatCode;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break; // the first section decides
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size()
                                     || inner.count(u's') == inner.size()))
                time = true; // elapsed time, [h]:mm
            i = close;
        } else {
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'y' || lower == u'e')
                date = true;
            else if (lower == u'h' || lower == u's')
                time = true;
            else if (lower == u'm')
                date = date || !time; // minutes only follow hours; alone it is a month
            else if (lower == u'0' || lower == u'#' || lower == u'?')
                return date || time ? (date && time ? TNumberFormatKind::DateTime
                                                    : date ? TNumberFormatKind::Date : TNumberFormatKind::Time)
                                    : TNumberFormatKind::Number;
            else if (code.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0)
                return TNumberFormatKind::Number;
        }
    }
    if (date && time)
        return TNumberFormatKind::DateTime;
    if (date)
        return TNumberFormatKind::Date;
    if (time)
        return TNumberFormatKind::Time;
    return TNumberFormatKind::Number;
}

bool SerialToDays(double ASerial, bool ADate1904, double& ADays)
{
    if (!std::isfinite(ASerial) || ASerial < 0 || ASerial >= 2958466.0)
        return false;
    if (ADate1904)
        ADays = ASerial + 1462.0;
    else if (ASerial >= 1.0 && ASerial < 60.0)
        ADays = ASerial + 1.0; // before the phantom 1900-02-29 the serials run one day ahead
    else
        ADays = ASerial;         // 60, the phantom day, reads as 1900-02-28
    return ADays < 2958466.0;
}

QString ColumnLetters(int AColumn)
{
    QString result;
    while (AColumn > 0) {
        result.prepend(QChar(u'A' + (AColumn - 1) % 26));
        AColumn = (AColumn - 1) / 26;
    }
    return result;
}

QString DecodeOoxmlEscapes(const QString& AText)
{
    if (!AText.contains(u"_x"))
        return AText;
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (AText.at(i) == u'_' && i + 6 < AText.size() && AText.at(i + 1) == u'x' && AText.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = AText.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                result += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        result += AText.at(i);
    }
    return result;
}

TSheetScanner::TSheetScanner(const std::vector<QString>& AStrings, const std::vector<TNumberFormatKind>& AStyles,
                             bool ADate1904, const QLocale& ALocale, qint64 AMaxCells)
    : FStrings(AStrings), FStyles(AStyles), FDate1904(ADate1904), FLocale(ALocale), FMaxCells(AMaxCells)
{
}

bool TSheetScanner::Scan(const QByteArray& AXml, std::vector<TSheetCell>& ACells)
{
    const char* const begin = AXml.constData();
    const char* const end = begin + AXml.size();
    const char* p = begin;
    if (AXml.startsWith("\xEF\xBB\xBF"))
        p += 3;
    else if (AXml.startsWith("\xFF\xFE") || AXml.startsWith("\xFE\xFF")) {
        FError = QStringLiteral("The worksheet is not encoded in UTF-8");
        return false;
    }

    const auto fail = [&](const QString& AMessage) {
        FError = AMessage;
        return false;
    };
    const auto malformed = [&](const char* AWhere) {
        if (AWhere >= end || !std::memchr(AWhere, '>', size_t(end - AWhere)))
            return fail(QStringLiteral("The worksheet's XML ends too early (the file is truncated or corrupt)"));
        return fail(QStringLiteral("The worksheet's XML is malformed near byte %1").arg(qint64(AWhere - begin)));
    };

    std::vector<std::string_view> stack;
    stack.reserve(16);
    bool sawRoot = false;

    // Where we are inside sheetData.
    int sheetDataDepth = -1;
    int row = 0;
    int column = 0;
    bool inCell = false;
    int cellRow = 0;
    int cellColumn = 0;
    std::string_view cellType;
    int cellStyle = 0;
    bool hasValue = false;
    bool hasInline = false;
    int valueDepth = -1;  // depth of the <v> being read
    int inlineDepth = -1; // depth of <is>
    int textDepth = -1;   // depth of <t> inside <is>
    int phoneticDepth = -1;
    std::string value;
    std::string inlineText;

    const auto finishCell = [&]() -> bool {
        inCell = false;
        QString text;
        const std::string_view raw = hasInline ? std::string_view(inlineText) : std::string_view(value);
        if (!hasValue && !hasInline)
            return true;
        if (cellType == "s") {
            long long index = -1;
            const std::string_view digits = Trimmed(raw);
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (ec != std::errc() || ptr != digits.data() + digits.size() || index < 0
                || index >= qint64(FStrings.size()))
                return fail(QStringLiteral("Cell %1 refers to shared string %2, which does not exist")
                                .arg(CellName(cellRow, cellColumn), QString::fromUtf8(digits.data(), digits.size())));
            text = FStrings[size_t(index)];
        } else if (cellType == "inlineStr" || cellType == "str" || cellType == "e") {
            text = DecodeOoxmlEscapes(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
        } else if (cellType == "b") {
            const std::string_view flag = Trimmed(raw);
            if (flag == "1" || flag == "true")
                text = TWorkbookText::FormatBoolean(true);
            else if (flag == "0" || flag == "false")
                text = TWorkbookText::FormatBoolean(false);
            else
                return fail(QStringLiteral("Cell %1 holds an invalid boolean").arg(CellName(cellRow, cellColumn)));
        } else if (cellType == "d") {
            const QString iso = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
            QDateTime stamp = QDateTime::fromString(iso, Qt::ISODateWithMs);
            if (!stamp.isValid()) {
                const QTime timeOnly = QTime::fromString(iso, Qt::ISODateWithMs);
                if (!timeOnly.isValid())
                    return fail(QStringLiteral("Cell %1 holds an invalid date").arg(CellName(cellRow, cellColumn)));
                text = TWorkbookText::FormatTime(timeOnly.msecsSinceStartOfDay() / 86400000.0, FLocale);
            } else {
                const double days = double(QDate(1899, 12, 30).daysTo(stamp.date()))
                                    + stamp.time().msecsSinceStartOfDay() / 86400000.0;
                text = iso.contains(u'T') ? TWorkbookText::FormatDateTime(days, FLocale)
                                          : TWorkbookText::FormatDate(days, FLocale);
            }
        } else if (cellType.empty() || cellType == "n") {
            const std::string_view number = Trimmed(raw);
            double serial = 0;
            const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), serial);
            if (ec != std::errc() || ptr != number.data() + number.size() || number.empty() || !std::isfinite(serial))
                return fail(QStringLiteral("Cell %1 holds an invalid number").arg(CellName(cellRow, cellColumn)));
            const TNumberFormatKind kind =
                cellStyle >= 0 && size_t(cellStyle) < FStyles.size() ? FStyles[size_t(cellStyle)] : TNumberFormatKind::Number;
            double days = 0;
            if (kind != TNumberFormatKind::Number && SerialToDays(serial, FDate1904, days)) {
                text = kind == TNumberFormatKind::Date   ? TWorkbookText::FormatDate(days, FLocale)
                       : kind == TNumberFormatKind::Time ? TWorkbookText::FormatTime(days, FLocale)
                                                         : TWorkbookText::FormatDateTime(days, FLocale);
            } else {
                text = TWorkbookText::FormatNumber(serial, FLocale);
            }
        } else {
            return fail(QStringLiteral("Cell %1 has an unknown type \"%2\"")
                            .arg(CellName(cellRow, cellColumn), QString::fromUtf8(cellType.data(), qsizetype(cellType.size()))));
        }
        if (qint64(ACells.size()) >= FMaxCells)
            return fail(QStringLiteral("The worksheet holds more than %1 cells").arg(FMaxCells));
        ACells.push_back({cellRow, cellColumn, std::move(text)});
        return true;
    };

    while (p < end) {
        if (*p != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            const char* stop = lt ? lt : end;
            if (stack.empty()) {
                for (const char* q = p; q < stop; ++q)
                    if (!IsSpace(*q))
                        return malformed(q);
            } else if (valueDepth >= 0 || (textDepth >= 0 && phoneticDepth < 0)) {
                std::string& target = valueDepth >= 0 ? value : inlineText;
                if (!AppendDecoded(target, std::string_view(p, size_t(stop - p))))
                    return malformed(p);
            }
            p = stop;
            continue;
        }
        if (end - p < 2)
            return malformed(p);
        const char next = p[1];
        if (next == '?') {
            const size_t close = std::string_view(p, size_t(end - p)).find("?>");
            if (close == std::string_view::npos)
                return malformed(p);
            p += close + 2;
            continue;
        }
        if (next == '!') {
            const std::string_view rest(p, size_t(end - p));
            if (rest.substr(0, 4) == "<!--") {
                const size_t close = rest.find("-->", 4);
                if (close == std::string_view::npos)
                    return malformed(p);
                p += close + 3;
                continue;
            }
            if (rest.substr(0, 9) == "<![CDATA[") {
                const size_t close = rest.find("]]>", 9);
                if (close == std::string_view::npos || stack.empty())
                    return malformed(p);
                if (valueDepth >= 0 || (textDepth >= 0 && phoneticDepth < 0))
                    (valueDepth >= 0 ? value : inlineText).append(rest.substr(9, close - 9));
                p += close + 3;
                continue;
            }
            return fail(QStringLiteral("The worksheet's XML holds a document type declaration, which is not allowed"));
        }
        if (next == '/') {
            const char* q = p + 2;
            const char* nameStart = q;
            while (q < end && *q != '>' && !IsSpace(*q))
                ++q;
            const std::string_view name(nameStart, size_t(q - nameStart));
            while (q < end && IsSpace(*q))
                ++q;
            if (q >= end || *q != '>' || stack.empty() || stack.back() != name)
                return malformed(p);
            stack.pop_back();
            p = q + 1;
            const int depth = int(stack.size());
            if (depth == valueDepth)
                valueDepth = -1;
            else if (depth == textDepth)
                textDepth = -1;
            else if (depth == phoneticDepth)
                phoneticDepth = -1;
            else if (depth == inlineDepth)
                inlineDepth = -1;
            else if (inCell && depth == sheetDataDepth + 2 && LocalName(name) == "c") {
                if (!finishCell())
                    return false;
            } else if (depth == sheetDataDepth)
                sheetDataDepth = -1;
            continue;
        }

        // A start tag.
        const char* q = p + 1;
        const char* nameStart = q;
        while (q < end && *q != '>' && *q != '/' && !IsSpace(*q))
            ++q;
        const std::string_view name(nameStart, size_t(q - nameStart));
        if (name.empty())
            return malformed(p);
        if (stack.empty() && sawRoot)
            return malformed(p);
        const std::string_view local = LocalName(name);
        const int depth = int(stack.size());
        const bool cellStart = sheetDataDepth >= 0 && depth == sheetDataDepth + 2 && local == "c";
        const bool rowStart = sheetDataDepth >= 0 && depth == sheetDataDepth + 1 && local == "row";
        std::string_view refAttribute;
        std::string_view typeAttribute;
        std::string_view styleAttribute;
        bool hasRef = false;
        bool selfClosing = false;
        for (;;) {
            while (q < end && IsSpace(*q))
                ++q;
            if (q >= end)
                return malformed(p);
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q + 1 >= end || q[1] != '>')
                    return malformed(q);
                selfClosing = true;
                q += 2;
                break;
            }
            const char* attrStart = q;
            while (q < end && *q != '=' && !IsSpace(*q) && *q != '>' && *q != '/')
                ++q;
            const std::string_view attrName(attrStart, size_t(q - attrStart));
            while (q < end && IsSpace(*q))
                ++q;
            if (q >= end || *q != '=' || attrName.empty())
                return malformed(q);
            ++q;
            while (q < end && IsSpace(*q))
                ++q;
            if (q >= end || (*q != '"' && *q != '\''))
                return malformed(q);
            const char quote = *q++;
            const char* valueStart = q;
            const char* close = static_cast<const char*>(std::memchr(q, quote, size_t(end - q)));
            if (!close)
                return malformed(q);
            const std::string_view attrValue(valueStart, size_t(close - valueStart));
            if (std::memchr(valueStart, '<', attrValue.size()))
                return malformed(q);
            q = close + 1;
            if (cellStart || rowStart) {
                if (attrName == "r") {
                    refAttribute = attrValue;
                    hasRef = true;
                } else if (attrName == "t") {
                    typeAttribute = attrValue;
                } else if (attrName == "s") {
                    styleAttribute = attrValue;
                }
            }
        }
        p = q;
        sawRoot = true;

        if (local == "sheetData" && sheetDataDepth < 0 && depth == 1) {
            if (!selfClosing)
                sheetDataDepth = depth;
            row = 0;
        } else if (rowStart) {
            if (hasRef) {
                int number = 0;
                const std::string_view digits = Trimmed(refAttribute);
                const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
                if (ec != std::errc() || ptr != digits.data() + digits.size() || number < 1 || number > MaxSheetRows)
                    return fail(QStringLiteral("The worksheet has an invalid row number \"%1\"")
                                    .arg(QString::fromUtf8(digits.data(), qsizetype(digits.size()))));
                row = number;
            } else {
                if (row >= MaxSheetRows)
                    return fail(QStringLiteral("The worksheet has more rows than a worksheet can hold"));
                ++row;
            }
            column = 0;
        } else if (cellStart) {
            if (hasRef) {
                if (!ParseCellReference(Trimmed(refAttribute), cellRow, cellColumn))
                    return fail(QStringLiteral("The worksheet has an invalid cell reference \"%1\"")
                                    .arg(QString::fromUtf8(refAttribute.data(), qsizetype(refAttribute.size()))));
            } else {
                if (row == 0)
                    row = 1;
                if (column >= MaxSheetColumns)
                    return fail(QStringLiteral("Row %1 has more cells than a worksheet can hold").arg(row));
                cellRow = row;
                cellColumn = column + 1;
            }
            column = cellColumn;
            cellType = typeAttribute;
            cellStyle = 0;
            if (!styleAttribute.empty()) {
                const auto [ptr, ec] =
                    std::from_chars(styleAttribute.data(), styleAttribute.data() + styleAttribute.size(), cellStyle);
                if (ec != std::errc() || ptr != styleAttribute.data() + styleAttribute.size())
                    cellStyle = -1;
            }
            hasValue = false;
            hasInline = false;
            value.clear();
            inlineText.clear();
            inCell = true;
            if (selfClosing) {
                if (!finishCell())
                    return false;
                continue;
            }
        } else if (inCell && depth == sheetDataDepth + 3 && local == "v") {
            hasValue = true;
            value.clear();
            if (!selfClosing)
                valueDepth = depth;
        } else if (inCell && depth == sheetDataDepth + 3 && local == "is") {
            hasInline = true;
            if (!selfClosing)
                inlineDepth = depth;
        } else if (inlineDepth >= 0 && local == "rPh" && phoneticDepth < 0) {
            if (!selfClosing)
                phoneticDepth = depth;
        } else if (inlineDepth >= 0 && phoneticDepth < 0 && local == "t" && textDepth < 0) {
            if (!selfClosing)
                textDepth = depth;
        }
        if (!selfClosing) {
            if (stack.size() > 256)
                return fail(QStringLiteral("The worksheet's XML is nested too deeply"));
            stack.push_back(name);
        }
    }
    if (!stack.empty() || !sawRoot)
        return fail(QStringLiteral("The worksheet's XML ends too early (the file is truncated or corrupt)"));
    return true;
}

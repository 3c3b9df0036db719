/*
 * Splits the text of a compact JSON object into views of its top-level members, so that one can be
 * read, or the object written again, without parsing it whole. Read walks the text once with the
 * scanner and fills the member list; Value and Append work on that list. Read's result must be
 * checked first, because a failed read can leave the members found so far.
 */
#include "TestServer.JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Reads compact JSON from a position; each Skip returns the position after what it read, or -1 when the
// text is not in that form.
class TScanner
{
public:
    explicit TScanner(QByteArrayView AText) : FText(AText) {}

    // Past the end this gives a character that matches no bracket, quote or comma, so the scanning
    // code compares without a bounds check. A negative position is not caught: test a Skip result
    // for -1 first.
    char At(qsizetype APosition) const { return APosition < FText.size() ? FText.at(APosition) : '\0'; }

    // A string from its opening quote; AEscaped tells whether it holds a backslash sequence.
    qsizetype SkipString(qsizetype APosition, bool* AEscaped = nullptr) const
    {
        for (qsizetype at = APosition + 1; at < FText.size(); ++at) {
            const char c = FText.at(at);
            if (c == '"')
                return at + 1;
            if (c == '\\') {
                if (AEscaped)
                    *AEscaped = true;
                // Steps over the escaped character, so that the quote in a\"b does not end the
                // string.
                ++at;
            }
        }
        return -1;
    }

    // A value of any kind; ADetail (when given) tells whether it is an array of objects or an empty array.
    qsizetype SkipValue(qsizetype APosition, int ADepth, bool* ADetail = nullptr) const
    {
        // Bounds the recursion: Read starts members at depth 1, and a value at depth 257 makes the
        // whole read fail.
        if (ADepth > MaxDepth)
            return -1;
        const char c = At(APosition);
        if (c == '"')
            return SkipString(APosition);
        if (c == '{' || c == '[')
            return SkipContainer(APosition, ADepth, ADetail);
        qsizetype at = APosition;
        // Numbers, true, false and null run up to the next comma or closing bracket; their
        // spelling is not checked, but an empty value gives -1.
        while (at < FText.size() && !IsEnd(FText.at(at)))
            ++at;
        return at > APosition ? at : -1;
    }

private:
    static constexpr int MaxDepth = 256;
    static bool IsEnd(char AChar) { return AChar == ',' || AChar == '}' || AChar == ']'; }

    qsizetype SkipContainer(qsizetype APosition, int ADepth, bool* ADetail) const
    {
        const bool array = At(APosition) == '[';
        const char close = array ? ']' : '}';
        bool allObjects = true;
        qsizetype at = APosition + 1;
        // An empty container skips the loop with allObjects still true, which is how [] comes to
        // count as a list of records.
        if (At(at) != close) {
            for (;;) {
                if (!array) {
                    if (At(at) != '"' || (at = SkipString(at)) < 0 || At(at) != ':')
                        return -1;
                    ++at;
                }
                // Looks at the item's first character before it is skipped: in [{"a":1},2] the 2
                // clears the flag for good.
                allObjects = allObjects && At(at) == '{';
                if ((at = SkipValue(at, ADepth + 1)) < 0)
                    return -1;
                if (At(at) != ',')
                    break;
                ++at;
            }
            if (At(at) != close)
                return -1;
        }
        if (ADetail)
            *ADetail = array && allObjects;
        return at + 1;
    }

    QByteArrayView FText;
};

bool IsPlainAscii(QByteArrayView AText)
{
    // Find compares keys as Latin-1, where a UTF-8 character of several bytes would read as
    // several characters.
    for (const char c : AText)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\')
            return false;
    return true;
}

// A member's value as QJsonDocument reads it.
QJsonValue ValueOf(QByteArrayView AValue)
{
    if (AValue == "true")
        return true;
    if (AValue == "false")
        return false;
    if (AValue == "null")
        return QJsonValue(QJsonValue::Null);
    if (AValue.size() >= 2 && AValue.front() == '"' && !AValue.contains('\\'))
        return QString::fromUtf8(AValue.sliced(1, AValue.size() - 2));
    // The array brackets are needed because QJsonDocument takes only an array or an object at the
    // top: 12.5 is parsed as [12.5].
    const QByteArray wrapped = '[' + AValue.toByteArray() + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

} // namespace

bool TTestJsonMembers::Read(const QByteArray& AText)
{
    FText = AText;
    FMembers.clear();
    const TScanner scanner(FText);
    if (scanner.At(0) != '{')
        return false;
    qsizetype at = 1;
    if (scanner.At(at) == '}')
        return at + 1 == FText.size();
    for (;;) {
        TMember member;
        const qsizetype start = at;
        bool escaped = false;
        if (scanner.At(at) != '"' || (at = scanner.SkipString(at, &escaped)) < 0 || scanner.At(at) != ':')
            return false;
        // In {"Id":7} start is 1 and at is 5, so the key is the 2 characters from 2, the value is
        // 7 and Text is "Id":7.
        member.Key = FText.sliced(start + 1, at - start - 2);
        if (escaped || !IsPlainAscii(member.Key))
            return false;
        const qsizetype value = ++at;
        if ((at = scanner.SkipValue(at, 1, &member.Detail)) < 0)
            return false;
        member.Value = FText.sliced(value, at - value);
        member.Text = FText.sliced(start, at - start);
        FMembers.append(member);
        if (scanner.At(at) == '}')
            return at + 1 == FText.size();
        if (scanner.At(at) != ',')
            return false;
        ++at;
    }
}

const TTestJsonMembers::TMember* TTestJsonMembers::Find(const QString& AField) const
{
    const QString field = AField.trimmed();
    // Two passes, so an exact name wins even when a member differing only in case comes before it.
    for (const TMember& member : FMembers)
        if (QLatin1StringView(member.Key) == field)
            return &member;
    for (const TMember& member : FMembers)
        if (QLatin1StringView(member.Key).compare(field, Qt::CaseInsensitive) == 0)
            return &member;
    return nullptr;
}

QJsonValue TTestJsonMembers::Value(const QString& AField) const
{
    const TMember* member = Find(AField);
    return member ? ValueOf(member->Value) : QJsonValue(QJsonValue::Undefined);
}

void TTestJsonMembers::Append(QByteArray& AOut, bool AWithoutDetails) const
{
    AOut += '{';
    bool first = true;
    for (const TMember& member : FMembers) {
        if (AWithoutDetails && member.Detail)
            continue;
        if (!first)
            AOut += ',';
        AOut += member.Text;
        first = false;
    }
    AOut += '}';
}

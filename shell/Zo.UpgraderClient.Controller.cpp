/*
 * Sends the two upgrade requests and interprets the texts that go with them: version numbers and
 * the file name of a download. Both requests start from UpgraderRequest, which removes the shared
 * hooks so that callers can read the status themselves. The text functions use no network or
 * shared state, and they answer unusable input with an empty name or false instead of raising.
 */
#include "Zo.UpgraderClient.Controller.h"

#include "Zo.RestClient.h"
#include "Zo.UpgraderClient.Consts.h"

#include <QList>
#include <QStringDecoder>

#include <cctype>
#include <optional>

namespace {

// The shared after-hook turns each status from 400 up into an exception, so with it Validate could
// not return 409.
THttpRequest UpgraderRequest()
{
    THttpRequest request = TRestClient::New();
    request.OnBeforeExecute({}).OnAfterExecute({}).Resource(QStringLiteral("/upgrader"));
    return request;
}

// An extended parameter value: charset'language'percent-encoded octets. Only UTF-8 and ISO-8859-1 are
// read; anything else, or a bad escape, gives none.
std::optional<QString> DecodeExtendedValue(const QByteArray& AValue)
{
    // For "UTF-8''a%20b.exe" the quotes are at 5 and 6: the charset is "utf-8", the language is
    // empty and the rest decodes to "a b.exe".
    const qsizetype first = AValue.indexOf('\'');
    const qsizetype second = first < 0 ? -1 : AValue.indexOf('\'', first + 1);
    if (second < 0)
        return std::nullopt;
    const QByteArray charset = AValue.left(first).toLower();
    const QByteArray encoded = AValue.mid(second + 1);
    QByteArray octets;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            octets.append(encoded[i]);
            continue;
        }
        // Both digits must lie inside the value, so a "%4" at its end gives none.
        if (i + 2 >= encoded.size() || !isxdigit(static_cast<unsigned char>(encoded[i + 1]))
            || !isxdigit(static_cast<unsigned char>(encoded[i + 2])))
            return std::nullopt;
        octets.append(static_cast<char>(encoded.mid(i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    // The octets are decoded only when complete, since one UTF-8 character may span several
    // escapes, such as "%C3%A9".
    if (charset == "utf-8") {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(octets);
        // Decoding happens when the result becomes a QString, so the error state must be read
        // after that line.
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    if (charset == "iso-8859-1")
        return QString::fromLatin1(octets);
    return std::nullopt;
}

} // namespace

int TUpgraderClientController::Validate(const QString& AVersion)
{
    return UpgraderRequest().AddParam(QStringLiteral("version"), AVersion).Post().StatusCode();
}

THttpResponse TUpgraderClientController::Download(const QString& AAppName)
{
    // The installer may be larger than the answers of the record routes: its own limit, counted as it arrives.
    return UpgraderRequest()
        .AddParam(QStringLiteral("appname"), AAppName)
        .MaxResponseSize(TUpgraderClientConsts::MaxDownloadSize)
        .Get();
}

QString TUpgraderClientController::FileNameFromContentDisposition(const QString& AHeaderValue)
{
    // The lambdas below share the position "at" and move it forward, so the order of their calls
    // is the grammar being read.
    const QByteArray header = AHeaderValue.toUtf8();
    const qsizetype size = header.size();
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < size && (header[at] == ' ' || header[at] == '\t'))
            ++at;
    };
    const auto isTokenChar = [](char AChar) {
        // "*" is not among the separators, so "filename*" is read as one name.
        return AChar > 32 && AChar < 127 && !QByteArray("()<>@,;:\\\"/[]?={}").contains(AChar);
    };
    const auto token = [&] {
        const qsizetype start = at;
        while (at < size && isTokenChar(header[at]))
            ++at;
        return header.mid(start, at - start);
    };
    // A quoted string from its opening quote; false when it is not closed.
    const auto quoted = [&](QByteArray& AValue) {
        for (++at; at < size; ++at) {
            if (header[at] == '"') {
                ++at;
                return true;
            }
            // The backslash is dropped and the next character taken as it is, so an escaped quote
            // doesn't end the string.
            if (header[at] == '\\' && at + 1 < size)
                ++at;
            AValue.append(header[at]);
        }
        return false;
    };

    skipSpace();
    if (token().isEmpty())
        return {}; // no disposition type
    std::optional<QString> plain;
    std::optional<QString> extended;
    while (true) {
        skipSpace();
        if (at >= size || header[at] != ';')
            break;
        ++at;
        skipSpace();
        const QByteArray name = token().toLower();
        skipSpace();
        if (name.isEmpty() || at >= size || header[at] != '=')
            break; // malformed: what was read so far counts
        ++at;
        skipSpace();
        QByteArray value;
        if (at < size && header[at] == '"') {
            // A string without its closing quote is dropped and ends the reading; parameters read
            // earlier still count.
            if (!quoted(value))
                break;
        } else {
            value = token();
        }
        // The first "filename" wins over later ones. A "filename*" that could not be decoded
        // leaves its place open for a later one.
        if (name == "filename" && !plain)
            plain = QString::fromUtf8(value);
        else if (name == "filename*" && !extended)
            extended = DecodeExtendedValue(value);
    }
    // An extended name that is absent, undecodable or empty falls back to the plain one.
    if (extended && !extended->isEmpty())
        return *extended;
    return plain.value_or(QString());
}

bool TUpgraderClientController::IsNewerVersion(const QString& ACandidate, const QString& ACurrent)
{
    const auto parts = [](const QString& AVersion, bool& AOk) {
        QList<qint64> result;
        AOk = !AVersion.isEmpty();
        for (const QString& part : AVersion.split(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 number = part.toLongLong(&ok);
            // A leading "+" is refused separately because toLongLong accepts it as part of a
            // number.
            AOk = AOk && ok && number >= 0 && !part.startsWith(QLatin1Char('+'));
            result.append(number);
        }
        return result;
    };
    bool candidateOk = false;
    bool currentOk = false;
    QList<qint64> candidate = parts(ACandidate.trimmed(), candidateOk);
    QList<qint64> current = parts(ACurrent.trimmed(), currentOk);
    if (!candidateOk || !currentOk)
        return false;
    // Lists compare part by part, and a longer list beats its own prefix; without the zeros
    // "2.1.0" would count as newer than "2.1".
    while (candidate.size() < current.size())
        candidate.append(0);
    while (current.size() < candidate.size())
        current.append(0);
    // The parts compare as numbers, so "2.10" is newer than "2.9".
    return candidate > current;
}

QString TUpgraderClientController::SafeFileName(const QString& AFileName)
{
    // With neither separator both searches give -1, and the name is then taken from position 0,
    // whole. "a/b\c.exe" gives "c.exe", and "a/" gives an empty name.
    const qsizetype slash = std::max(AFileName.lastIndexOf(QLatin1Char('/')), AFileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = AFileName.mid(slash + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // One control character rejects the whole name instead of being removed from it.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return {};
    return name;
}

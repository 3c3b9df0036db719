/*
 * Converts bytes to Base64 text in lines and back, and converts texts by way of their UTF-8 bytes.
 * The text routines wrap the byte routines: Encode makes UTF-8 and hands it to EncodeBytes, while
 * Decode takes the bytes from DecodeBytes and then checks them as UTF-8. StrictBase64 stands in
 * front of Qt's decoder and gives each refusal its own reason. TryDecode relies on these refusals
 * being EHashBase64DecodeException.
 */
#include "Zo.Hash.Base64.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

QString EncodeErrorPrefix() { return QStringLiteral("Error encoding base64 string: "); }
QString DecodeErrorPrefix() { return QStringLiteral("Error decoding base64 string: "); }

constexpr bool IsBase64Char(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// The value's Base64 characters without line breaks, checked; throws with the reason otherwise.
QByteArray StrictBase64(const QString& AValue)
{
    QByteArray data;
    data.reserve(AValue.size());
    for (const QChar c : AValue) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n')
            continue;
        if (!IsBase64Char(u) && u != u'=')
            throw EHashBase64DecodeException(DecodeErrorPrefix() + QStringLiteral("invalid character in Base64 text"));
        // The cast loses nothing, as the check above lets only ASCII characters through.
        data.append(static_cast<char>(u));
    }
    if (data.size() % 4 != 0)
        throw EHashBase64DecodeException(DecodeErrorPrefix()
                                         + QStringLiteral("Base64 text length is not a multiple of 4"));
    // Padding: at most two "=", only at the very end.
    const qsizetype firstPad = data.indexOf('=');
    // "QQ==" has its first "=" at index 2, so 2 characters remain and both are "=". "QQ=Q" also
    // leaves 2 but counts one "=", and "Q=Q=" leaves 3, so both are refused.
    if (firstPad >= 0) {
        const qsizetype pads = data.size() - firstPad;
        if (pads > 2 || data.count('=') != pads)
            throw EHashBase64DecodeException(DecodeErrorPrefix() + QStringLiteral("invalid Base64 padding"));
    }
    return data;
}

} // namespace

QString THashBase64::EncodeBytes(const QByteArray& ABytes)
{
    const QByteArray plain = ABytes.toBase64();
    QString result;
    // Two extra characters per line break: 100 characters become lines of 76 and 24, and 100 / 76
    // * 2 reserves the 2 for the one break.
    result.reserve(plain.size() + plain.size() / LineLength * 2);
    for (qsizetype at = 0; at < plain.size(); at += LineLength) {
        if (at > 0)
            result += QStringLiteral("\r\n");
        result += QLatin1StringView(plain.constData() + at, std::min<qsizetype>(LineLength, plain.size() - at));
    }
    return result;
}

QByteArray THashBase64::DecodeBytes(const QString& AValue)
{
    const QByteArray data = StrictBase64(AValue);
    auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw EHashBase64DecodeException(DecodeErrorPrefix() + QStringLiteral("invalid Base64 text"));
    return std::move(decoded.decoded);
}

QString THashBase64::Encode(const QString& AValue)
{
    // A lone surrogate has no UTF-8 form; it is refused rather than silently replaced.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(AValue);
    if (encoder.hasError())
        throw EHashBase64EncodeException(EncodeErrorPrefix() + QStringLiteral("text is not valid UTF-16"));
    return EncodeBytes(bytes);
}

QString THashBase64::Decode(const QString& AValue)
{
    const QByteArray bytes = DecodeBytes(AValue);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoder returns a lazy result; storing it in a QString runs the conversion, so hasError
    // has to be asked afterwards. Being stateless, it also reports a sequence cut off at the end.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw EHashBase64DecodeException(DecodeErrorPrefix() + QStringLiteral("decoded bytes are not valid UTF-8"));
    return text;
}

bool THashBase64::TryDecode(const QString& AValue, QString& AResult)
{
    try {
        AResult = Decode(AValue);
        return true;
    } catch (const EHashBase64DecodeException&) {
        return false;
    }
}

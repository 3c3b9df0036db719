/*
 * Turns the test server's data into the bytes that travel over HTTP and back. A query parameter
 * comes in through percent-decoding, then Base64, then a JSON parse, and goes out through the same
 * layers in reverse; input that fails a layer ends the request with an ETestServerError carrying
 * status 400. Error bodies are built from such a status, class name and message map. For long
 * lists, a row writer appends JSON text straight to a buffer, with names prepared once, instead of
 * building an object per row. The row writer carries state from one call to the next, whereas the
 * TTestServerWire functions work on their arguments alone.
 */
#include "TestServer.Wire.h"

#include <QCborValue>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <cmath>

// The details are kept twice: as UTF-8 text for what() and as the QString that Details exposes.
ETestServerError::ETestServerError(int AStatus, const QString& AErrorClass, const QString& ADetails,
                                   const QMap<QString, QString>& AMessages)
    : std::runtime_error(ADetails.toStdString()),
      Status(AStatus),
      ErrorClass(AErrorClass),
      Details(ADetails),
      Messages(AMessages)
{}

QString TestErrorClassOf(int AStatus)
{
    switch (AStatus) {
    case 400:
        return QStringLiteral("EBadRequestException");
    case 401:
        return QStringLiteral("EUnauthorizedException");
    case 403:
        return QStringLiteral("EForbiddenException");
    case 404:
        return QStringLiteral("ENotFoundException");
    case 405:
        return QStringLiteral("EMethodNotAllowedException");
    case 409:
        return QStringLiteral("EConflictException");
    case 414:
        return QStringLiteral("EUriTooLongException");
    case 422:
        return QStringLiteral("EBusinessException");
    case 503:
        return QStringLiteral("EServiceUnavailableException");
    case 504:
        return QStringLiteral("EGatewayTimeoutException");
    default:
        // Statuses without a name of their own fall into two groups: 502 gives
        // EInternalServerException, 418 gives EHttpException.
        return AStatus >= 500 ? QStringLiteral("EInternalServerException") : QStringLiteral("EHttpException");
    }
}

// Does not return: the class name is derived from the status, so callers give only the number and
// the text.
void ThrowStatus(int AStatus, const QString& ADetails, const QMap<QString, QString>& AMessages)
{
    throw ETestServerError(AStatus, TestErrorClassOf(AStatus), ADetails, AMessages);
}

void ThrowBadRequest(const QString& ADetails) { ThrowStatus(400, ADetails); }

// The details are cut to 300 characters, which bounds the message when it quotes text from a
// request.
void ThrowNotFound(const QString& ADetails) { ThrowStatus(404, ADetails.left(300)); }

void ThrowMethodNotAllowed(const QString& AMethod, const QString& APath)
{
    // Both texts go into one arg() call, so a "%2" inside the method is not taken for a
    // placeholder, as it would be with chained calls.
    ThrowStatus(405, QStringLiteral("Method %1 is not allowed on %2").arg(AMethod.left(20), APath.left(200)));
}

namespace {

// The value 0 to 15 of a hex digit in either case, or -1 for any other character; PercentDecode
// relies on the negative value to detect a bad escape.
int HexValue(char AChar)
{
    if (AChar >= '0' && AChar <= '9')
        return AChar - '0';
    if (AChar >= 'a' && AChar <= 'f')
        return AChar - 'a' + 10;
    if (AChar >= 'A' && AChar <= 'F')
        return AChar - 'A' + 10;
    return -1;
}

} // namespace

// Returns an empty array on a bad escape, which looks the same as decoding empty input; only AOk
// tells them apart. AOk may be null.
QByteArray TTestServerWire::PercentDecode(const QByteArray& AValue, bool APlusAsSpace, bool* AOk)
{
    QByteArray result;
    result.reserve(AValue.size());
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const char c = AValue.at(i);
        if (c == '%') {
            // An escape cut short by the end of the text counts as invalid: for "%4" the low digit
            // is -1.
            const int high = i + 1 < AValue.size() ? HexValue(AValue.at(i + 1)) : -1;
            const int low = i + 2 < AValue.size() ? HexValue(AValue.at(i + 2)) : -1;
            if (high < 0 || low < 0) {
                if (AOk)
                    *AOk = false;
                return {};
            }
            // For "%4A" this is 4 * 16 + 10 = 74, the letter J. The index then moves past the two
            // digits, and the loop steps over the last of them.
            result.append(char(high * 16 + low));
            i += 2;
        } else if (c == '+' && APlusAsSpace) {
            result.append(' ');
        } else {
            result.append(c);
        }
    }
    if (AOk)
        *AOk = true;
    return result;
}

// Escapes everything but ASCII letters and digits, so the Base64 characters '+', '/' and '='
// become %2B, %2F and %3D. A byte grows to three at most, hence the reserved size.
QByteArray TTestServerWire::PercentEncode(const QByteArray& AValue)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(AValue.size() * 3);
    for (const char c : AValue) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be negative and
        // index outside the digits.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
            result.append(c);
        } else {
            result.append('%');
            result.append(digits[u >> 4]);
            result.append(digits[u & 0x0F]);
        }
    }
    return result;
}

// Breaks the Base64 text into lines of 76 characters with CR LF between them and none after the
// last: 60 bytes give 80 characters, written as lines of 76 and 4.
QByteArray TTestServerWire::Base64Lines(const QByteArray& AValue)
{
    const QByteArray plain = AValue.toBase64();
    QByteArray result;
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i > 0)
            result.append("\r\n");
        result.append(plain.mid(i, 76));
    }
    return result;
}

// Line breaks are dropped before decoding, which accepts what Base64Lines produces. AResult is
// written only on success.
bool TTestServerWire::DecodeBase64(const QByteArray& AValue, QByteArray& AResult)
{
    QByteArray compact;
    compact.reserve(AValue.size());
    for (const char c : AValue)
        if (c != '\r' && c != '\n')
            compact.append(c);
    // Qt's decoder tolerates missing padding, so the length is checked here: "QQ==" decodes to the
    // letter A, "QQ" is refused.
    if (compact.size() % 4 != 0)
        return false;
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    AResult = *decoded;
    return true;
}

// A blank value, or one whose decoded text is blank, means no parameters and gives an empty
// object. Anything else must pass every layer and be a JSON object; an array is refused.
QJsonObject TTestServerWire::DecodeParam(const QByteArray& AValue)
{
    if (AValue.trimmed().isEmpty())
        return {};
    bool ok = false;
    // A '+' is kept as it is, because it is a Base64 digit here and not an encoded space.
    const QByteArray base64 = PercentDecode(AValue, false, &ok);
    if (!ok)
        ThrowBadRequest(QStringLiteral("Querying params error: Decoding, invalid percent-encoding"));
    QByteArray json;
    if (!DecodeBase64(base64, json))
        ThrowBadRequest(QStringLiteral("Querying params error: Decoding, invalid Base64 text"));
    if (json.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        ThrowBadRequest(QStringLiteral("Querying params error: Decoding, %1").arg(error.errorString()));
    if (!document.isObject())
        ThrowBadRequest(QStringLiteral("Querying params error: Decoding, the value is not a JSON object"));
    return document.object();
}

QByteArray TTestServerWire::EncodeParam(const QJsonObject& AObject)
{
    // The line breaks of the Base64 text are escaped too, as %0D%0A; DecodeParam restores them and
    // DecodeBase64 drops them.
    return PercentEncode(Base64Lines(Compact(AObject)));
}

QByteArray TTestServerWire::RestMessage(int AStatus, const QString& AErrorClass, const QString& ADetails,
                                        const QString& AMethod, const QString& AResource, const QString& ARequestId,
                                        const QMap<QString, QString>& AMessages)
{
    QJsonObject messages;
    for (auto it = AMessages.cbegin(); it != AMessages.cend(); ++it)
        messages.insert(it.key(), it.value());
    // QJsonObject keeps its keys sorted, so the order of these inserts does not show in the
    // output.
    QJsonObject body;
    body.insert(QStringLiteral("Timestamp"), NowIsoText());
    body.insert(QStringLiteral("ErrorClass"), AErrorClass);
    body.insert(QStringLiteral("ErrorDetails"), ADetails);
    body.insert(QStringLiteral("HttpStatus"), AStatus);
    body.insert(QStringLiteral("HttpMethod"), AMethod);
    body.insert(QStringLiteral("HttpResource"), AResource);
    body.insert(QStringLiteral("HttpRequestId"), ARequestId);
    body.insert(QStringLiteral("Messages"), messages);
    return Compact(body);
}

// Accepts exactly yyyy-MM-ddTHH:mm:ss, with or without .zzz, and an optional final Z. The Z is
// dropped without any zone conversion. ADate and ATime change only when the result is true.
bool TTestServerWire::ParsePlainIso(QStringView AText, QDate& ADate, QTime& ATime)
{
    qsizetype length = AText.size();
    if (length > 0 && AText.at(length - 1) == QLatin1Char('Z'))
        --length;
    // 19 characters are the form up to the seconds, 23 add the dot and three digits; this also
    // keeps the index below inside the form.
    if (length != 19 && length != 23)
        return false;
    // Digits where the form has them, its separators elsewhere.
    static const char form[] = "dddd-dd-ddTdd:dd:dd.ddd";
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = AText.at(i).unicode();
        if (form[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(form[i]))
            return false;
    }
    // Needs no check of its own, since the loop above has proved that these places hold digits.
    const auto number = [&AText](qsizetype AFrom, qsizetype ACount) {
        int value = 0;
        for (qsizetype i = AFrom; i < AFrom + ACount; ++i)
            value = value * 10 + (AText.at(i).unicode() - u'0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), length == 23 ? number(20, 3) : 0);
    // The form alone lets through values such as 2023-02-30 or hour 25; they fail here.
    if (!date.isValid() || !time.isValid())
        return false;
    ADate = date;
    ATime = time;
    return true;
}

QString TTestServerWire::NowIsoText()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

// 16 bytes from the system's random generator, written as 32 lower-case hex digits. Uniqueness
// rests on the 128 random bits; nothing is looked up.
QString TTestServerWire::NewSlug()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

QByteArray TTestServerWire::Compact(const QJsonObject& AObject)
{
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact);
}

namespace {

// A text as QJsonDocument writes it: '"', '\\' and the control characters escaped (\b \f \n \r \t or
// \u00XX), everything else as UTF-8, a lone surrogate as \uXXXX.
void AppendJsonText(QByteArray& AOut, const QString& AText)
{
    static const char digits[] = "0123456789abcdef";
    AOut += '"';
    const qsizetype size = AText.size();
    const QChar* chars = AText.constData();
    // Most texts need no escape: then all of it at once.
    if (std::none_of(chars, chars + size, [](QChar AChar) {
            const char16_t c = AChar.unicode();
            return c < 0x20 || c == u'"' || c == u'\\' || QChar::isSurrogate(c);
        }))
    {
        AOut += AText.toUtf8();
        AOut += '"';
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80) {
            // Both halves of a surrogate pair must be converted together, as neither has a UTF-8
            // form alone; the extra step then skips the low half.
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1].unicode())) {
                AOut += QStringView(chars + i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(c)) {
                AOut += "\\u";
                AOut += digits[(c >> 12) & 0xf];
                AOut += digits[(c >> 8) & 0xf];
                AOut += digits[(c >> 4) & 0xf];
                AOut += digits[c & 0xf];
            } else {
                AOut += QStringView(chars + i, 1).toUtf8();
            }
            continue;
        }
        switch (c) {
        case u'"':
            AOut += "\\\"";
            break;
        case u'\\':
            AOut += "\\\\";
            break;
        case u'\b':
            AOut += "\\b";
            break;
        case u'\f':
            AOut += "\\f";
            break;
        case u'\n':
            AOut += "\\n";
            break;
        case u'\r':
            AOut += "\\r";
            break;
        case u'\t':
            AOut += "\\t";
            break;
        default:
            if (c < 0x20) {
                AOut += "\\u00";
                AOut += digits[c >> 4];
                AOut += digits[c & 0xf];
            } else {
                AOut += char(c);
            }
        }
    }
    AOut += '"';
}

void AppendJsonValue(QByteArray& AOut, const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Bool:
        AOut += AValue.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // A QJsonValue keeps a whole number as an integer, as the writer then writes it.
        const QCborValue value = QCborValue::fromJsonValue(AValue);
        if (value.isInteger())
            AOut += QByteArray::number(value.toInteger());
        else if (std::isfinite(value.toDouble()))
            AOut += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            AOut += "null";
        break;
    }
    case QJsonValue::String:
        AppendJsonText(AOut, AValue.toString());
        break;
    default:
        // QJsonDocument takes only an array or object, so the value is wrapped in an array and the
        // brackets are cut off again: "[null]" becomes "null".
        AOut += QJsonDocument(QJsonArray{AValue}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    }
}

} // namespace

// Prepares the fixed text in front of each value. For names Name, Id, Slug with Slug omitted,
// FOrder becomes 1, 0 and the prefixes are {"Id": and ,"Name":. At least one name must remain,
// because the opening brace is part of the first prefix.
TTestRowWriter::TTestRowWriter(const QStringList& ANames, const QStringList& AOmitted)
{
    // QJsonObject's own order of these names.
    QJsonObject order;
    // The number stored is the place in ANames, counted with the omitted names, so it can index a
    // full row of values. A repeated name keeps its last place.
    for (qsizetype i = 0; i < ANames.size(); ++i)
        if (!AOmitted.contains(ANames.at(i)))
            order.insert(ANames.at(i), static_cast<qint64>(i));
    for (auto it = order.constBegin(); it != order.constEnd(); ++it) {
        FOrder.append(it.value().toInteger());
        QByteArray prefix = FPrefixes.isEmpty() ? "{" : ",";
        AppendJsonText(prefix, it.key());
        prefix += ':';
        FPrefixes.append(prefix);
    }
}

// AValues follows the order of the constructor's ANames, omitted ones included, and must reach the
// highest place in FOrder. Rows are separated by commas through FFirst, so a writer serves one
// list; the brackets around the list are the caller's.
void TTestRowWriter::Append(QByteArray& AOut, const QList<QJsonValue>& AValues)
{
    if (!FFirst)
        AOut += ',';
    FFirst = false;
    for (qsizetype i = 0; i < FOrder.size(); ++i) {
        AOut += FPrefixes.at(i);
        AppendJsonValue(AOut, AValues.at(FOrder.at(i)));
    }
    AOut += '}';
}

QByteArray TTestServerWire::Gzip(const QByteArray& AData)
{
    // Zeroed members make zlib use its own allocation functions.
    z_stream stream{};
    // Window bits 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: the compressor did not start");
    // deflateBound gives the largest possible output for this stream's settings, so the single
    // deflate call below has room to finish. It must follow deflateInit2, whose settings it reads.
    QByteArray result(qsizetype(deflateBound(&stream, uLong(AData.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
    stream.avail_in = uInt(AData.size());
    stream.next_out = reinterpret_cast<Bytef*>(result.data());
    stream.avail_out = uInt(result.size());
    const int status = deflate(&stream, Z_FINISH);
    // Freed before the status is checked, so the failing path releases the compressor as well;
    // total_out stays readable in the structure.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("gzip: the compressor failed");
    result.truncate(qsizetype(stream.total_out));
    return result;
}

/*
 * Interleaves the Base64 form of a text with random characters, and reads it back by dropping
 * them, with errors from the Base64 step raised again as this pair's own exceptions.
 */
#include "Zo.Hash.Random.h"

#include "Zo.Functions.h"
#include "Zo.Hash.Base64.h"

QString THashRandom::Encode(const QString& AValue)
{
    if (IsEmptyText(AValue))
        return QString();
    try {
        const QString base64 = THashBase64::Encode(AValue);
        QString result;
        result.reserve(base64.size() * 2);
        for (const QChar c : base64) {
            result += RandomChar(false);
            result += c;
        }
        return result;
    } catch (const std::exception& e) {
        throw EHashRandomEncodeException(QStringLiteral("Error encoding random string: ")
                                         + QString::fromUtf8(e.what()));
    }
}

QString THashRandom::Decode(const QString& AValue)
{
    if (IsEmptyText(AValue))
        return QString();
    try {
        QString base64;
        base64.reserve(AValue.size() / 2);
        // Index 1 is position 2, the first character that counts: "aQbQc=d=" gives "QQ==", which
        // decodes to "A".
        for (qsizetype i = 1; i < AValue.size(); i += 2)
            base64 += AValue[i];
        return THashBase64::Decode(base64);
    } catch (const std::exception& e) {
        throw EHashRandomDecodeException(QStringLiteral("Error decoding random string: ")
                                         + QString::fromUtf8(e.what()));
    }
}

#pragma once

#include "Zo.Hash.Exceptions.h"

#include <QByteArray>
#include <QString>

// MIME Base64 (RFC 2045 alphabet) of texts, as their UTF-8 bytes, with CR LF between lines of 76
// characters.
//
// Decoding is strict: after CR and LF are removed the value must consist of whole groups of four
// characters of the alphabet, with "=" padding only at its end, and the bytes must be valid UTF-8.
// Anything else raises EHashBase64DecodeException, so a caller can tell a value that decodes from one
// that does not.
class THashBase64
{
public:
    THashBase64() = delete;

    static QString Encode(const QString& AValue);
    // The text whose UTF-8 bytes the value holds; raises EHashBase64DecodeException when the value is
    // not strict Base64 or its bytes are not valid UTF-8.
    static QString Decode(const QString& AValue);
    // The same as Decode, with false in place of the error (AResult is then left as it was).
    static bool TryDecode(const QString& AValue, QString& AResult);

    // The byte forms: Base64 of any bytes (same line breaks) and strict decoding back to bytes.
    static QString EncodeBytes(const QByteArray& ABytes);
    static QByteArray DecodeBytes(const QString& AValue);

    static constexpr int LineLength = 76;
};

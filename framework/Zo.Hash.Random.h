#pragma once

#include "Zo.Hash.Exceptions.h"

#include <QString>

// The keyless scramble of short texts: the Base64 form of the text (as THashBase64 writes it, line
// breaks included) with one random letter or digit before each of its characters. It hides nothing from
// anyone who knows the rule; the rule alone reads it back.
class THashRandom
{
public:
    THashRandom() = delete;

    // The empty text for a text that is empty after trimming; else exactly twice as long as its Base64.
    // Raises EHashRandomEncodeException when the text cannot be encoded.
    static QString Encode(const QString& AValue);
    // The characters at even positions (from 1), Base64-decoded strictly; a last character at an odd
    // position is ignored. Raises EHashRandomDecodeException when they do not decode.
    static QString Decode(const QString& AValue);
};

#include "Zo.Workbook.XlsCrypt.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace {

enum : quint16 {
    CryptRecEof = 0x000A,
    CryptRecFilePass = 0x002F,
    CryptRecBoundSheet = 0x0085,
    CryptRecInterfaceHdr = 0x00E1,
    CryptRecRrdHead = 0x0138,
    CryptRecUsrExcl = 0x0194,
    CryptRecFileLock = 0x0195,
    CryptRecRrdInfo = 0x0196,
    CryptRecBof = 0x0809,
};

constexpr qint64 CryptBlockSize = 1024;
constexpr quint32 CryptAlgRc4 = 0x6801;
constexpr quint32 CryptAlgSha1 = 0x8004;

inline quint16 CryptGet16(const char* AData) { return quint16(uchar(AData[0]) | (uchar(AData[1]) << 8)); }
inline quint32 CryptGet32(const char* AData)
{
    return quint32(CryptGet16(AData)) | (quint32(CryptGet16(AData + 2)) << 16);
}

QByteArray CryptLe32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((AValue >> (8 * i)) & 0xFF);
    return bytes;
}

// The password that office programs use when the user gave none, as UTF-16LE.
QByteArray DefaultPasswordUtf16()
{
    const QString password = QStringLiteral("VelvetSweatshop");
    QByteArray bytes;
    for (const QChar c : password) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

class TRc4
{
public:
    void Init(const QByteArray& AKey)
    {
        for (int i = 0; i < 256; ++i)
            FState[size_t(i)] = uchar(i);
        uchar j = 0;
        for (int i = 0; i < 256; ++i) {
            j = uchar(j + FState[size_t(i)] + uchar(AKey[i % AKey.size()]));
            std::swap(FState[size_t(i)], FState[j]);
        }
        FI = 0;
        FJ = 0;
    }

    uchar Next()
    {
        FI = uchar(FI + 1);
        FJ = uchar(FJ + FState[FI]);
        std::swap(FState[FI], FState[FJ]);
        return FState[uchar(FState[FI] + FState[FJ])];
    }

    QByteArray Apply(QByteArray AData)
    {
        for (char& c : AData)
            c = char(uchar(c) ^ Next());
        return AData;
    }

private:
    std::array<uchar, 256> FState{};
    uchar FI = 0;
    uchar FJ = 0;
};

using TBlockKey = std::function<QByteArray(quint32 ABlock)>;

// Office binary RC4: MD5 of the password, cut to 40 bits, hashed 16 times over with the salt, cut again;
// each block's key is the MD5 of that and the block number.
TBlockKey StandardRc4Key(const QByteArray& APassword, const QByteArray& ASalt)
{
    const QByteArray truncated = QCryptographicHash::hash(APassword, QCryptographicHash::Md5).left(5);
    QByteArray buffer;
    for (int i = 0; i < 16; ++i)
        buffer += truncated + ASalt;
    const QByteArray intermediate = QCryptographicHash::hash(buffer, QCryptographicHash::Md5).left(5);
    return [intermediate](quint32 ABlock) {
        return QCryptographicHash::hash(intermediate + CryptLe32(ABlock), QCryptographicHash::Md5);
    };
}

// CryptoAPI RC4: SHA-1 of the salt and the password; each block's key is the first AKeyBits of the SHA-1
// of that and the block number, a 40-bit key padded with zeros to 128 bits.
TBlockKey CryptoApiRc4Key(const QByteArray& APassword, const QByteArray& ASalt, int AKeyBits)
{
    const QByteArray h0 = QCryptographicHash::hash(ASalt + APassword, QCryptographicHash::Sha1);
    return [h0, AKeyBits](quint32 ABlock) {
        QByteArray key = QCryptographicHash::hash(h0 + CryptLe32(ABlock), QCryptographicHash::Sha1).left(AKeyBits / 8);
        if (AKeyBits == 40)
            key += QByteArray(11, '\0');
        return key;
    };
}

// The verifier, decrypted with the key of block 0, hashes to the verifier hash decrypted after it.
bool VerifierMatches(const TBlockKey& AKey, const QByteArray& AVerifier, const QByteArray& AVerifierHash,
                     QCryptographicHash::Algorithm AHash)
{
    TRc4 rc4;
    rc4.Init(AKey(0));
    const QByteArray verifier = rc4.Apply(AVerifier);
    const QByteArray hash = rc4.Apply(AVerifierHash);
    return QCryptographicHash::hash(verifier, AHash) == hash;
}

// The key of a FILEPASS record's RC4 header for the default password; empty AError when it fits.
TBlockKey KeyOfFilePass(const char* AData, qint64 ASize, QString& AError)
{
    const QString encrypted = QStringLiteral("The workbook is encrypted");
    if (ASize < 2 || CryptGet16(AData) != 1) {
        AError = encrypted;
        return {};
    }
    if (ASize < 6) {
        AError = encrypted + QStringLiteral(" and its encryption header is corrupt");
        return {};
    }
    const QByteArray password = DefaultPasswordUtf16();
    const quint16 major = CryptGet16(AData + 2);
    const quint16 minor = CryptGet16(AData + 4);
    TBlockKey key;
    QByteArray verifier;
    QByteArray verifierHash;
    QCryptographicHash::Algorithm hash = QCryptographicHash::Md5;
    if (major == 1 && minor == 1) {
        if (ASize < 6 + 48) {
            AError = encrypted + QStringLiteral(" and its encryption header is corrupt");
            return {};
        }
        key = StandardRc4Key(password, QByteArray(AData + 6, 16));
        verifier = QByteArray(AData + 22, 16);
        verifierHash = QByteArray(AData + 38, 16);
    } else if (major >= 2 && major <= 4 && minor == 2) {
        if (ASize < 14) {
            AError = encrypted + QStringLiteral(" and its encryption header is corrupt");
            return {};
        }
        const quint32 headerSize = CryptGet32(AData + 10);
        if (headerSize < 32 || qint64(headerSize) > ASize - 14 - 60) {
            AError = encrypted + QStringLiteral(" and its encryption header is corrupt");
            return {};
        }
        const char* header = AData + 14;
        const quint32 algorithm = CryptGet32(header + 8);
        const quint32 hashAlgorithm = CryptGet32(header + 12);
        quint32 keyBits = CryptGet32(header + 16);
        if (keyBits == 0)
            keyBits = 40;
        const char* verifierData = header + headerSize;
        if ((algorithm != 0 && algorithm != CryptAlgRc4) || (hashAlgorithm != 0 && hashAlgorithm != CryptAlgSha1)
            || keyBits < 40 || keyBits > 128 || keyBits % 8 != 0 || CryptGet32(verifierData) != 16
            || CryptGet32(verifierData + 36) != 20)
        {
            AError = encrypted + QStringLiteral(" in a way that is not supported");
            return {};
        }
        key = CryptoApiRc4Key(password, QByteArray(verifierData + 4, 16), int(keyBits));
        verifier = QByteArray(verifierData + 20, 16);
        verifierHash = QByteArray(verifierData + 40, 20);
        hash = QCryptographicHash::Sha1;
    } else {
        AError = encrypted + QStringLiteral(" in a way that is not supported");
        return {};
    }
    if (!VerifierMatches(key, verifier, verifierHash, hash)) {
        AError = encrypted + QStringLiteral(" with a password");
        return {};
    }
    return key;
}

// The key stream over the whole workbook stream: block n of 1024 bytes is encrypted with the key of
// block n; bytes that stay in the clear use their part of the stream all the same.
class TXlsKeyStream
{
public:
    explicit TXlsKeyStream(TBlockKey AKey) : FKey(std::move(AKey)) {}

    void Apply(char* AData, qint64 ASize, bool ADecrypt)
    {
        for (qint64 i = 0; i < ASize; ++i) {
            if (FPosition % CryptBlockSize == 0)
                FRc4.Init(FKey(quint32(FPosition / CryptBlockSize)));
            const uchar k = FRc4.Next();
            if (ADecrypt)
                AData[i] = char(uchar(AData[i]) ^ k);
            ++FPosition;
        }
    }

private:
    TBlockKey FKey;
    TRc4 FRc4;
    qint64 FPosition = 0;
};

bool IsClearRecord(quint16 AType)
{
    switch (AType) {
    case CryptRecBof:
    case CryptRecFilePass:
    case CryptRecUsrExcl:
    case CryptRecFileLock:
    case CryptRecInterfaceHdr:
    case CryptRecRrdInfo:
    case CryptRecRrdHead:
        return true;
    default:
        return false;
    }
}

} // namespace

TXlsEncryption DecryptXlsWorkbookStream(QByteArray& AStream, QString& AError)
{
    // The FILEPASS record stands among the first records of the workbook globals, in the clear.
    const qint64 size = AStream.size();
    qint64 position = 0;
    qint64 filePass = -1;
    while (position + 4 <= size) {
        const char* head = AStream.constData() + position;
        const quint16 type = CryptGet16(head);
        const qint64 length = CryptGet16(head + 2);
        if (position + 4 + length > size || type == CryptRecEof)
            break;
        if (type == CryptRecFilePass) {
            filePass = position;
            break;
        }
        position += 4 + length;
    }
    if (filePass < 0)
        return TXlsEncryption::None;

    const TBlockKey key =
        KeyOfFilePass(AStream.constData() + filePass + 4, CryptGet16(AStream.constData() + filePass + 2), AError);
    if (!key)
        return TXlsEncryption::Refused;

    char* data = AStream.data();
    TXlsKeyStream keys(key);
    position = 0;
    while (position + 4 <= size) {
        const quint16 type = CryptGet16(data + position);
        const qint64 length = CryptGet16(data + position + 2);
        keys.Apply(data + position, 4, false);
        const qint64 available = std::min(length, size - position - 4);
        const bool encrypted = position > filePass && !IsClearRecord(type);
        const qint64 clear = !encrypted ? available : (type == CryptRecBoundSheet ? std::min<qint64>(4, available) : 0);
        keys.Apply(data + position + 4, clear, false);
        keys.Apply(data + position + 4 + clear, available - clear, true);
        position += 4 + length;
    }
    return TXlsEncryption::Decrypted;
}

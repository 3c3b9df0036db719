#pragma once

#include <QByteArray>
#include <QString>

// Workbook streams of BIFF8 workbooks stored encrypted. Office programs encrypt a workbook whose
// structure or windows are protected even when the user gave no password to open it: they use the
// built-in default password "VelvetSweatshop", and open such files without asking. Those are decrypted
// here, with RC4 (40-bit key from MD5) or CryptoAPI RC4 (key from SHA-1); a workbook encrypted with a
// password of its own, or by XOR obfuscation, is left alone and reported.
//
// The record headers stay as they are; the data of every record but BOF, FILEPASS, USREXCL, FILELOCK,
// INTERFACEHDR, RRDINFO and RRDHEAD (and the stream position at the start of a BOUNDSHEET) is decrypted
// in place, with the key stream re-keyed at every 1024-byte block of the stream.
enum class TXlsEncryption {
    None,      // no FILEPASS record in the workbook globals
    Decrypted, // decrypted with the default password: the stream now reads as a plain workbook
    Refused    // encrypted in a way or with a password that cannot be opened here (AError says why)
};

TXlsEncryption DecryptXlsWorkbookStream(QByteArray& AStream, QString& AError);

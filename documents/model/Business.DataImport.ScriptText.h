#pragma once

#include <QByteArray>
#include <QStringList>

// The byte form of an import script. A byte-order mark names the encoding (UTF-8, UTF-16 little or big
// endian); text without one is Windows-1252, the code page the scripts were first written in. Saving
// keeps the encoding the text came with; text we create is written as UTF-8 with its mark, which every
// client reads back the same. Lines are written each ended by CR LF.
enum class TScriptTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class TDataImportScriptText
{
public:
    TDataImportScriptText() = delete;

    // The lines of the bytes (split at CR LF, LF or CR) and the encoding they were in (UTF-8 for no bytes).
    static QStringList Decode(const QByteArray& ABytes, TScriptTextEncoding* AEncoding = nullptr);
    // The lines in the encoding, each ended by CR LF, the mark first; no lines give no bytes. Text that Windows-1252 cannot hold
    // is written as UTF-8 with its mark instead (AUsed tells which was written), so nothing is lost.
    static QByteArray Encode(const QStringList& ALines, TScriptTextEncoding AEncoding = TScriptTextEncoding::Utf8,
                             TScriptTextEncoding* AUsed = nullptr);

    // The lines of a text, split at CR LF, LF or CR (a line break at the end adds no empty line).
    static QStringList Lines(const QString& AText);

    // Windows-1252 bytes to text and back (false when a character has no byte).
    static QString FromWindows1252(const QByteArray& ABytes);
    static bool ToWindows1252(const QString& AText, QByteArray& ABytes);
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// Bounds of one archive read. Each ends the read with an error, never with exhaustion.
struct TZipLimits
{
    qint64 MaxMemberSize = qint64(256) << 20;   // inflated bytes of one member
    qint64 MaxInflatedSize = qint64(512) << 20; // inflated bytes of every member read, together
    qint64 MaxMembers = 100000;                 // entries of the central directory
};

// How the messages name the archive and its members ("zip archive" and "member" unless the caller's
// format has words of its own: an .xlsx workbook and its parts).
struct TZipTerms
{
    QString Archive = QStringLiteral("zip archive");
    QString Member = QStringLiteral("member");
};

// The read position of minizip's callbacks over the archive's bytes.
struct TZipMemory
{
    const char* Data = nullptr;
    qint64 Size = 0;
    qint64 Position = 0;
};

// A zip archive held in memory, read through minizip. Every member read is bounded by the limits,
// by the size it declares and by the bytes actually inflated, so a zip bomb ends with an error.
// Member names are handed over as stored: a caller that writes them to disk checks them first.
class TZipArchive
{
public:
    // AInflated, when given, counts the bytes inflated together with other archives over the same file
    // (readers on other threads), against the one limit of the whole archive.
    TZipArchive(const QByteArray& AData, const TZipLimits& ALimits, const TZipTerms& ATerms = {},
                std::atomic<qint64>* AInflated = nullptr);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    bool IsOpen() const { return FHandle != nullptr; }
    // The member names, as stored.
    const QStringList& Names() const { return FNames; }
    // The stored name matching AName exactly, else without regard to case; empty when absent.
    QString Find(const QString& AName) const;
    // Inflates one member. False with Error() set when it is missing, encrypted, corrupt or too large.
    bool Read(const QString& AName, QByteArray& AContent);

    const QString& Error() const { return FError; }

private:
    bool Fail(const QString& AMessage);

    QByteArray FData;
    const TZipLimits FLimits;
    const TZipTerms FTerms;
    TZipMemory FMemory;
    void* FHandle = nullptr;
    QStringList FNames;
    std::atomic<qint64> FOwnInflated{0};
    std::atomic<qint64>& FInflated;
    QString FError;
};

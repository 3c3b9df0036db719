#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

struct TWorkbookLimits;

// The read position of minizip's callbacks over the archive's bytes.
struct TZipMemory
{
    const char* Data = nullptr;
    qint64 Size = 0;
    qint64 Position = 0;
};

// A zip archive held in memory, read through minizip. Every member read is bounded by the limits,
// by the size it declares and by the bytes actually inflated, so a zip bomb ends with an error.
class TZipArchive
{
public:
    // AInflated, when given, counts the bytes inflated together with other archives over the same file
    // (readers on other threads), against the one limit of the whole archive.
    TZipArchive(const QByteArray& AData, const TWorkbookLimits& ALimits, std::atomic<qint64>* AInflated = nullptr);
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
    const TWorkbookLimits& FLimits;
    TZipMemory FMemory;
    void* FHandle = nullptr;
    QStringList FNames;
    std::atomic<qint64> FOwnInflated{0};
    std::atomic<qint64>& FInflated;
    QString FError;
};

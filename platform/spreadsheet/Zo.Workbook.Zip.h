#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    TZipArchive(const QByteArray& AData, const TWorkbookLimits& ALimits);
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
    qint64 FInflated = 0;
    QString FError;
};

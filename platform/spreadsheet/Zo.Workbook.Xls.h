#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class TWorksheet;
struct TWorkbookLimits;

// An OLE2 compound file held in memory: the header, the sector allocation table (reached through the
// header's and the extra DIFAT sectors), the directory, and the mini stream with its own table for
// streams under the cut-off size. Every sector chain is checked for bounds and cycles, so a crafted
// file ends with an error, never with a loop or a read outside the data.
class TCompoundFile
{
public:
    explicit TCompoundFile(const QByteArray& AData);

    // False, with Error() set, when the header, the tables or the directory are broken.
    bool Open();
    // The stream named AName (without regard to case) directly under the root storage.
    bool HasStream(const QString& AName) const;
    bool ReadStream(const QString& AName, QByteArray& AContent);

    const QString& Error() const { return FError; }

private:
    struct TEntry
    {
        QString Name;
        quint8 Type = 0; // 1 storage, 2 stream, 5 root
        quint32 Left = 0;
        quint32 Right = 0;
        quint32 Child = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };

    bool Fail(const QString& AMessage);
    bool Truncated();
    bool Corrupt(const QString& AWhat);
    // The chain from AStart, in the regular or the mini stream: ASize bytes of it, or (ASize < 0) all of it.
    bool ReadChain(quint32 AStart, qint64 ASize, bool AMini, QByteArray& AContent);
    int FindStream(const QString& AName) const;

    const QByteArray& FData;
    qint64 FSectorSize = 512;
    qint64 FSectorCount = 0; // sectors after the header that the file holds, the last one maybe short
    quint32 FMiniCutoff = 4096;
    std::vector<quint32> FFat;
    std::vector<quint32> FMiniFat;
    QByteArray FMiniStream;
    std::vector<TEntry> FEntries;
    QString FError;
};

// The first worksheet (in workbook order, hidden or not) of a BIFF8 (Excel 97 and later) or BIFF5/7
// (Excel 5 and 95) workbook held in memory.
bool ReadXlsWorkbook(const QByteArray& AData, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                     TWorksheet& ASheet, QStringList& AErrors);

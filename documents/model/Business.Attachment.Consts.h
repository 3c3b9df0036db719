#pragma once

#include <QString>

// The size limit of attached files, how sizes are written and where a tenant's files are kept.
class TAttachmentConsts
{
public:
    TAttachmentConsts() = delete;

    // 50 x 1048576 = 52428800 bytes (a file of exactly this size is accepted).
    static int FileSizeLimitInBytes() { return 50 * 1048576; }
    // 51200.00 and 50.00 (cut to 2 decimals).
    static double FileSizeLimitInKB();
    static double FileSizeLimitInMB();
    // "#,##0.00" in the user's locale: 50,00 under a Brazilian locale.
    static QString FileSizeAsString(double AValue);
    // The size line of a file: "<n> Kb" below 1024 KB, else "<n> Mb"; the number cut to 2 decimals and
    // written in its shortest form (1023,99; 1; 1,5).
    static QString FileSizeText(int ABytes);
    // The storage bucket of a tenant's files: "vorlan-<tenant>-<md5 of tenant>", the tenant trimmed and
    // lower-cased before it is written and digested.
    static QString GetBucketName(const QString& ATenant);
};

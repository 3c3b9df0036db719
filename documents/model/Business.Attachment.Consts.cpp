/*
 * Writes attachment sizes in Brazilian number format and derives a tenant's bucket name, keeping
 * no state between calls.
 */
#include "Business.Attachment.Consts.h"

#include "Zo.Functions.h"
#include "Zo.Hash.Md5.h"

#include <QLocale>

double TAttachmentConsts::FileSizeLimitInKB() { return BytesToKB(FileSizeLimitInBytes()); }

double TAttachmentConsts::FileSizeLimitInMB() { return BytesToMB(FileSizeLimitInBytes()); }

QString TAttachmentConsts::FileSizeAsString(double AValue)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(AValue, 'f', 2);
}

QString TAttachmentConsts::FileSizeText(int ABytes)
{
    // Without this option the Brazilian format would write 1023 Kb as "1.023".
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double kb = BytesToKB(ABytes);
    // The unit is chosen on the KB value: 1048576 bytes give 1024 and read "1 Mb", 1536 read "1,5
    // Kb".
    if (kb >= 1024.0)
        return locale.toString(BytesToMB(ABytes), 'g', QLocale::FloatingPointShortest) + QStringLiteral(" Mb");
    return locale.toString(kb, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" Kb");
}

QString TAttachmentConsts::GetBucketName(const QString& ATenant)
{
    const QString tenant = ATenant.trimmed().toLower();
    return QStringLiteral("vorlan-%1-%2").arg(tenant, THashMd5::EncodeString(tenant)).trimmed().toLower();
}

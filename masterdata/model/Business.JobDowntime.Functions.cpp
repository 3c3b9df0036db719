#include "Business.JobDowntime.Functions.h"

QString TJobDowntimeFunctions::GetCode(int AJobDowntimeId)
{
    // The "000" float format: a negative id keeps its sign in front of the padded digits.
    const qint64 id = AJobDowntimeId;
    const QString digits = QStringLiteral("%1").arg(id < 0 ? -id : id, 3, 10, QChar(u'0'));
    return QStringLiteral("JDT") + (id < 0 ? QStringLiteral("-") : QString()) + digits;
}

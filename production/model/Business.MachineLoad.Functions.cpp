/*
 * Works out remaining time and occupancy from two amounts of seconds, and turns rates and times
 * into display text. The functions keep no state.
 */
#include "Business.MachineLoad.Functions.h"

#include "Business.Calculation.Exceptions.h"
#include "Zo.Functions.h"

#include <QLocale>

double TMachineLoadFunctions::CalculateOccupancyRate(qint64 AAvailableTimeInSeconds, qint64 AOccupiedTimeInSeconds)
{
    if (AAvailableTimeInSeconds <= 0)
        return 0.0;
    // Both operands become doubles first, since an integer division would drop the fraction: 1 of
    // 3 seconds gives 33.33.
    return TruncDecimals(
        static_cast<double>(AOccupiedTimeInSeconds) / static_cast<double>(AAvailableTimeInSeconds) * 100.0, 2);
}

qint64 TMachineLoadFunctions::CalculateRemainingTime(qint64 AAvailableTimeInSeconds, qint64 AOccupiedTimeInSeconds)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(AAvailableTimeInSeconds, AOccupiedTimeInSeconds, &result))
        throw ERangeError(QStringLiteral("The remaining time is outside the 64-bit integer range"));
    return result;
}

QString TMachineLoadFunctions::FormatOccupancyRate(double AOccupancyRate)
{
    QLocale locale;
    // Without this option 1234.5 could show with a thousands separator.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(AOccupancyRate, 'f', 2) + QStringLiteral(" %");
}

QString TMachineLoadFunctions::FormatTime(qint64 ASeconds)
{
    // Only values that fit an int can go to the shared formatter; 2147483648 takes the path below
    // and gives "596523:14:08".
    if (ASeconds >= std::numeric_limits<int>::min() && ASeconds <= std::numeric_limits<int>::max())
        return SecondsToTimeText(static_cast<int>(ASeconds));
    // Negating as unsigned also works for the lowest qint64, which has no positive counterpart.
    const quint64 total = ASeconds < 0 ? 0 - static_cast<quint64>(ASeconds) : static_cast<quint64>(ASeconds);
    const auto two = [](quint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    return QStringLiteral("%1%2:%3:%4")
        .arg(ASeconds < 0 ? QStringLiteral("-") : QString(), two(total / 3600), two(total % 3600 / 60),
             two(total % 60));
}

#pragma once

#include "Zo.Exception.h"

#include <QString>

#include <limits>

// Errors of the production arithmetic: a result that leaves the 32-bit range of its key, a division by
// zero, or a result that is not a finite number. They are raised, never turned into wrapped or
// infinite values.
ZO_DECLARE_EXCEPTION(ERangeError, ERuntimeError);
ZO_DECLARE_EXCEPTION(EZeroDivide, ERuntimeError);
ZO_DECLARE_EXCEPTION(EInvalidOp, ERuntimeError);

// The value as a 32-bit integer; raises ERangeError naming the quantity when it does not fit.
inline int CheckedInt32(qint64 AValue, const char* AWhat)
{
    if (AValue < std::numeric_limits<int>::min() || AValue > std::numeric_limits<int>::max())
        throw ERangeError(
            QStringLiteral("%1 (%2) is outside the 32-bit integer range").arg(QLatin1String(AWhat)).arg(AValue));
    return static_cast<int>(AValue);
}

// The number formatted with at least ADigits digits, zeros in front; a negative number keeps its sign
// in front of the zeros ("-005"), as a "000" number format writes it.
inline QString ZeroPadded(qint64 AValue, int ADigits)
{
    const qint64 magnitude = AValue < 0 ? -AValue : AValue;
    return (AValue < 0 ? QStringLiteral("-") : QString())
           + QStringLiteral("%1").arg(magnitude, ADigits, 10, QChar(u'0'));
}

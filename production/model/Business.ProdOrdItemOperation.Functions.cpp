/*
 * Numbers operations, builds their codes and computes their quantities, times and costs. Products
 * of two ints are formed directly in 64 bits, while those of three go through helpers that detect
 * a 64-bit overflow. Results returned as int then pass CheckedInt32, so a value out of range
 * raises instead of wrapping. TotalsFit answers the same range question without raising, and the
 * total cost avoids the 32-bit limit altogether.
 */
#include "Business.ProdOrdItemOperation.Functions.h"

#include "Business.Calculation.Exceptions.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Zo.DataSet.h"
#include "Zo.Functions.h"

#include <algorithm>
#include <limits>

namespace {

// A x B in 64 bits; raises when even that overflows (three 32-bit factors can).
qint64 Multiply(qint64 A, qint64 B, const char* AWhat)
{
    qint64 result = 0;
    // The builtin returns true when the exact product does not fit the result, which would then
    // hold a wrapped value; raising here keeps that value from being used.
    if (__builtin_mul_overflow(A, B, &result))
        throw ERangeError(QStringLiteral("%1 is outside the 64-bit integer range").arg(QLatin1String(AWhat)));
    return result;
}

qint64 Add(qint64 A, qint64 B, const char* AWhat)
{
    qint64 result = 0;
    if (__builtin_add_overflow(A, B, &result))
        throw ERangeError(QStringLiteral("%1 is outside the 64-bit integer range").arg(QLatin1String(AWhat)));
    return result;
}

qint64 Subtract(qint64 A, qint64 B, const char* AWhat)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(A, B, &result))
        throw ERangeError(QStringLiteral("%1 is outside the 64-bit integer range").arg(QLatin1String(AWhat)));
    return result;
}

constexpr const char* TotalTime = "The total time in seconds";

qint64 TotalTimeWithSetup(int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecs, int ASetupTimeInSecs)
{
    // The inner product of two ints always fits 64 bits, being at most 2^62. The third factor can
    // exceed them, so it needs the checked form.
    const qint64 total = Multiply(Multiply(AProdOrdQuantity, AItemQuantity, TotalTime), AUnitaryTimeInSecs, TotalTime);
    return Add(total, ASetupTimeInSecs, TotalTime);
}

} // namespace

int TProdOrdItemOperationFunctions::GenerateSequence(const QList<int>& ASequences)
{
    if (ASequences.isEmpty())
        return SequenceStep;
    // Rounding down puts the next step on a multiple of 10 even after a hand-made sequence: 10 and
    // 25 become 10 and 20, so the result is 30. It still lies above every existing sequence,
    // because a remainder is at most 9.
    qint64 largest = 0;
    for (const int sequence : ASequences) {
        // The remainder has the sign of the sequence, so negative sequences stay below 0 and are ignored.
        const qint64 rounded = static_cast<qint64>(sequence) - static_cast<qint64>(sequence) % SequenceStep;
        largest = std::max(largest, rounded);
    }
    // Near the top of the int range the step no longer fits: 2147483647 rounds to 2147483640, and
    // adding 10 raises.
    return CheckedInt32(largest + SequenceStep, "The next operation sequence");
}

int TProdOrdItemOperationFunctions::GenerateSequence(const TDataSet& AOperationDataSet)
{
    QList<int> sequences;
    TDataSetCursor cursor(AOperationDataSet);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        sequences.append(cursor.Row().AsInteger(QStringLiteral("Sequence")));
    return GenerateSequence(sequences);
}

QString TProdOrdItemOperationFunctions::GetQualifiedCode(int AProdOrdId, int AItemCode, int ASequence)
{
    return QStringLiteral("%1-%2").arg(TProdOrdItemFunctions::GetQualifiedCode(AProdOrdId, AItemCode)).arg(ASequence);
}

QString TProdOrdItemOperationFunctions::GetCode(int AProdOrdId, int AItemCode, int ASequence)
{
    return QStringLiteral("%1-%2-%3")
        .arg(ZeroPadded(AProdOrdId, 4), ZeroPadded(AItemCode, 3), ZeroPadded(ASequence, 3));
}

int TProdOrdItemOperationFunctions::CalculateTotalQuantity(int AProdOrdQuantity, int AItemQuantity)
{
    return CheckedInt32(static_cast<qint64>(AProdOrdQuantity) * AItemQuantity, "The total quantity");
}

int TProdOrdItemOperationFunctions::CalculateTotalTimeInSecs(int ATotalQuantity, int AUnitaryTimeInSecs)
{
    return CheckedInt32(static_cast<qint64>(ATotalQuantity) * AUnitaryTimeInSecs, TotalTime);
}

int TProdOrdItemOperationFunctions::CalculateTotalTimeInSecs(int AProdOrdQuantity, int AItemQuantity,
                                                             int AUnitaryTimeInSecs)
{
    return CheckedInt32(Multiply(Multiply(AProdOrdQuantity, AItemQuantity, TotalTime), AUnitaryTimeInSecs, TotalTime),
                        TotalTime);
}

int TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(int ATotalTimeInSecs, int ASetupTimeInSecs)
{
    return CheckedInt32(static_cast<qint64>(ATotalTimeInSecs) + ASetupTimeInSecs, TotalTime);
}

// The overloads differ only in how many ints they take, so a dropped or added argument still
// compiles with another meaning. Here the first is a total quantity: 10, 60, 300 gives 10 x 60 +
// 300 = 900. With two arguments the first is already a time.
int TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(int ATotalQuantity, int AUnitaryTimeInSecs,
                                                                      int ASetupTimeInSecs)
{
    // One product of two ints plus an int cannot leave 64 bits, so plain operators are enough
    // before the final check.
    return CheckedInt32(static_cast<qint64>(ATotalQuantity) * AUnitaryTimeInSecs + ASetupTimeInSecs, TotalTime);
}

int TProdOrdItemOperationFunctions::CalculateTotalTimeWithSetupInSecs(int AProdOrdQuantity, int AItemQuantity,
                                                                      int AUnitaryTimeInSecs, int ASetupTimeInSecs)
{
    return CheckedInt32(TotalTimeWithSetup(AProdOrdQuantity, AItemQuantity, AUnitaryTimeInSecs, ASetupTimeInSecs),
                        TotalTime);
}

bool TProdOrdItemOperationFunctions::TotalsFit(int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecs,
                                               int ASetupTimeInSecs)
{
    const auto fits = [](qint64 AValue) {
        return AValue >= std::numeric_limits<int>::min() && AValue <= std::numeric_limits<int>::max();
    };
    const qint64 quantity = static_cast<qint64>(AProdOrdQuantity) * AItemQuantity;
    // Checked before going on, both because the quantity is a result of its own and because it
    // bounds the next product. 50000 x 50000 is 2500000000, above the int maximum, and fails even
    // with a unitary time of 0.
    if (!fits(quantity))
        return false;
    const qint64 total = quantity * AUnitaryTimeInSecs; // two 32-bit factors: within 64 bits
    // The total without setup is tested by itself, since a negative setup could bring an oversized
    // total back into range.
    return fits(total) && fits(total + ASetupTimeInSecs);
}

double TProdOrdItemOperationFunctions::CalculateHourCost(qint64 ATimeInSecs, double ACostPerHour)
{
    return TruncDecimals(static_cast<double>(ATimeInSecs) / 3600.0 * ACostPerHour, 2);
}

double TProdOrdItemOperationFunctions::CalculateHourCost(TDateTime AStartDateTime, TDateTime AFinishDateTime,
                                                         double ACostPerHour)
{
    const qint64 seconds = AStartDateTime.SecondsTo(AFinishDateTime);
    // The absolute value makes the order of the two date-times irrelevant: a finish one hour
    // before the start costs the same as one hour after it.
    return CalculateHourCost(seconds < 0 ? -seconds : seconds, ACostPerHour);
}

double TProdOrdItemOperationFunctions::CalculateHourCost(int ASetupTimeInSecs, int AUnitaryTimeInSecs,
                                                         double ACostPerHour)
{
    // Widening the first operand makes the addition 64-bit, so two large ints cannot wrap. No
    // quantity enters here: the cost is that of the setup and a single piece.
    return CalculateHourCost(static_cast<qint64>(ASetupTimeInSecs) + AUnitaryTimeInSecs, ACostPerHour);
}

double TProdOrdItemOperationFunctions::CalculateTotalHourCost(int AProdOrdQuantity, int AItemQuantity,
                                                              int AUnitaryTimeInSecs, int ASetupTimeInSecs,
                                                              double ACostPerHour)
{
    // Returning early skips the time calculation, so a zero rate gives 0 for quantities of any
    // size.
    if (ACostPerHour == 0.0)
        return 0.0;
    // The money does not need the time to fit the 32-bit key: it is priced from the 64-bit total, or from
    // a floating-point one when even 64 bits do not hold it.
    try {
        return CalculateHourCost(
            TotalTimeWithSetup(AProdOrdQuantity, AItemQuantity, AUnitaryTimeInSecs, ASetupTimeInSecs), ACostPerHour);
    } catch (const ERangeError&) {
        // The cast on the first factor makes the whole chain floating point from left to right;
        // without it the ints would be multiplied as ints and overflow.
        const double seconds =
            static_cast<double>(AProdOrdQuantity) * AItemQuantity * AUnitaryTimeInSecs + ASetupTimeInSecs;
        return TruncDecimals(seconds / 3600.0 * ACostPerHour, 2);
    }
}

int TProdOrdItemOperationFunctions::CalculateRegisteredTimeInSecsToReleaseOperationInBatchTransfer(
    int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecsOfFirst, int AUnitaryTimeInSecsOfSecond)
{
    // A second operation that is no faster than the first cannot catch up with it, so one finished
    // piece is enough to start: 60 s and 90 s give 60. This path multiplies nothing and cannot
    // raise.
    if (AUnitaryTimeInSecsOfSecond >= AUnitaryTimeInSecsOfFirst)
        return AUnitaryTimeInSecsOfFirst;
    const qint64 quantity = Multiply(AProdOrdQuantity, AItemQuantity, TotalTime);
    const qint64 totalFirst = Multiply(quantity, AUnitaryTimeInSecsOfFirst, TotalTime);
    const qint64 totalSecond = Multiply(quantity, AUnitaryTimeInSecsOfSecond, TotalTime);
    // The second, being faster, must start late enough that its last piece begins when the first
    // operation ends. For 10 pieces at 60 s and 20 s the totals are 600 and 200, giving 20 + 400 =
    // 420: started then, the second reaches its last piece after 9 x 20 = 180 s, at 600. Setup
    // times are not part of this.
    return CheckedInt32(Add(AUnitaryTimeInSecsOfSecond, Subtract(totalFirst, totalSecond, TotalTime), TotalTime),
                        "The registered time to release the operation");
}

double TProdOrdItemOperationFunctions::CalculateCompletionPercent(qint64 AExpectedTimeInSecs,
                                                                  qint64 ARealizedTimeInSecs)
{
    return TProdOrdItemFunctions::CalculateCompletionPercent(AExpectedTimeInSecs, ARealizedTimeInSecs);
}

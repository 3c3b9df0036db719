#pragma once

#include "Zo.DateTime.h"

#include <QList>
#include <QString>

class TDataSet;

// Numbering, quantities, times and hour costs of item operations. Stateless. Quantities and seconds are
// 32-bit values; products are computed in 64 bits and a result that leaves the 32-bit range raises
// ERangeError rather than wrapping.
class TProdOrdItemOperationFunctions
{
public:
    static constexpr int SequenceStep = 10;

    // The next sequence from the sequences of the operation rows: 10 when there are none; else every
    // sequence rounded down to a multiple of 10, the largest of them (from 0) + 10.
    static int GenerateSequence(const QList<int>& ASequences);
    // The same over the rows of an operation dataset (of one item, or of a mask), through a cursor of its
    // own, hidden rows included.
    static int GenerateSequence(const TDataSet& AOperationDataSet);

    // The item's qualified code and "-%d" of the sequence: 12/001-10.
    static QString GetQualifiedCode(int AProdOrdId, int AItemCode, int ASequence);
    // "0000-000-000" of order id, item code and sequence: 0012-001-010.
    static QString GetCode(int AProdOrdId, int AItemCode, int ASequence);

    static int CalculateTotalQuantity(int AProdOrdQuantity, int AItemQuantity);
    static int CalculateTotalTimeInSecs(int ATotalQuantity, int AUnitaryTimeInSecs);
    static int CalculateTotalTimeInSecs(int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecs);
    // The setup counts once.
    static int CalculateTotalTimeWithSetupInSecs(int ATotalTimeInSecs, int ASetupTimeInSecs);
    static int CalculateTotalTimeWithSetupInSecs(int ATotalQuantity, int AUnitaryTimeInSecs, int ASetupTimeInSecs);
    static int CalculateTotalTimeWithSetupInSecs(int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecs,
                                                 int ASetupTimeInSecs);

    // Whether order qty x item qty, that x unitary, and that + setup are all 32-bit values, so that the
    // operation's total quantity and times can be computed and shown.
    static bool TotalsFit(int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecs, int ASetupTimeInSecs);

    // seconds / 3600 x cost per hour, cut to 2 decimals: 100 s at 10.00 give 0.27.
    static double CalculateHourCost(qint64 ATimeInSecs, double ACostPerHour);
    // Over the whole seconds between the two date-times.
    static double CalculateHourCost(TDateTime AStartDateTime, TDateTime AFinishDateTime, double ACostPerHour);
    // Over setup + unitary.
    static double CalculateHourCost(int ASetupTimeInSecs, int AUnitaryTimeInSecs, double ACostPerHour);
    // 0 when the cost per hour is 0; else the hour cost of order qty x item qty x unitary + setup (priced
    // in floating point when that time does not even fit 64 bits, so a cost is always had).
    static double CalculateTotalHourCost(int AProdOrdQuantity, int AItemQuantity, int AUnitaryTimeInSecs,
                                         int ASetupTimeInSecs, double ACostPerHour);

    // The time a first operation must have registered before a second may start in batch transfer: the
    // first's unitary time when the second's is not shorter; else second unitary + total(first) -
    // total(second), total(x) being order qty x item qty x x.
    static int CalculateRegisteredTimeInSecsToReleaseOperationInBatchTransfer(int AProdOrdQuantity, int AItemQuantity,
                                                                              int AUnitaryTimeInSecsOfFirst,
                                                                              int AUnitaryTimeInSecsOfSecond);

    static double CalculateCompletionPercent(qint64 AExpectedTimeInSecs, qint64 ARealizedTimeInSecs);
};

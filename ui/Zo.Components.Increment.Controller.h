#pragma once

class TDataSet;

// Numbers the new rows of one dataset: the first value after Reset is 0, then 1, 2, ...; RefreshCurrent
// lifts the counter to the Id of the current row, so new rows continue above loaded ones.
class TIncrementController
{
public:
    explicit TIncrementController(TDataSet* ADataSet);

    void Reset();
    int Generate();
    void RefreshCurrent();
    int Value() const { return FValue; }

private:
    TDataSet* FDataSet;
    int FValue = -1;
};

#include "Zo.Components.Increment.Controller.h"

#include "Zo.DataSet.h"

TIncrementController::TIncrementController(TDataSet* ADataSet) : FDataSet(ADataSet) { Reset(); }

void TIncrementController::Reset() { FValue = -1; }

int TIncrementController::Generate() { return ++FValue; }

void TIncrementController::RefreshCurrent()
{
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty())
        return;
    TField* id = FDataSet->FindField(QStringLiteral("Id"));
    if (!id || id->IsNull())
        return;
    if (const int value = id->AsInteger(); FValue < value)
        FValue = value;
}

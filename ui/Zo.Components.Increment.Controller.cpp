#include "Zo.Components.Increment.Controller.h"

#include "Zo.DataSet.h"

TIncrementController::TIncrementController(TDataSet* ADataSet) : FDataSet(ADataSet) { Reset(); }

void TIncrementController::Reset() { FValue = -1; }

int TIncrementController::Generate() { return ++FValue; }

void TIncrementController::RefreshCurrent()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    TField* id = FDataSet->FindField(QStringLiteral("Id"));
    if (!id)
        return;
    const QVariant held = id->Value(); // null without a row
    if (!held.isValid())
        return;
    // An integer field holds an int; any other is read as AsInteger reads it.
    const int value =
        held.metaType().id() == QMetaType::Int ? *static_cast<const int*>(held.constData()) : id->AsInteger();
    if (FValue < value)
        FValue = value;
}

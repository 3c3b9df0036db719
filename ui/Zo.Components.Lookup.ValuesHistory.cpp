/*
 * Remembers accepted values in a hash keyed by dataset and field name in lower case, so that one
 * history can serve several datasets whose names differ.
 */
#include "Zo.Components.Lookup.ValuesHistory.h"

#include "Zo.DataSet.h"

QString TLookupValuesHistory::FullName(const TField& AField)
{
    const QString dataSet = AField.DataSet() ? AField.DataSet()->Name() : QString();
    return (dataSet + QLatin1Char('.') + AField.FieldName()).toLower();
}

void TLookupValuesHistory::SetLastValue(const TField& AField) { FHistory.insert(FullName(AField), AField.Value()); }

QVariant TLookupValuesHistory::GetLastValue(const TField& AField) const
{
    const auto found = FHistory.constFind(FullName(AField));
    if (found != FHistory.constEnd())
        return *found;
    return AField.OldValue();
}

bool TLookupValuesHistory::HoldsCurrentValue(const TField& AField) const
{
    const auto found = FHistory.constFind(FullName(AField));
    // Presence is tested apart from the value, so an accepted null counts as accepted while a
    // field never stored does not.
    return found != FHistory.constEnd() && *found == AField.Value();
}

#pragma once

#include "Zo.Components.Lookup.Info.h"
#include "Zo.Components.Lookup.ValuesHistory.h"
#include "Zo.Components.ObjectDataSet.h"

#include <QSet>

#include <memory>

// Runs the lookups declared on an object dataset. A change of a key field asks the server for the record
// with that key and fills the other fields from it (or clears them); a change of a result field searches
// by text: one match fills, none clears, several open the chooser. Lookups tied by relationship fields
// are chained: a new key clears the lookups that depend on it, and a chosen record refreshes the related
// lookups of its relationship fields (through short-lived related controllers that clear nothing).
//
// Rules that are easy to miss:
// - Nothing runs while the dataset is in browse state or loading, nor for the field changes a lookup
//   makes itself (the running marks); OnFieldValueChange still fires for those.
// - A field given again the value a lookup of this edit accepted for it (an editor committing a cell
//   that was not changed) runs no lookup; a lookup clears the dependents only of the keys it changed.
// - Queries are built on the UI thread with the values of the moment; the request runs in a background
//   task in wait mode (the UI thread paints and serves posted calls, never user input).
// - The checks of a lookup's declaration run on its first use only.
// - Related lookups are nested at most MaxRelatedDepth deep: a cycle in the declarations ends with an
//   error instead of recursing without end.
class TLookupController : public IObjectDataSetLookups
{
public:
    static constexpr int MaxRelatedDepth = 8;

    // A controller for related lookups records what they accept in the history of the controller that ran
    // them (AHistory), so that the chain's values count as accepted for the rest of the edit.
    TLookupController(TObjectDataSet* ADataSet, std::shared_ptr<TLookupInfoCollection> ALookupFields,
                      bool AExecutingRelatedLookups = false, int ADepth = 0, TLookupValuesHistory* AHistory = nullptr);

    // Declares lookups on a dataset: the collection becomes the dataset's, with a controller over it.
    static TLookupInfoCollection& Install(TObjectDataSet& ADataSet);
    // The lookups declared on a dataset; none when it has none.
    static TLookupInfoCollection* LookupsOf(const TObjectDataSet& ADataSet);

    void Execute(TField& AChangedField) override;
    void ResetHistory() override { FHistory->Reset(); }

    TLookupInfoCollection& LookupFields() const { return *FLookupFields; }
    const TLookupValuesHistory& ValuesHistory() const { return *FHistory; }

private:
    TLookupInfoItem* FindLookup(const TField& AField) const;
    void CheckLookup(TLookupInfoItem& ALookup) const;
    void RequestLookupValuesByKeyField(TLookupInfoItem& ALookup);
    void RequestLookupValuesByResultField(TLookupInfoItem& ALookup, TField& AChangedField);
    void SetLookupValues(TLookupInfoItem& ALookup, const TJsonObject& ARecord);
    void ClearLookup(TLookupInfoItem& ALookup, QSet<TLookupInfoItem*>& AVisited);
    void ClearDependentLookups(const QStringList& AFieldNames, QSet<TLookupInfoItem*>& AVisited);
    void RefreshRelatedLookups(const QStringList& AFieldNames);
    void ExecuteChooser(TLookupInfoItem& ALookup, const TObjectListBase& AList, TField& AChangedField);

    TObjectDataSet* FDataSet;
    std::shared_ptr<TLookupInfoCollection> FLookupFields;
    bool FExecutingLookup = false;
    bool FExecutingRelatedLookups;
    bool FExecutingThreadRequest = false;
    int FDepth;
    TLookupValuesHistory FValuesHistory;
    TLookupValuesHistory* FHistory; // this controller's own, or that of the controller it runs for
};

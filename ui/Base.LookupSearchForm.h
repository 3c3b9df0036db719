#pragma once

#include "Base.LayoutForm.h"
#include "Zo.Components.Lookup.SearchForm.Intf.h"
#include "Zo.Components.ObjectDataSet.h"

class QPushButton;

// The chooser of a lookup, "Pesquisa de registros": the candidates in odsRecords (fields made from the
// lookup's mappings with the origin dataset's types and sizes, indexed by the first key's remote name,
// read-only) and "Ok"/"Cancelar". ExecuteSearch answers the chosen record or none.
class TBaseLookupSearchForm : public TBaseLayoutForm, public ILookupSearchForm
{
    Q_OBJECT

public:
    explicit TBaseLookupSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TBaseLookupSearchForm")

    TObjectDataSet* odsRecords() const { return FRecords; }
    QWidget* LayoutGroupContent() const { return FContent; }
    QAction* acOk() const { return FOk; }
    QAction* acCancel() const { return FCancel; }

    ILookupSearchForm& SetOriginDataSet(TDataSet* ADataSet) override;
    ILookupSearchForm& SetLookupInfo(const TLookupInfoItem* ALookupInfo) override;
    ILookupSearchForm& SetObjectList(const TObjectListBase* AObjectList) override;
    std::unique_ptr<TJsonObject> ExecuteSearch() override;

    // The candidates into odsRecords, then PrepareSearch (the part of ExecuteSearch before the modal run).
    void LoadCandidates();

protected:
    virtual void PrepareSearch();
    // The modal run; true when the user chose (OK).
    virtual bool RunModal();
    // Whether "Ok" has a candidate to return (the current row of odsRecords then is it); with none shown,
    // "Ok" does nothing.
    virtual bool PrepareChoice() { return !FRecords->IsEmpty(); }

    TDataSet* FOriginDataSet = nullptr;
    const TLookupInfoItem* FLookupInfo = nullptr;
    const TObjectListBase* FObjectList = nullptr;

private:
    TObjectDataSet* FRecords = nullptr;
    QWidget* FContent = nullptr;
    QAction* FOk = nullptr;
    QAction* FCancel = nullptr;
};

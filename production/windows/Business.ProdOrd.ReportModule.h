#pragma once

#include "Base.ReportModule.h"

class TProdOrdDto;

// The data behind the print-outs of a production order: the order with its items, their operations and
// their additional costs as four nested datasets that the templates read by name (cdsProdOrd, then
// cdsProdOrdItem under "Items", cdsProdOrdItemOperation under "Operations" and cdsProdOrdItemCost under
// "Costs"). The computed fields (status text, approval price, item code and total quantity, operation
// code, times and costs) are worked out as the order editor works them out, when the order is loaded, on
// the UI thread; costs per hour come from the hour-cost tables of the global-data cache.
//
// The cost right holds here: for a logged-in employee without ManagesCosts (or without an employee) every
// cost and price field is left empty: the approval cost and price, the registered hour cost, the three
// percentages, the operations' cost per hour, unitary and total cost and the additional costs' totals.
class TProdOrdReportModule : public TBaseReportModule
{
    Q_OBJECT

public:
    explicit TProdOrdReportModule(QObject* AOwner = nullptr);
    VW_CLASS_NAME("TProdOrdReportModule")

    TDataSet* cdsProdOrd() const { return FProdOrd; }
    TDataSet* cdsProdOrdItem() const { return FItem; }
    TDataSet* cdsProdOrdItemOperation() const { return FOperation; }
    TDataSet* cdsProdOrdItemCost() const { return FCost; }

    // Removes (and frees) every item of the order but the one with AItemId, walking from the last item to
    // the first: the data of "print the selected item".
    static void KeepOnlyItem(TProdOrdDto& AOrder, int AItemId);

protected:
    // The data is a TProdOrdDto with its items, operations and costs.
    void LoadDataObject(const TReportData& ADataObject) override;

private:
    TDataSet* FProdOrd = nullptr;
    TDataSet* FItem = nullptr;
    TDataSet* FOperation = nullptr;
    TDataSet* FCost = nullptr;
};

#pragma once

#include "Business.ProdOrd.Enums.h"
#include "Zo.DataSet.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class TCostAndPriceObserver;
class TObjectDataSet;
class TOperationMaskDto;
class TOperationRows;

// The data of the order editor, without its widgets: the order (the window's record dataset), its items,
// their operations (operation rows, Business.OperationRows, shared with the operation-mask window) and their
// additional costs, the customers' pick list and the cost hub that the cost panels listen to; with their
// fields, new-row values, calculated fields and rules. The window lays them out, runs the actions and reacts
// to the signals below (its title, status picture and cost panels); nothing here calls the window.
//
// Rules that are easy to miss:
// - A new order: quantity 1, a draft opened now, the company's hour-cost table and percents. A clone takes
//   those it did not copy (its quantity and percents are its own): CompleteClone.
// - A new item gets the next code (the largest code is counted again only when the rows changed otherwise
//   than by the last new item) and quantity 1; the items show their qualified code ("/001" while the order
//   has no number) and whether they have operations and costs (by code).
// - The expected cost adds each operation's hour cost cut to 2 decimals (the rate of the order's table,
//   0 meaning the current one) and the additional costs; the realized cost is RegisteredHourCost plus the
//   additional costs. Both are 0 without items; an order that is no longer a draft expects its ApprovalCost.
// - A posted or deleted item, operation or cost tells the hub the expected cost, then the realized cost;
//   Quantity and the three percents tell their own change. Nothing is told while an order loads.
// - An order quantity, item quantity or operation time with which a total quantity or time of an operation
//   could not be computed is refused; a loaded order with such totals shows them as OutOfRangeText() and
//   raises one message after it loaded.
// - Items with a quantity below 1 and operations with a negative time, as stored, are named in one message
//   when the order opens (with the order's own fields the editors do not take) and refused at save.
class TProdOrdData : public QObject
{
    Q_OBJECT

public:
    // Makes a nested dataset of the window's record (the record window's own factory).
    using TNewNestedDataSet =
        std::function<TObjectDataSet*(TObjectDataSet* AParent, const QString& AListField, const QString& AName,
                                      const QString& AObjectClass, const QString& AMasterField)>;

    // Declares the order's fields on AOrder and the nested datasets through ANewNested (in the window's
    // construction).
    TProdOrdData(TObjectDataSet* AOrder, const TNewNestedDataSet& ANewNested, QObject* AParent);
    ~TProdOrdData() override;

    // Gives the datasets their rules, once they have their fields.
    void InstallRules();
    // Fills the job types, the job resources and the customers.
    void LoadPickLists();

    TObjectDataSet* Order() const { return FOrder; }
    TObjectDataSet* Items() const { return FItems; }
    TObjectDataSet* Operations() const { return FOperations; }
    TObjectDataSet* Costs() const { return FCosts; }
    TOperationRows* OperationRows() const { return FOperationRows; }
    TDataSet* JobTypes() const;
    TDataSet* JobResources() const;
    TDataSet* Customers() const { return FCustomers; }
    TCostAndPriceObserver* Observer() const { return FObserver.get(); }

    // A record shown, or one being inserted.
    bool HasOrder() const;
    TProdOrdStatusEnum Status() const;
    double ExpectedCost() const;
    double RealizedCost() const;
    // "%s - %s" of the current item's qualified code and title.
    QString ItemDescription() const;
    bool LocateItem(int AItemId);
    bool LocateOperation(int AOperationId);
    bool ItemHasFinishedOperation() const;

    // Posts a pending edit of the current operation, then of the current item (while the order is edited).
    void PostPendingRows();
    // Replaces the current item's operations with the mask's.
    void InsertOperationsFromMask(const TOperationMaskDto& AMask);
    // A new order made by a clone takes the new-order values it did not copy; false for any other record.
    bool CompleteClone();
    // The items that have operations and those that have additional costs, worked out again.
    void RefreshItemFlags();

    // What a total quantity or time shows when it cannot be computed.
    static QString OutOfRangeText();
    // The items with a quantity below 1 (a stored 0 reads as null) and the operations with a negative time,
    // named for the user: values that the grids show as stored but that a save refuses.
    QStringList StoredValuesOutOfRange() const;
    // Raises one message naming them, when there are any.
    void RefuseStoredValuesOutOfRange() const;

signals:
    // An order was loaded into the record dataset (its item flags already worked out).
    void OrderLoaded();
    // The customers' pick list changed.
    void CustomersChanged();

private:
    void DeclareOrder();
    void DeclareItems(const TNewNestedDataSet& ANewNested);
    void DeclareOperations(const TNewNestedDataSet& ANewNested);
    void DeclareCosts(const TNewNestedDataSet& ANewNested);
    void DeclareCustomers();
    void SetDisplayFormats();
    void InstallNewRowValues();
    void InstallCalcFields();
    void InstallOrderReactions();
    void InstallModifyRecords();
    // The editors refuse an order quantity, an item quantity or an operation time with which a total
    // quantity or time of an operation could not be computed.
    void InstallTotalsValidation();
    void InstallTimeValidation(bool AUnitary);
    bool IsLoadingAny() const;

    void DefineNewOrderValues();
    void DefineNewItemValues(TObjectDataSet& AItems);
    void CalcItemFields(TDataSet& AItems);
    void CalcOperationFields(TDataSet& AOperations);
    void OrderFieldChanged(TField& AField);
    void OrderSet();
    void ItemModified(TObjectDataSet& AItems);
    void DetailModified();
    void NotifyCostValues();
    bool OrderQuantityFits(int AQuantity) const;
    bool ItemQuantityFits(int AItemQuantity) const;
    int CurrentItemQuantity() const;
    // Raises one message when the loaded order holds operations whose totals cannot be computed.
    void CheckLoadedTotals() const;
    void ForEachOrderItem(const std::function<void(const TRowView&)>& AProc) const;

    TObjectDataSet* FOrder = nullptr;
    TObjectDataSet* FItems = nullptr;
    TObjectDataSet* FOperations = nullptr;
    TObjectDataSet* FCosts = nullptr;
    TOperationRows* FOperationRows = nullptr;
    TDataSet* FCustomers = nullptr;
    std::unique_ptr<TCostAndPriceObserver> FObserver;
    QSet<int> FItemsWithOperations;
    QSet<int> FItemsWithCosts;
    // The largest item code as of FItemCodeRows item rows (-1: to be counted again).
    int FLargestItemCode = 0;
    int FItemCodeRows = -1;
};

#pragma once

#include <vector>

// Listeners of the cost and price of an order being edited. A listener registers once, as an
// ICostAndPriceListener, and receives each kind of change that it implements an interface for.
class ICostAndPriceListener
{
public:
    virtual ~ICostAndPriceListener() = default;
};

class ICostAndPriceQuantityListener : public virtual ICostAndPriceListener
{
public:
    virtual void OnChangeQuantity(int AQuantity, double AExpectedTotalCost) = 0;
};

class ICostAndPriceExpectedCostListener : public virtual ICostAndPriceListener
{
public:
    virtual void OnChangeExpectedCostValue(double AValue) = 0;
};

class ICostAndPriceRealizedCostListener : public virtual ICostAndPriceListener
{
public:
    virtual void OnChangeRealizedCostValue(double AValue) = 0;
};

class ICostAndPriceProfitMarginPercentListener : public virtual ICostAndPriceListener
{
public:
    virtual void OnChangeProfitMarginPercent(double AValue) = 0;
};

class ICostAndPriceFixedExpenseListener : public virtual ICostAndPriceListener
{
public:
    virtual void OnChangeFixedExpensePercent(double AValue) = 0;
};

class ICostAndPriceVariableExpenseListener : public virtual ICostAndPriceListener
{
public:
    virtual void OnChangeVariableExpensePercent(double AValue) = 0;
};

// The hub through which the order editor tells its cost and price panels what changed. It holds its
// listeners without owning them, in insertion order. A notification raised while a delivery runs (a
// listener writing a value back into the order) is dropped. UI thread only.
class TCostAndPriceObserver
{
public:
    TCostAndPriceObserver() = default;
    TCostAndPriceObserver(const TCostAndPriceObserver&) = delete;
    TCostAndPriceObserver& operator=(const TCostAndPriceObserver&) = delete;

    // A second registration of the same listener is a second entry.
    void AddListener(ICostAndPriceListener* AListener);
    // Removes the first entry of the listener; nothing happens when it is absent.
    void RemoveListener(ICostAndPriceListener* AListener);

    void NotifyQuantityListeners(int AQuantity, double AExpectedTotalCost);
    void NotifyExpectedCostValueListeners(double AValue);
    void NotifyRealizedCostValueListeners(double AValue);
    void NotifyProfitMarginPercentListeners(double AValue);
    void NotifyFixedExpensePercentListeners(double AValue);
    void NotifyVariableExpensePercentListeners(double AValue);

    bool IsNotifying() const { return FIsNotifying; }
    int ListenerCount() const { return static_cast<int>(FListeners.size()); }

private:
    template <class TListener, class TDeliver>
    void Notify(TDeliver ADeliver);

    std::vector<ICostAndPriceListener*> FListeners;
    bool FIsNotifying = false;
};

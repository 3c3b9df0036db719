#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class TCostAndPriceObserver;

// Listeners of the cost and price of an order being edited. A listener registers once, as an
// ICostAndPriceListener, and receives each kind of change that it implements an interface for. A listener
// that is destroyed leaves every hub it was registered with: no entry outlives its listener, in whichever
// order the two go.
class ICostAndPriceListener
{
public:
    virtual ~ICostAndPriceListener();

private:
    friend class TCostAndPriceObserver;
    struct THub;
    // The hubs this listener was added to; a hub that is gone has expired here.
    std::vector<std::weak_ptr<THub>> FHubs;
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
// listener writing a value back into the order) is dropped. A delivery goes to the listeners registered
// when it started, skipping those removed (or destroyed) meanwhile; one added meanwhile waits for the next
// notification. UI thread only.
class TCostAndPriceObserver
{
public:
    TCostAndPriceObserver();
    ~TCostAndPriceObserver();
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
    int ListenerCount() const;

private:
    template <class TListener, class TDeliver>
    void Notify(TDeliver ADeliver);

    std::shared_ptr<ICostAndPriceListener::THub> FHub; // the entries, shared with the listeners' weak links
    bool FIsNotifying = false;
};

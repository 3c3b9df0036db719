#include "Business.ProdOrd.CostAndPrice.Observer.h"

#include <algorithm>

void TCostAndPriceObserver::AddListener(ICostAndPriceListener* AListener)
{
    if (AListener)
        FListeners.push_back(AListener);
}

void TCostAndPriceObserver::RemoveListener(ICostAndPriceListener* AListener)
{
    const auto it = std::find(FListeners.begin(), FListeners.end(), AListener);
    if (it != FListeners.end())
        FListeners.erase(it);
}

template <class TListener, class TDeliver>
void TCostAndPriceObserver::Notify(TDeliver ADeliver)
{
    if (FIsNotifying)
        return; // dropped, not queued
    struct TGuard
    {
        bool& Flag;
        explicit TGuard(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TGuard() { Flag = false; }
    } guard(FIsNotifying);
    // By index over the live list: a listener removed while a delivery runs is never called afterwards.
    for (size_t i = 0; i < FListeners.size(); ++i)
        if (auto* kind = dynamic_cast<TListener*>(FListeners[i]))
            ADeliver(*kind);
}

void TCostAndPriceObserver::NotifyQuantityListeners(int AQuantity, double AExpectedTotalCost)
{
    Notify<ICostAndPriceQuantityListener>(
        [&](ICostAndPriceQuantityListener& AListener) { AListener.OnChangeQuantity(AQuantity, AExpectedTotalCost); });
}

void TCostAndPriceObserver::NotifyExpectedCostValueListeners(double AValue)
{
    Notify<ICostAndPriceExpectedCostListener>(
        [&](ICostAndPriceExpectedCostListener& AListener) { AListener.OnChangeExpectedCostValue(AValue); });
}

void TCostAndPriceObserver::NotifyRealizedCostValueListeners(double AValue)
{
    Notify<ICostAndPriceRealizedCostListener>(
        [&](ICostAndPriceRealizedCostListener& AListener) { AListener.OnChangeRealizedCostValue(AValue); });
}

void TCostAndPriceObserver::NotifyProfitMarginPercentListeners(double AValue)
{
    Notify<ICostAndPriceProfitMarginPercentListener>(
        [&](ICostAndPriceProfitMarginPercentListener& AListener) { AListener.OnChangeProfitMarginPercent(AValue); });
}

void TCostAndPriceObserver::NotifyFixedExpensePercentListeners(double AValue)
{
    Notify<ICostAndPriceFixedExpenseListener>(
        [&](ICostAndPriceFixedExpenseListener& AListener) { AListener.OnChangeFixedExpensePercent(AValue); });
}

void TCostAndPriceObserver::NotifyVariableExpensePercentListeners(double AValue)
{
    Notify<ICostAndPriceVariableExpenseListener>(
        [&](ICostAndPriceVariableExpenseListener& AListener) { AListener.OnChangeVariableExpensePercent(AValue); });
}

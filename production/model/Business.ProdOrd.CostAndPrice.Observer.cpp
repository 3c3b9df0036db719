/*
 * Delivers changes of an order's figures to the listeners that implement the matching interface.
 * The observer owns a hub with the list of entries, and each listener keeps weak links to the hubs
 * it was added to, so either side can go first. Each public notification wraps its values in a
 * lambda and goes through the one Notify template, which blocks nested deliveries and filters the
 * listeners by type.
 */
#include "Business.ProdOrd.CostAndPrice.Observer.h"

#include <algorithm>

// The entries hold plain pointers, so a listener must take its own out before it goes; its
// destructor does that.
struct ICostAndPriceListener::THub
{
    struct TEntry
    {
        ICostAndPriceListener* Listener;
        quint64 Id; // tells a second entry of the same listener apart
    };
    std::vector<TEntry> Entries;
    // Only counts up, so a listener removed and added again during a delivery gets a new id and is
    // not taken for its old entry.
    quint64 NextId = 0;

    bool Holds(quint64 AId) const
    {
        return std::any_of(Entries.begin(), Entries.end(), [AId](const TEntry& AEntry) { return AEntry.Id == AId; });
    }
};

ICostAndPriceListener::~ICostAndPriceListener()
{
    for (const auto& link : FHubs) {
        // A hub whose observer is gone locks to null and is skipped. In a live one every entry of
        // this listener goes, not just the first.
        if (const auto hub = link.lock())
            std::erase_if(hub->Entries, [this](const THub::TEntry& AEntry) { return AEntry.Listener == this; });
    }
}

TCostAndPriceObserver::TCostAndPriceObserver() : FHub(std::make_shared<ICostAndPriceListener::THub>()) {}

TCostAndPriceObserver::~TCostAndPriceObserver() = default;

void TCostAndPriceObserver::AddListener(ICostAndPriceListener* AListener)
{
    if (!AListener)
        return;
    FHub->Entries.push_back({AListener, ++FHub->NextId});
    auto& hubs = AListener->FHubs;
    // Drops links to hubs that are gone, so the list does not keep growing in a listener that
    // outlives many observers.
    std::erase_if(hubs, [](const std::weak_ptr<ICostAndPriceListener::THub>& ALink) { return ALink.expired(); });
    // One link per hub is enough even for a listener added twice, because its destructor erases
    // all its entries there.
    const bool known =
        std::any_of(hubs.begin(), hubs.end(), [this](const auto& ALink) { return ALink.lock() == FHub; });
    if (!known)
        hubs.push_back(FHub);
}

// The listener keeps its link to the hub, which further entries of it may still need at
// destruction.
void TCostAndPriceObserver::RemoveListener(ICostAndPriceListener* AListener)
{
    auto& entries = FHub->Entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [AListener](const auto& AEntry) { return AEntry.Listener == AListener; });
    if (it != entries.end())
        entries.erase(it);
}

int TCostAndPriceObserver::ListenerCount() const { return static_cast<int>(FHub->Entries.size()); }

template <class TListener, class TDeliver>
void TCostAndPriceObserver::Notify(TDeliver ADeliver)
{
    // The flag is shared by all kinds of change: a cost notification raised inside a quantity
    // delivery is dropped too.
    if (FIsNotifying)
        return; // dropped, not queued
    // Clears the flag on every way out. Were it left set by a listener that throws, all later
    // notifications would be dropped.
    struct TGuard
    {
        bool& Flag;
        explicit TGuard(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TGuard() { Flag = false; }
    } guard(FIsNotifying);
    // Over a snapshot, so that a listener removing itself does not make the next one miss the delivery; an
    // entry removed meanwhile (its listener may be gone) is skipped.
    const auto snapshot = FHub->Entries;
    for (const auto& entry : snapshot) {
        // Must come before the cast below, which reads the listener object.
        if (!FHub->Holds(entry.Id))
            continue;
        // Gives null for a listener without this interface, which is then passed over. A
        // static_cast could not go down from a virtual base.
        if (auto* kind = dynamic_cast<TListener*>(entry.Listener))
            ADeliver(*kind);
    }
}

void TCostAndPriceObserver::NotifyQuantityListeners(int AQuantity, double AExpectedTotalCost)
{
    // Capturing by reference is enough, since the lambda runs before Notify returns.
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

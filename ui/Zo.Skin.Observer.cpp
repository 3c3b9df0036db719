/*
 * Keeps the listener pointers in one process-wide list and passes skin and palette changes on to
 * them. Both notifications walk a copy of the list and check each entry against the live one.
 */
#include "Zo.Skin.Observer.h"

#include "Zo.Skin.Listener.Intf.h"

namespace {

QList<ISkinListener*>& List()
{
    static QList<ISkinListener*> list;
    return list;
}

} // namespace

void TSkinObserver::AddListener(ISkinListener* AListener)
{
    // Refusing duplicates means one change is told once, and one removal is enough.
    if (AListener && !List().contains(AListener)) {
        List().append(AListener);
        List().squeeze();
    }
}

void TSkinObserver::RemoveListener(ISkinListener* AListener)
{
    if (List().removeOne(AListener))
        List().squeeze();
}

bool TSkinObserver::HasListener(const ISkinListener* AListener)
{
    return List().contains(const_cast<ISkinListener*>(AListener));
}

// Returns a copy, so later registrations do not alter what the caller holds.
QList<ISkinListener*> TSkinObserver::Listeners() { return List(); }

void TSkinObserver::NotifyListeners(TSkinNameEnum ASkin)
{
    // Listeners may register or leave during the calls, which would upset a loop over the live
    // list. One added meanwhile is first told at the next change.
    const QList<ISkinListener*> snapshot = List();
    for (ISkinListener* listener : snapshot) {
        if (listener && List().contains(listener))
            listener->SkinChanged(ASkin);
    }
}

void TSkinObserver::NotifyListeners(TSkinPaletteEnum APalette)
{
    const QList<ISkinListener*> snapshot = List();
    for (ISkinListener* listener : snapshot) {
        if (listener && List().contains(listener))
            listener->PaletteChanged(APalette);
    }
}

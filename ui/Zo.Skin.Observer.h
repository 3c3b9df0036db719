#pragma once

#include "Zo.Skin.Enums.h"

#include <QList>

class ISkinListener;

// The process-wide list of skin listeners; it exists before the skin container, so windows may register
// at any time. Listeners are not owned: each removes itself before it is destroyed. UI thread only.
class TSkinObserver
{
public:
    TSkinObserver() = delete;

    // Appends the listener unless the list holds it.
    static void AddListener(ISkinListener* AListener);
    static void RemoveListener(ISkinListener* AListener);
    static bool HasListener(const ISkinListener* AListener);
    static QList<ISkinListener*> Listeners();
    // Tells every listener, in the order of registration. A listener removed by an earlier one while the
    // list is being told is skipped.
    static void NotifyListeners(TSkinNameEnum ASkin);
    static void NotifyListeners(TSkinPaletteEnum APalette);
};

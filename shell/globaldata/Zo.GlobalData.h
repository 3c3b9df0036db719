#pragma once

#include "Zo.GlobalData.Listener.h"
#include "Zo.GlobalData.Observer.h"

// The vocabulary of the global-data cache in one include. The observer is declared again here under its
// own name, as a subclass that adds nothing; the cache's observers derive from this one.
namespace ZoGlobalData {

template <class TData, class TListener = IGlobalDataListener<TData>>
class TGlobalDataObserver : public ::TGlobalDataObserver<TData, TListener>
{};

} // namespace ZoGlobalData

/*
 * Creates a new, independent TScripter on each call, owned by its callers.
 */
#include "Zo.Scripter.Factory.h"

#include "Zo.Scripter.Impl.h"

std::shared_ptr<IScripter> TScripterFactory::New() { return std::make_shared<TScripter>(); }

/*
 * Hands out script services as IScripter, keeping callers independent of TScripter.
 */
#pragma once

#include "Zo.Scripter.Intf.h"

#include <memory>

class TScripterFactory
{
public:
    static std::shared_ptr<IScripter> New();
};

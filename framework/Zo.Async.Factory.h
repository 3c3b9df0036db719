#pragma once

#include "Zo.Async.Intf.h"

#include <memory>

class TAsyncFactory
{
public:
    // A new task with nothing set.
    static std::shared_ptr<IAsync> New();
};

/*
 * Lets callers create a container without including its concrete class.
 */
#pragma once

#include "Zo.Async.Container.Intf.h"

#include <memory>

class TAsyncContainerFactory
{
public:
    static std::shared_ptr<IAsyncContainer> New(TAsyncExceptionHandleProc AOnExceptionHandle);
};

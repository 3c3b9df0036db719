/*
 * Implements the container interface with a handler fixed at construction; there is no setter.
 */
#pragma once

#include "Zo.Async.Container.Intf.h"

class TAsyncContainer : public IAsyncContainer
{
public:
    explicit TAsyncContainer(TAsyncExceptionHandleProc AOnExceptionHandle);
    TAsyncExceptionHandleProc GetOnExceptionHandle() const override;

private:
    TAsyncExceptionHandleProc FOnExceptionHandle;
};

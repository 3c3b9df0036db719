/*
 * Stores the default error handler it is given and returns copies of it.
 */
#include "Zo.Async.Container.Impl.h"

TAsyncContainer::TAsyncContainer(TAsyncExceptionHandleProc AOnExceptionHandle)
    : FOnExceptionHandle(std::move(AOnExceptionHandle))
{}

TAsyncExceptionHandleProc TAsyncContainer::GetOnExceptionHandle() const { return FOnExceptionHandle; }

/*
 * Builds the container and returns it as its interface, hiding the concrete class.
 */
#include "Zo.Async.Container.Factory.h"

#include "Zo.Async.Container.Impl.h"

std::shared_ptr<IAsyncContainer> TAsyncContainerFactory::New(TAsyncExceptionHandleProc AOnExceptionHandle)
{
    return std::make_shared<TAsyncContainer>(std::move(AOnExceptionHandle));
}

/*
 * Puts the default error handler into a singleton container at start-up and presets every task
 * that New makes with it.
 */
#include "Zo.Async.h"

#include "Zo.Async.Factory.h"

std::shared_ptr<IAsync> TAsync::New()
{
    const std::shared_ptr<IAsyncContainer> container = TAsyncContainerSingleton::GetInstance();
    return TAsyncFactory::New()->SetOnExceptionHandle(container->GetOnExceptionHandle());
}

std::shared_ptr<IAsyncContainer> TAsyncBuilder::Build(TAsyncExceptionHandleProc AOnExceptionHandle)
{
    return TAsyncContainerSingleton::CreateInstance(std::move(AOnExceptionHandle));
}

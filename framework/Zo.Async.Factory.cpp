/*
 * Creates tasks with make_shared, since their setters rely on shared_from_this.
 */
#include "Zo.Async.Factory.h"

#include "Zo.Async.Impl.h"

std::shared_ptr<IAsync> TAsyncFactory::New() { return std::make_shared<TAsync>(); }

#pragma once

#include "Zo.Dependencies.Container.Impl.h"

class TDependencies
{
public:
    // Unpacks the archives; raises EDependenciesException on failure.
    static std::shared_ptr<IDependenciesContainer> New() { return TDependenciesContainerFactory::New(); }
};

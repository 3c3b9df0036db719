/*
 * An interface without operations, only deletion through the base pointer.
 */
#pragma once

class IDependenciesContainer
{
public:
    virtual ~IDependenciesContainer() = default;
};

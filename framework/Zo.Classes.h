#pragma once

// Base of every object the framework creates by class. Construction is the one-time initialisation:
// whatever a class must set up before use happens in its constructor, which runs exactly once.
// Shared services are held by std::shared_ptr; owned records by std::unique_ptr.
class TInterfacedInstance
{
public:
    TInterfacedInstance() = default;
    TInterfacedInstance(const TInterfacedInstance&) = delete;
    TInterfacedInstance& operator=(const TInterfacedInstance&) = delete;
    virtual ~TInterfacedInstance() = default;
};

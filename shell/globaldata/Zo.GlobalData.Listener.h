#pragma once

// How a window follows one observer of the global-data cache. DataChanged receives the observer's
// current copy, or null when the observer was cleared or set to nothing; the pointer is valid until the
// next change only. A listener removes itself from the observer before it is destroyed.
template <class T>
class IGlobalDataListener
{
public:
    virtual ~IGlobalDataListener() = default;
    virtual void DataChanged(const T* AData) = 0;
};

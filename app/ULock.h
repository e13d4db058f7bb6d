#pragma once

// A lock interface; the base does nothing.
class ULock
{
public:
    virtual ~ULock() = default;
    virtual void Lock() {}
    virtual void Unlock() {}
};

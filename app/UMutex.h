#pragma once

#include "app/ULock.h"

#include <mutex>

// A ULock over one std::mutex (not recursive).
class UMutex : public ULock
{
public:
    void Lock() override { m_mutex.lock(); }
    void Unlock() override { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

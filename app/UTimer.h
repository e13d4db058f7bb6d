#pragma once

#include "app/UThread.h"

#include <atomic>

// A thread that calls OnTimer about every interval while it runs; it checks
// the running flag every 100 ms. A subclass must call Close in its destructor.
class UTimer : public UThread
{
public:
    ~UTimer() override;

    // Stores the interval (ms, rounded down to a multiple of 100, at least 100)
    // and the running flag, then starts the thread.
    bool Start(int intervalMs, bool running);
    int getTickCount() const { return m_ticks.load(); }

protected:
    // On the timer thread.
    virtual void OnTimer() {}
    void _Run() override;

private:
    int m_intervalMs = 0;
    std::atomic<int> m_ticks{0};
};

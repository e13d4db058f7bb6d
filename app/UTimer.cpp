/*
 * Counts 100 ms sleeps on the timer's own thread and calls OnTimer each time enough of them have
 * passed.
 */
#include "app/UTimer.h"

UTimer::~UTimer()
{
    Close();
}

bool UTimer::Start(int intervalMs, bool running)
{
    m_intervalMs = intervalMs;
    return startThread(running);
}

void UTimer::_Run()
{
    constexpr int SLEEP_MS = 100;
    // 250 ms gives 2 sleeps, about 200 ms.
    const int sleepsPerTick = m_intervalMs / SLEEP_MS > 0 ? m_intervalMs / SLEEP_MS : 1;
    int sleeps = 0;
    while (isRunning()) {
        ThreadSleep(SLEEP_MS);
        m_ticks.fetch_add(1);
        if (++sleeps >= sleepsPerTick) {
            sleeps = 0;
            if (isRunning())
                OnTimer();
        }
    }
}

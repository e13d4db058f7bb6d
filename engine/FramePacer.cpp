#include "engine/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer() : m_last(Clock::now()), m_due(m_last) {}

float FramePacer::next(double intervalS, bool swapMayWait)
{
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalS));
    Clock::time_point now = Clock::now();
    if (swapMayWait && now >= m_last + interval / 2) {
        // The display paces the frames.
        m_due = now;
    } else {
        m_due += interval;
        std::this_thread::sleep_until(m_due);
        now = Clock::now();
        // More than a frame behind (a stall, time away): the cadence starts
        // again from here instead of running frames back to back to catch up.
        if (now > m_due + interval)
            m_due = now;
    }
    const float dt = std::chrono::duration<float>(now - m_last).count();
    m_last = now;
    return dt;
}

} // namespace engine

// Paces a main loop on the wall clock at the director's animation interval.
// Frames fall due at a steady cadence, one interval after the last was due
// rather than after it woke: a wake-up that comes late (a busy machine) is
// followed by a shorter wait, so the frame rate holds at the interval's.
#pragma once

#include <chrono>

namespace engine {

class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;

    FramePacer();

    // Waits until the next frame is due and returns the seconds since the
    // previous frame. With `swapMayWait` it does not wait when half an
    // interval has already passed (a vsync'd swap waited for the display).
    float next(double intervalS, bool swapMayWait = false);

private:
    Clock::time_point m_last;
    Clock::time_point m_due;
};

} // namespace engine

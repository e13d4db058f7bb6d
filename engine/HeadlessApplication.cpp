#include "engine/HeadlessApplication.h"

#include "engine/ApplicationDelegate.h"
#include "engine/Director.h"

#include <chrono>
#include <thread>

namespace engine {

int HeadlessApplication::run(ApplicationDelegate& delegate)
{
    m_framesRun = 0;
    if (!delegate.applicationDidFinishLaunching())
        return 1;

    Director* director = Director::getInstance();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    while (!director->isEnded() && (m_config.maxFrames == 0 || m_framesRun < m_config.maxFrames)) {
        float dt = FIXED_STEP;
        if (!m_config.fixedStep) {
            // Wall clock: wait out the rest of the frame interval, then measure.
            auto interval = std::chrono::duration<double>(director->getAnimationInterval());
            auto due = last + std::chrono::duration_cast<Clock::duration>(interval);
            std::this_thread::sleep_until(due);
            Clock::time_point now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        director->mainLoop(dt);
        ++m_framesRun;
    }
    return 0;
}

} // namespace engine

/*
 * Launches the delegate, then steps the shared Director until it ends or the frame limit stops the
 * loop.
 */
#include "engine/HeadlessApplication.h"

#include "engine/ApplicationDelegate.h"
#include "engine/Director.h"
#include "engine/FramePacer.h"

namespace engine {

int HeadlessApplication::run(ApplicationDelegate& delegate)
{
    m_framesRun = 0;
    if (!delegate.applicationDidFinishLaunching())
        return 1;

    Director* director = Director::getInstance();
    FramePacer pacer;
    while (!director->isEnded() && (m_config.maxFrames == 0 || m_framesRun < m_config.maxFrames)) {
        // Fixed steps bypass the pacer, so 60 frames advance the game about one second however
        // fast they run.
        const float dt = m_config.fixedStep ? FIXED_STEP : pacer.next(director->getAnimationInterval());
        director->mainLoop(dt);
        ++m_framesRun;
    }
    return 0;
}

} // namespace engine

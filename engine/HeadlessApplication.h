// The platform loop without a window: launches the game, then runs Director
// frames until the director ends or a frame limit is reached.
#pragma once

#include <cstdint>

namespace engine {

class ApplicationDelegate;

class HeadlessApplication
{
public:
    struct Config
    {
        // Frames to run; 0 runs until Director::end().
        uint64_t maxFrames = 0;
        // Every frame advances exactly 1/60 s and runs at once; otherwise frames
        // follow the wall clock at the director's animation interval.
        bool fixedStep = false;
    };

    explicit HeadlessApplication(const Config& config) : m_config(config) {}

    // Launches `delegate` and runs the loop. Returns the process exit code:
    // 0, or 1 when the launch failed.
    int run(ApplicationDelegate& delegate);

    // Frames run by the last run().
    uint64_t getFramesRun() const { return m_framesRun; }

    static constexpr float FIXED_STEP = 1.0f / 60.0f;

private:
    Config m_config;
    uint64_t m_framesRun = 0;
};

} // namespace engine

// Plays an InputScript: call runFrame() once per frame, before the frame's
// update. Steps that take no time run one after another in the same frame;
// `wait N` lets N frames pass before the next step, `tap` lifts the finger
// one frame after pressing it, and `drag ... N` presses, then moves once per
// frame for N frames (the last move on the end point) and lifts with the last move.
#pragma once

#include "engine/InputScript.h"

#include <cstdint>

namespace engine {

class ScriptTarget;

class ScriptRunner
{
public:
    // `target` is not owned and must outlive the runner.
    ScriptRunner(InputScript script, ScriptTarget& target);

    // Runs the steps due in this frame.
    void runFrame();
    // True once every step has run.
    bool isFinished() const { return m_next >= m_script.getSteps().size(); }
    // Frames run so far.
    uint64_t getFrame() const { return m_frame; }

private:
    InputScript m_script;
    ScriptTarget& m_target;
    std::size_t m_next = 0;
    uint64_t m_frame = 0;
    uint64_t m_resumeFrame = 0; // no step runs before this frame
    uint64_t m_progress = 0;    // frames done of the current tap or drag
};

} // namespace engine

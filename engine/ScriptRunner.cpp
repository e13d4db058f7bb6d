/*
 * Feeds scripted input steps to a target, frame by frame. Each runFrame call takes steps from
 * m_next on until one of them sets m_resumeFrame past the current frame or the list ends, then
 * counts the frame. A step that spans frames keeps its place in m_progress, and m_next moves on
 * only when that step is done.
 */
#include "engine/ScriptRunner.h"

#include "engine/ScriptTarget.h"

#include <utility>

namespace engine {

ScriptRunner::ScriptRunner(InputScript script, ScriptTarget& target) : m_script(std::move(script)), m_target(target) {}

void ScriptRunner::runFrame()
{
    const auto& steps = m_script.getSteps();
    while (m_frame >= m_resumeFrame && m_next < steps.size()) {
        const InputScript::Step& step = steps[m_next];
        bool done = true;
        switch (step.kind) {
        case InputScript::Kind::WAIT:
            // A wait of 3 met in frame 10 sets m_resumeFrame to 13, so the next step runs in frame
            // 13. A wait of 0 lets the loop go on in the same frame.
            m_resumeFrame = m_frame + step.frames;
            break;
        case InputScript::Kind::DOWN:
            m_target.touchDown(step.from);
            break;
        case InputScript::Kind::MOVE:
            m_target.touchMove(step.from);
            break;
        case InputScript::Kind::UP:
            m_target.touchUp(step.from);
            break;
        case InputScript::Kind::TAP:
            if (m_progress == 0) {
                m_target.touchDown(step.from);
                done = false;
            } else {
                m_target.touchUp(step.from);
            }
            break;
        case InputScript::Kind::DRAG:
            if (m_progress == 0) {
                m_target.touchDown(step.from);
                done = false;
            } else {
                float t = float(m_progress) / float(step.frames);
                // With 4 frames the moves land at t = 0.25, 0.5 and 0.75, then on step.to itself,
                // so rounding cannot shift the end point.
                Vec2 point = m_progress == step.frames ? step.to : step.from + (step.to - step.from) * t;
                m_target.touchMove(point);
                if (m_progress == step.frames)
                    m_target.touchUp(step.to);
                else
                    done = false;
            }
            break;
        case InputScript::Kind::WHEEL:
            m_target.wheel(step.from, step.notches);
            break;
        case InputScript::Kind::BACK:
            m_target.backKey();
            break;
        case InputScript::Kind::BACKGROUND:
            m_target.enterBackground();
            break;
        case InputScript::Kind::FOREGROUND:
            m_target.enterForeground();
            break;
        case InputScript::Kind::SHOT:
            m_target.screenshot(step.file);
            break;
        case InputScript::Kind::QUIT:
            m_target.quit();
            break;
        }
        if (done) {
            m_progress = 0;
            ++m_next;
        } else {
            // The rest of this step runs next frame.
            ++m_progress;
            m_resumeFrame = m_frame + 1;
        }
    }
    // Counted after the steps, so the first call runs them as frame 0.
    ++m_frame;
}

} // namespace engine

// An action spread over its duration: step() accumulates the elapsed time and
// calls update(elapsed / duration), clamped to 0..1.
#pragma once

#include "engine/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction
{
public:
    // Sets the duration (seconds); a duration of 0 finishes on the first step.
    bool initWithDuration(float duration);

    // Seconds run so far.
    float getElapsed() const { return m_elapsed; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // The first step already counts its dt: a 1 s action stepped at 0.25 s
    // reaches update(1) on the fourth step.
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    ActionInterval() = default;

    float m_elapsed = 0.0f;
    bool m_firstTick = true;
};

} // namespace engine

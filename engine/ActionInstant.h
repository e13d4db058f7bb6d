// An action that happens at once: its first step calls update(1) and it is done.
#pragma once

#include "engine/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction
{
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Runs the effect; subclasses override and call the base.
    void update(float time) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    ActionInstant() = default;

    bool m_done = false;
};

} // namespace engine

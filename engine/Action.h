// Base of everything a node can run over time (move, fade, call-back ...).
//
// Shape: the action manager calls startWithTarget once, then step(dt) every
// frame until isDone(), then stop(). update(t) applies the action at the
// normalised time t in 0..1. clone() and reverse() return new autoreleased
// actions (reverse: null when the action has no reverse).
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref
{
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    // Binds the action to `target` (not retained; the manager keeps the target alive).
    virtual void startWithTarget(Node* target);
    // Called once after the last step or when the action is removed; clears the target.
    virtual void stop();
    // Advances by `dt` seconds.
    virtual void step(float dt);
    // Applies the action at normalised time `time` (0 start, 1 end).
    virtual void update(float time);

    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    // The node the action was started on (stays set after stop()).
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setOriginalTarget(Node* target) { m_originalTarget = target; }

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
};

// An action with a known duration in seconds.
class FiniteTimeAction : public Action
{
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;

    float m_duration = 0.0f;
};

} // namespace engine

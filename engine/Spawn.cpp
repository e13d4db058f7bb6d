/*
 * Runs a group of finite actions side by side on one target from one shared progress value. The
 * longest action sets the total length, so update() converts progress to seconds and rescales it
 * for each action. m_running holds one flag per action, set at the start and cleared when the
 * action stops, so a finished action is neither updated nor stopped again.
 */
#include "engine/Spawn.h"

#include <algorithm>

namespace engine {

namespace {

// See Sequence: an action within this many seconds of its end has ended.
constexpr float BOUNDARY_EPSILON = 1e-5f;

} // namespace

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* spawn = new Spawn();
    spawn->initWithActions(actions);
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn()
{
    for (FiniteTimeAction* action : m_actions)
        action->release();
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions)
{
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            continue;
        action->retain();
        m_actions.push_back(action);
        longest = std::max(longest, action->getDuration());
    }
    // Sized from m_actions, not from the input, because skipped nulls make the two lengths differ.
    m_running.assign(m_actions.size(), false);
    return ActionInterval::initWithDuration(longest);
}

Spawn* Spawn::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (const FiniteTimeAction* action : m_actions)
        copies.push_back(action->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    for (const FiniteTimeAction* action : m_actions) {
        FiniteTimeAction* back = action->reverse();
        if (!back)
            return nullptr;
        reversed.push_back(back);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // All start together, so each reads the node's state before any has changed it.
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        m_actions[i]->startWithTarget(target);
        m_running[i] = true;
    }
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_running[i])
            m_actions[i]->stop();
        m_running[i] = false;
    }
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    float now = time >= 1.0f ? m_duration : time * m_duration;
    for (std::size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (!m_running[i])
            continue;
        FiniteTimeAction* action = m_actions[i];
        float duration = action->getDuration();
        // With actions of 1 and 4 seconds, time 0.2 means now = 0.8, giving progress 0.8 and 0.2;
        // at time 0.25 the first one ends. A zero duration goes straight to 1 without a division.
        float t = (time >= 1.0f || duration <= 0.0f || now >= duration - BOUNDARY_EPSILON) ? 1.0f : now / duration;
        action->update(t);
        // The target is checked again because update() may run a call-back that stops this spawn,
        // and stop() has then already stopped this action and cleared its flag.
        if (t >= 1.0f && m_target) {
            action->stop();
            m_running[i] = false;
        }
    }
}

} // namespace engine

/*
 * Plays a list of finite actions back to back on one target, driven by a single progress value
 * from 0 to 1. Setup stores the retained actions beside their running end times; update() turns
 * progress into seconds and walks forward from m_current, starting, updating and stopping actions
 * as their ends are passed. m_current and m_currentStarted hold the place between frames, and
 * startWithTarget() resets both for a new run.
 */
#include "engine/Sequence.h"

#include <algorithm>

namespace engine {

namespace {

// Frame times summed in floats miss a boundary by a rounding step; within
// this many seconds an action counts as ended (same allowance as ActionInterval).
constexpr float BOUNDARY_EPSILON = 1e-5f;

} // namespace

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* sequence = new Sequence();
    sequence->initWithActions(actions);
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* action : m_actions)
        action->release();
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions)
{
    float total = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            continue;
        action->retain();
        m_actions.push_back(action);
        total += action->getDuration();
        // Ends are running sums: durations 1, 2 and 0.5 give 1, 3 and 3.5, and the last sum is the
        // whole duration.
        m_ends.push_back(total);
    }
    return ActionInterval::initWithDuration(total);
}

Sequence* Sequence::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (const FiniteTimeAction* action : m_actions)
        copies.push_back(action->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* back = (*it)->reverse();
        if (!back)
            return nullptr;
        reversed.push_back(back);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop()
{
    // Actions before m_current were already stopped in update(), so only the one in progress is
    // left to stop.
    if (m_currentStarted && m_current < m_actions.size())
        m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float time)
{
    float now = time >= 1.0f ? m_duration : time * m_duration;
    while (m_target && m_current < m_actions.size()) {
        FiniteTimeAction* action = m_actions[m_current];
        if (!m_currentStarted) {
            action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        float end = m_ends[m_current];
        float duration = action->getDuration();
        if (time < 1.0f && now < end - BOUNDARY_EPSILON) {
            // With durations 1 and 2, now = 2 puts the second action at (2 - (3 - 2)) / 2 = 0.5.
            // The max keeps rounding at the start from giving negative progress.
            action->update(duration > 0.0f ? std::max(0.0f, now - (end - duration)) / duration : 1.0f);
            return;
        }
        action->update(1.0f);
        // A call-back may have stopped this sequence (its node removed with cleanup).
        if (!m_target)
            return;
        action->stop();
        m_currentStarted = false;
        ++m_current;
    }
}

} // namespace engine

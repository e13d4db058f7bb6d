/*
 * Gives the default life cycle of actions: binding to a target, counting time and turning it into
 * update() calls. An interval action adds up its steps and passes on the elapsed fraction, while
 * an instant action calls update(1) on its first step and is done. Starting again resets both, so
 * one object can be replayed.
 */
#include "engine/Action.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace engine {

void Action::startWithTarget(Node* target)
{
    m_originalTarget = target;
    m_target = target;
}

void Action::stop()
{
    m_target = nullptr;
}

void Action::step(float dt) {}

void Action::update(float time) {}

bool ActionInterval::initWithDuration(float duration)
{
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0.0f;
    m_firstTick = true;
    return true;
}

bool ActionInterval::isDone() const
{
    return m_elapsed >= m_duration;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_firstTick = true;
}

void ActionInterval::step(float dt)
{
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0.0f;
    }
    m_elapsed += std::max(0.0f, dt);
    // Float sums of frame times fall just short of the duration; snap the last bit.
    if (m_duration - m_elapsed < 1e-5f)
        m_elapsed = std::max(m_elapsed, m_duration);
    // The floor avoids dividing by a zero duration: a 0.016 s step then gives a huge t, which the
    // clamp cuts to 1.
    float t = m_elapsed / std::max(m_duration, FLT_EPSILON);
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt)
{
    update(1.0f);
    m_done = true;
}

void ActionInstant::update(float time)
{
    m_done = true;
}

} // namespace engine

/*
 * Builds the two looping actions around one retained inner action. Repeat is driven by a 0..1
 * fraction of the whole run: update works out from m_completed which round that falls in and hands
 * the inner action its own fraction. RepeatForever is driven by seconds through step and restarts
 * the inner action as long as it reports being done. Both look at m_target again after running the
 * inner action, because it may have been cleared meanwhile.
 */
#include "engine/Repeat.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// See Sequence: a round within this many seconds of its end has ended.
constexpr float BOUNDARY_EPSILON = 1e-5f;
// Whole rounds one frame may run of a RepeatForever; a longer frame drops the rest.
constexpr int MAX_ROUNDS_PER_STEP = 100;

} // namespace

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (!action)
        return nullptr;
    auto* repeat = new Repeat();
    action->retain();
    repeat->m_inner = action;
    repeat->m_times = times;
    repeat->initWithDuration(action->getDuration() * float(times));
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat()
{
    releaseAndClear(m_inner);
}

Repeat* Repeat::clone() const
{
    return create(m_inner->clone(), m_times);
}

Repeat* Repeat::reverse() const
{
    FiniteTimeAction* back = m_inner->reverse();
    return back ? create(back, m_times) : nullptr;
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_innerRunning = m_times > 0;
    if (m_innerRunning)
        m_inner->startWithTarget(target);
}

void Repeat::stop()
{
    // After the last round update has already stopped the inner action; the flag keeps it from
    // being stopped twice.
    if (m_innerRunning)
        m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float time)
{
    float round = m_inner->getDuration();
    float now = time >= 1.0f ? m_duration : time * m_duration;
    while (m_target && m_completed < m_times) {
        // Rounds end at whole multiples of the inner duration; the last one at t = 1 exactly.
        bool roundOver = time >= 1.0f || round <= 0.0f || now >= round * float(m_completed + 1) - BOUNDARY_EPSILON;
        if (!roundOver) {
            // With an inner action of 2 s run 3 times, time 0.5 gives now = 3: round 0 is
            // completed by the loop, then round 1 gets (3 - 2) / 2 = 0.5.
            m_inner->update(std::max(0.0f, now - round * float(m_completed)) / round);
            return;
        }
        // A frame may jump past the end of a round, so the inner action is brought to its final
        // state before it is stopped and restarted from there.
        m_inner->update(1.0f);
        if (!m_target)
            return;
        m_inner->stop();
        ++m_completed;
        m_innerRunning = m_completed < m_times;
        if (m_innerRunning)
            m_inner->startWithTarget(m_target);
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action)
        return nullptr;
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->m_inner = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever()
{
    releaseAndClear(m_inner);
}

RepeatForever* RepeatForever::clone() const
{
    return create(m_inner->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    ActionInterval* back = m_inner->reverse();
    return back ? create(back) : nullptr;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    m_inner->step(dt);
    float duration = m_inner->getDuration();
    // A long frame runs every whole round it covers, so call-backs inside are not skipped.
    for (int rounds = 0; m_target && m_inner->isDone(); ++rounds) {
        // Taken before the restart, so that it measures the round just ended.
        float leftover = m_inner->getElapsed() - duration;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        if (duration <= 0.0f || leftover <= 0.0f)
            return;
        if (rounds >= MAX_ROUNDS_PER_STEP) {
            // Dropping only whole rounds keeps the position within the round.
            m_inner->step(std::fmod(leftover, duration));
            return;
        }
        m_inner->step(leftover);
    }
}

} // namespace engine

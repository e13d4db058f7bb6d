/*
 * Moves a node from the position it has when the action starts. MoveBy ends at that start plus its
 * delta, MoveTo at a fixed point. update computes the position afresh from the start point, so
 * rounding does not build up over the steps, but a position set by other code meanwhile is
 * overwritten at the next update.
 */
#include "engine/MoveActions.h"

#include "engine/ActionLerp.h"
#include "engine/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* action = new MoveBy();
    action->initWithDuration(duration, delta);
    action->autorelease();
    return action;
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta)
{
    ActionInterval::initWithDuration(duration);
    m_delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const
{
    // Only the duration and delta are carried over; the copy reads its own start position when it
    // is started.
    return create(m_duration, m_delta);
}

MoveBy* MoveBy::reverse() const
{
    return create(m_duration, -m_delta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getPosition() : Vec2();
}

void MoveBy::update(float time)
{
    // From (10, 0) with a delta of (20, 0), a time of 0.5 puts the node at (20, 0).
    if (m_target)
        m_target->setPosition(detail::lerp(m_start, m_start + m_delta, time));
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* action = new MoveTo();
    action->initWithDuration(duration, position);
    action->autorelease();
    return action;
}

bool MoveTo::initWithDuration(float duration, const Vec2& position)
{
    ActionInterval::initWithDuration(duration);
    m_end = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    return create(m_duration, m_end);
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float time)
{
    if (m_target)
        m_target->setPosition(detail::lerp(m_start, m_end, time));
}

} // namespace engine

/*
 * Both actions read the node's rotation in startWithTarget and interpolate from it in update, so a
 * restarted action continues from the angle the node has then. RotateTo cuts the turn down to half
 * a circle at most, while RotateBy keeps its full signed angle, so 720 gives two turns. Clones
 * copy the settings but not the recorded start.
 */
#include "engine/RotateActions.h"

#include "engine/ActionLerp.h"
#include "engine/Node.h"

#include <cmath>

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees)
{
    auto* action = new RotateTo();
    action->initWithDuration(duration, degrees);
    action->autorelease();
    return action;
}

bool RotateTo::initWithDuration(float duration, float degrees)
{
    ActionInterval::initWithDuration(duration);
    m_end = degrees;
    return true;
}

RotateTo* RotateTo::clone() const
{
    return create(m_duration, m_end);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Work in 0..360 so that 350 -> 10 turns 20 degrees, not 340.
    m_start = target ? std::fmod(target->getRotation(), 360.0f) : 0.0f;
    // fmod keeps the sign of its first argument: -30 stays -30 and becomes 330 here.
    if (m_start < 0.0f)
        m_start += 360.0f;
    // From 10 to 350 the difference 340 becomes -20, a short turn backwards. The end value may
    // leave 0..360: 350 plus 20 finishes at 370.
    m_diff = std::fmod(m_end - m_start, 360.0f);
    if (m_diff > 180.0f)
        m_diff -= 360.0f;
    else if (m_diff < -180.0f)
        m_diff += 360.0f;
}

void RotateTo::update(float time)
{
    if (m_target)
        m_target->setRotation(detail::lerp(m_start, m_start + m_diff, time));
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration, degrees);
    action->autorelease();
    return action;
}

bool RotateBy::initWithDuration(float duration, float degrees)
{
    ActionInterval::initWithDuration(duration);
    m_angle = degrees;
    return true;
}

RotateBy* RotateBy::clone() const
{
    return create(m_duration, m_angle);
}

RotateBy* RotateBy::reverse() const
{
    return create(m_duration, -m_angle);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getRotation() : 0.0f;
}

void RotateBy::update(float time)
{
    if (m_target)
        m_target->setRotation(detail::lerp(m_start, m_start + m_angle, time));
}

} // namespace engine

/*
 * Both actions record the node's scale on each axis in startWithTarget and interpolate the axes
 * separately in update, so a restart works from the scale the node has then. ScaleTo heads for
 * fixed end values, whereas ScaleBy derives its end from the recorded start. Clones copy the
 * settings but not the start scale.
 */
#include "engine/ScaleActions.h"

#include "engine/ActionLerp.h"
#include "engine/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* action = new ScaleTo();
    action->initWithDuration(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    ActionInterval::initWithDuration(duration);
    m_endX = scaleX;
    m_endY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    return create(m_duration, m_endX, m_endY);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        m_startX = target->getScaleX();
        m_startY = target->getScaleY();
    }
}

void ScaleTo::update(float time)
{
    if (m_target)
        m_target->setScale(detail::lerp(m_startX, m_endX, time), detail::lerp(m_startY, m_endY, time));
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    auto* action = new ScaleBy();
    action->initWithDuration(duration, factorX, factorY);
    action->autorelease();
    return action;
}

bool ScaleBy::initWithDuration(float duration, float factorX, float factorY)
{
    ActionInterval::initWithDuration(duration);
    m_factorX = factorX;
    m_factorY = factorY;
    return true;
}

ScaleBy* ScaleBy::clone() const
{
    return create(m_duration, m_factorX, m_factorY);
}

ScaleBy* ScaleBy::reverse() const
{
    // A factor of 0 has no inverse. Otherwise factors 2 and 0.5 reverse to 0.5 and 2, which takes
    // a scale of 3 that grew to 6 back to 3.
    if (m_factorX == 0.0f || m_factorY == 0.0f)
        return nullptr;
    return create(m_duration, 1.0f / m_factorX, 1.0f / m_factorY);
}

void ScaleBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        m_startX = target->getScaleX();
        m_startY = target->getScaleY();
    }
}

void ScaleBy::update(float time)
{
    // The end is computed from the recorded start, as multiplying the current scale would compound
    // with each frame. A start of 1.5 with factor 2 heads for 3 and stands at 2.25 when time is
    // 0.5.
    if (m_target)
        m_target->setScale(detail::lerp(m_startX, m_startX * m_factorX, time),
                           detail::lerp(m_startY, m_startY * m_factorY, time));
}

} // namespace engine

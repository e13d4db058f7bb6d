/*
 * Stores a touch's points in window pixels and converts them through the director on each request,
 * so the results follow the view's current conversion.
 */
#include "engine/Touch.h"

#include "engine/Director.h"

namespace engine {

Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(m_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return Director::getInstance()->convertToGL(m_previousPoint);
}

Vec2 Touch::getStartLocation() const
{
    return Director::getInstance()->convertToGL(m_startPoint);
}

Vec2 Touch::getDelta() const
{
    // Subtracted after conversion, so the result is in design units with y up.
    return getLocation() - getPreviousLocation();
}

void Touch::setTouchInfo(int id, float x, float y)
{
    m_id = id;
    m_point = Vec2(x, y);
    m_previousPoint = m_point;
    m_startPoint = m_point;
}

void Touch::moveTo(float x, float y)
{
    // Must run before m_point is overwritten.
    m_previousPoint = m_point;
    m_point = Vec2(x, y);
}

} // namespace engine

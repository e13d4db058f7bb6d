/*
 * Keeps an ordered list of wheel receivers and walks it backwards for a turn until one of them
 * answers true. A platform call enters through handleWheel, which converts the pointer and hands
 * over to dispatchWheel. Changes that a handler makes to the list are seen by the hasDelegate
 * check before the next call.
 */
#include "engine/WheelDispatcher.h"

#include "engine/Director.h"
#include "engine/WheelDelegate.h"

#include <algorithm>

namespace engine {

void WheelDispatcher::addDelegate(WheelDelegate* delegate)
{
    if (!delegate)
        return;
    // Erasing first keeps a pointer in the list at most once, so one removal is enough to
    // unregister it.
    std::erase(m_delegates, delegate);
    m_delegates.push_back(delegate);
}

void WheelDispatcher::removeDelegate(WheelDelegate* delegate)
{
    std::erase(m_delegates, delegate);
}

void WheelDispatcher::removeAllDelegates()
{
    m_delegates.clear();
}

bool WheelDispatcher::hasDelegate(const WheelDelegate* delegate) const
{
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool WheelDispatcher::handleWheel(float x, float y, float stepsX, float stepsY)
{
    Vec2 point = Director::getInstance()->convertToGL(Vec2(x, y));
    return dispatchWheel(point, Vec2(stepsX, stepsY));
}

bool WheelDispatcher::dispatchWheel(const Vec2& point, const Vec2& steps)
{
    if (steps == Vec2())
        return false;
    // Newest first, from a snapshot; skip delegates removed by an earlier handler.
    std::vector<WheelDelegate*> snapshot(m_delegates.rbegin(), m_delegates.rend());
    for (WheelDelegate* delegate : snapshot) {
        if (!hasDelegate(delegate))
            continue;
        if (delegate->onWheel(point, steps))
            return true;
    }
    return false;
}

} // namespace engine

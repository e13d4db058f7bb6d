// Delivers mouse-wheel turns. The most recently registered delegate is asked
// first; delivery stops at the first one that handles the turn, so a view on
// top of another takes the wheel when the pointer is over both. Delegates are
// not retained; they must unregister before they die. Registering or
// unregistering from inside a handler is safe: a delegate removed during
// delivery is not asked, one added waits for the next turn. Main thread only.
#pragma once

#include "engine/Types.h"

#include <vector>

namespace engine {

class WheelDelegate;

class WheelDispatcher
{
public:
    // Registering a delegate again moves it to the front.
    void addDelegate(WheelDelegate* delegate);
    void removeDelegate(WheelDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(const WheelDelegate* delegate) const;

    // Platform entry point: the pointer in window pixels (y down, converted
    // through the director's view), notches as WheelDelegate::onWheel takes them.
    bool handleWheel(float x, float y, float stepsX, float stepsY);
    // `point` in design units. Returns true when some delegate handled the turn.
    bool dispatchWheel(const Vec2& point, const Vec2& steps);

private:
    std::vector<WheelDelegate*> m_delegates; // oldest first
};

} // namespace engine

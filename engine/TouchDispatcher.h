// Routes touches to delegates.
//
// Targeted delegates are asked first, lower priority value first, equal
// priorities in registration order. A targeted delegate that claims a touch in
// onTouchBegan gets the moved / ended / cancelled events of that touch only;
// when it also swallows, the touch reaches nobody else. Standard delegates
// (same ordering) then get the touches that nobody swallowed.
//
// Delegates are not retained and must unregister before they die. Adding or
// removing delegates from inside a handler is safe: a removed delegate gets
// nothing more, an added one starts with the next event. Main thread only.
#pragma once

#include "engine/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class StandardTouchDelegate;
class TargetedTouchDelegate;
class Touch;

class TouchDispatcher
{
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a delegate that is already registered does nothing.
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(StandardTouchDelegate* delegate);
    void removeDelegate(TargetedTouchDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(const StandardTouchDelegate* delegate) const;
    bool hasDelegate(const TargetedTouchDelegate* delegate) const;

    // While disabled, new touches are dropped (touches already down still end).
    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    // Platform entry points: window pixels, y down. Unknown ids in move / end
    // / cancel are ignored; a begin with an id already down ends nothing and is ignored.
    // Points are clamped to +-MAX_COORDINATE; a begin or move that is not a
    // number is dropped, an end or cancel that is not one ends where the touch was.
    void handleTouchBegin(int id, float x, float y);
    void handleTouchMove(int id, float x, float y);
    void handleTouchEnd(int id, float x, float y);
    void handleTouchCancel(int id, float x, float y);
    // Cancels every touch that is down (app sent to the background, scene torn down).
    void cancelAllTouches();
    std::size_t getActiveTouchCount() const { return m_activeTouches.size(); }

    // Far beyond any screen, small enough that differences stay finite (px).
    static constexpr float MAX_COORDINATE = 1e6f;

    enum class Phase
    {
        BEGAN,
        MOVED,
        ENDED,
        CANCELLED
    };
    // Delivers `touches` (retained by the caller) in `phase` to the delegates.
    void dispatch(Phase phase, const std::vector<Touch*>& touches);

private:
    // Ends touch `id` at (x, y) with `phase` (ended or cancelled); unknown ids are ignored.
    void finishTouch(int id, float x, float y, Phase phase);
    struct Handler;

    void addHandler(std::unique_ptr<Handler> handler);
    void removeHandler(const void* delegate, bool targeted);
    Handler* findHandler(const void* delegate, bool targeted) const;
    void compact();

    std::vector<std::unique_ptr<Handler>> m_targeted; // by priority, then registration
    std::vector<std::unique_ptr<Handler>> m_standard;
    std::vector<std::unique_ptr<Handler>> m_pendingAdds;
    int m_dispatching = 0;
    bool m_needsCompact = false;
    bool m_dispatchEvents = true;
    uint64_t m_arrival = 0;
    std::map<int, Touch*> m_activeTouches; // retained
};

} // namespace engine

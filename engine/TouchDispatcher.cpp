/*
 * Tracks the touches that are down and passes their events to the registered delegates. The
 * platform calls look up or create the touch by id, update its point and hand it to dispatch(),
 * which asks the targeted handlers first and gives the standard ones what is left. Callbacks may
 * register, unregister or start another dispatch, so the handler lists stay unchanged while the
 * depth counter is above zero: additions wait in a separate list, removals only set a flag, and
 * compact() applies both once the outermost dispatch is over.
 */
#include "engine/TouchDispatcher.h"

#include "engine/StandardTouchDelegate.h"
#include "engine/TargetedTouchDelegate.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace engine {

// One registration. Exactly one of the two delegate pointers is set, and which one decides the
// list the handler belongs to.
struct TouchDispatcher::Handler
{
    StandardTouchDelegate* standard = nullptr;
    TargetedTouchDelegate* targeted = nullptr;
    int priority = 0;
    uint64_t arrival = 0;
    bool swallows = false;
    bool removed = false;
    std::vector<Touch*> claimed; // targeted only; not retained (the dispatcher holds active touches)

    const void* delegate() const
    {
        return targeted ? static_cast<const void*>(targeted) : static_cast<const void*>(standard);
    }
    bool hasClaimed(const Touch* touch) const
    {
        return std::find(claimed.begin(), claimed.end(), touch) != claimed.end();
    }
};

namespace {

// Keeps `dispatching` raised for the length of a dispatch, however it exits.
class DispatchScope
{
public:
    // A counter instead of a flag, because a callback can start a dispatch inside this one and the
    // inner end must not look like the outer one.
    explicit DispatchScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DispatchScope() { --m_depth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& m_depth;
};

} // namespace

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher()
{
    // Gives back the references of touches still down; no delegate is told of a cancel here.
    for (auto& [id, touch] : m_activeTouches)
        touch->release();
}

TouchDispatcher::Handler* TouchDispatcher::findHandler(const void* delegate, bool targeted) const
{
    const auto& list = targeted ? m_targeted : m_standard;
    // Removed handlers are passed over, so a delegate that unregisters and registers again within
    // one dispatch counts as new.
    for (const auto& handler : list)
        if (!handler->removed && handler->delegate() == delegate)
            return handler.get();
    // Additions made during a dispatch must be found too, or a second registration would slip in
    // and a removal would miss them.
    for (const auto& handler : m_pendingAdds)
        if (!handler->removed && (handler->targeted != nullptr) == targeted && handler->delegate() == delegate)
            return handler.get();
    return nullptr;
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority)
{
    if (!delegate || findHandler(delegate, false))
        return;
    auto handler = std::make_unique<Handler>();
    handler->standard = delegate;
    handler->priority = priority;
    addHandler(std::move(handler));
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches)
{
    if (!delegate || findHandler(delegate, true))
        return;
    auto handler = std::make_unique<Handler>();
    handler->targeted = delegate;
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    addHandler(std::move(handler));
}

void TouchDispatcher::addHandler(std::unique_ptr<Handler> handler)
{
    handler->arrival = m_arrival++;
    // Inserting now would shift the positions that the loops in dispatch() are walking by index.
    if (m_dispatching > 0) {
        m_pendingAdds.push_back(std::move(handler));
        return;
    }
    auto& list = handler->targeted ? m_targeted : m_standard;
    int priority = handler->priority;
    // upper_bound finds the place after all equal priorities, which keeps registration order:
    // adding 0 to the priorities 0, 0, 5 inserts at index 2.
    auto at = std::upper_bound(list.begin(), list.end(), priority,
                               [](int p, const std::unique_ptr<Handler>& h) { return p < h->priority; });
    list.insert(at, std::move(handler));
}

void TouchDispatcher::removeDelegate(StandardTouchDelegate* delegate)
{
    removeHandler(delegate, false);
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* delegate)
{
    removeHandler(delegate, true);
}

void TouchDispatcher::removeHandler(const void* delegate, bool targeted)
{
    if (Handler* handler = findHandler(delegate, targeted)) {
        // The handler is only marked, because a dispatch further up the stack may still hold a
        // pointer to it. Outside a dispatch compact() frees it at once.
        handler->removed = true;
        handler->claimed.clear();
        m_needsCompact = true;
        if (m_dispatching == 0)
            compact();
    }
}

void TouchDispatcher::removeAllDelegates()
{
    // Pending additions are marked as well, otherwise they would join the lists after everything
    // was removed.
    for (auto* list : {&m_targeted, &m_standard, &m_pendingAdds})
        for (auto& handler : *list)
            handler->removed = true;
    m_needsCompact = true;
    if (m_dispatching == 0)
        compact();
}

bool TouchDispatcher::hasDelegate(const StandardTouchDelegate* delegate) const
{
    return findHandler(delegate, false) != nullptr;
}

bool TouchDispatcher::hasDelegate(const TargetedTouchDelegate* delegate) const
{
    return findHandler(delegate, true) != nullptr;
}

// Call only with no dispatch running: it inserts into and erases from the lists that dispatch()
// walks, and destroys handlers.
void TouchDispatcher::compact()
{
    // Pending additions join their lists now, in the order they were made.
    std::vector<std::unique_ptr<Handler>> pending;
    pending.swap(m_pendingAdds);
    for (auto& handler : pending) {
        // Added and removed within the same dispatch: the handler never reaches a list and dies
        // with `pending`.
        if (handler->removed)
            continue;
        auto& list = handler->targeted ? m_targeted : m_standard;
        int priority = handler->priority;
        auto at = std::upper_bound(list.begin(), list.end(), priority,
                                   [](int p, const std::unique_ptr<Handler>& h) { return p < h->priority; });
        list.insert(at, std::move(handler));
    }
    if (m_needsCompact) {
        m_needsCompact = false;
        std::erase_if(m_targeted, [](const std::unique_ptr<Handler>& h) { return h->removed; });
        std::erase_if(m_standard, [](const std::unique_ptr<Handler>& h) { return h->removed; });
    }
}

void TouchDispatcher::dispatch(Phase phase, const std::vector<Touch*>& touches)
{
    if (touches.empty())
        return;
    {
        // The inner block ends this scope before the depth is tested below; otherwise the test
        // would never see zero here.
        DispatchScope scope(m_dispatching);
        // A copy to strike swallowed touches from, while the loop walks the untouched original.
        std::vector<Touch*> remaining = touches;

        // Targeted handlers, touch by touch. Handlers are appended only after the
        // dispatch, so the list's length is fixed here.
        for (Touch* touch : touches) {
            for (std::size_t i = 0; i < m_targeted.size(); ++i) {
                Handler* handler = m_targeted[i].get();
                // Checked for each touch, since an earlier callback of this same dispatch may have
                // removed the handler.
                if (handler->removed)
                    continue;
                bool claimed = false;
                if (phase == Phase::BEGAN) {
                    claimed = handler->targeted->onTouchBegan(touch);
                    // The delegate may have unregistered inside onTouchBegan; then no claim is
                    // recorded, but a swallowing handler still swallows this event.
                    if (claimed && !handler->removed)
                        handler->claimed.push_back(touch);
                } else if (handler->hasClaimed(touch)) {
                    claimed = true;
                    // The claim is dropped before the callback, so a dispatch started from inside
                    // it no longer finds this touch claimed.
                    if (phase == Phase::ENDED || phase == Phase::CANCELLED)
                        std::erase(handler->claimed, touch);
                    if (phase == Phase::MOVED)
                        handler->targeted->onTouchMoved(touch);
                    else if (phase == Phase::ENDED)
                        handler->targeted->onTouchEnded(touch);
                    else
                        handler->targeted->onTouchCancelled(touch);
                }
                // Without swallowing, the search goes on and several handlers can claim one touch.
                // If A claims, B claims and swallows, and C comes after them, A and B get the
                // touch, while C and the standard handlers do not.
                if (claimed && handler->swallows) {
                    std::erase(remaining, touch);
                    break;
                }
            }
        }

        // Standard handlers get what nobody swallowed.
        if (!remaining.empty()) {
            for (std::size_t i = 0; i < m_standard.size(); ++i) {
                Handler* handler = m_standard[i].get();
                if (handler->removed)
                    continue;
                switch (phase) {
                case Phase::BEGAN:
                    handler->standard->onTouchesBegan(remaining);
                    break;
                case Phase::MOVED:
                    handler->standard->onTouchesMoved(remaining);
                    break;
                case Phase::ENDED:
                    handler->standard->onTouchesEnded(remaining);
                    break;
                case Phase::CANCELLED:
                    handler->standard->onTouchesCancelled(remaining);
                    break;
                }
            }
        }
    }
    // A nested dispatch finds the depth still above zero and leaves the tidying to the outermost
    // one.
    if (m_dispatching == 0)
        compact();
}

namespace {

// False for a point that is not a number; otherwise clamps it in place.
bool usablePoint(float& x, float& y)
{
    // Must come before the clamps, which would let a NaN through because its comparisons are
    // false. Infinities pass this test and are clamped to the limit.
    if (std::isnan(x) || std::isnan(y))
        return false;
    x = std::clamp(x, -TouchDispatcher::MAX_COORDINATE, TouchDispatcher::MAX_COORDINATE);
    y = std::clamp(y, -TouchDispatcher::MAX_COORDINATE, TouchDispatcher::MAX_COORDINATE);
    return true;
}

} // namespace

void TouchDispatcher::handleTouchBegin(int id, float x, float y)
{
    if (!m_dispatchEvents || m_activeTouches.count(id) || !usablePoint(x, y))
        return;
    Touch* touch = new Touch();
    touch->setTouchInfo(id, x, y);
    // The map takes over the reference the touch was created with.
    m_activeTouches[id] = touch;
    touch->retain(); // the touch outlives the dispatch even if a handler cancels everything
    dispatch(Phase::BEGAN, {touch});
    touch->release();
}

void TouchDispatcher::handleTouchMove(int id, float x, float y)
{
    auto it = m_activeTouches.find(id);
    if (it == m_activeTouches.end() || !usablePoint(x, y))
        return;
    Touch* touch = it->second;
    touch->moveTo(x, y);
    // Held for the dispatch, since a callback that ends or cancels this touch gives up the map's
    // reference.
    touch->retain();
    dispatch(Phase::MOVED, {touch});
    touch->release();
}

void TouchDispatcher::handleTouchEnd(int id, float x, float y)
{
    finishTouch(id, x, y, Phase::ENDED);
}

void TouchDispatcher::handleTouchCancel(int id, float x, float y)
{
    finishTouch(id, x, y, Phase::CANCELLED);
}

void TouchDispatcher::finishTouch(int id, float x, float y, Phase phase)
{
    auto it = m_activeTouches.find(id);
    if (it == m_activeTouches.end())
        return;
    Touch* touch = it->second;
    // Taken out of the map before the callbacks, so cancelAllTouches() called from one cannot
    // finish or release this touch again. The map's reference passes to this method, which
    // releases it last.
    m_activeTouches.erase(it);
    if (usablePoint(x, y))
        touch->moveTo(x, y);
    dispatch(phase, {touch});
    touch->release();
}

void TouchDispatcher::cancelAllTouches()
{
    std::map<int, Touch*> touches;
    // The map is emptied first: a nested call finds nothing to cancel, and a touch begun by a
    // callback enters the fresh map and stays down.
    touches.swap(m_activeTouches);
    std::vector<Touch*> list;
    for (auto& [id, touch] : touches)
        list.push_back(touch);
    // A single dispatch, so standard delegates get the unswallowed touches together, in order of
    // id.
    dispatch(Phase::CANCELLED, list);
    for (Touch* touch : list)
        touch->release();
}

} // namespace engine

// A clipped window (the view, from its lower-left corner) onto a larger
// container node. The content offset is the container's position inside the
// view: (0, 0) puts the container's lower-left corner at the view's, and
// (0, viewHeight - contentHeight) shows the container's top end. Offsets are
// kept between those ends on each axis.
//
// Touches: a one-touch receiver at priority TOUCH_PRIORITY that does not
// swallow, so buttons inside still get their touches. A touch that begins in
// the view drags the container once it has moved DRAG_THRESHOLD design units;
// isTouchMoved() tells an owner that the touch turned into a drag. When the
// finger lifts, the content glides on with the speed of the last move and
// slows down (DECELERATION per 1/60 s) until it stops or reaches an end.
// isTouchScrolling() also counts a touch that caught the content moving, so
// an owner's buttons can ignore the release of any touch that scrolled.
//
// Mouse wheel: while on stage the view takes wheel turns over it (through
// the director's WheelDispatcher); each notch moves the content WHEEL_STEP
// design units, turning away from the user showing what lies above.
#pragma once

#include "engine/Layer.h"
#include "engine/WheelDelegate.h"

#include <functional>

namespace engine {

class ScrollView : public Layer, public WheelDelegate
{
public:
    enum class Direction
    {
        HORIZONTAL,
        VERTICAL,
        BOTH
    };

    // Ahead of buttons (priority 0) so a drag can start on one.
    static constexpr int TOUCH_PRIORITY = -128;
    // Design units a touch must travel before it drags.
    static constexpr float DRAG_THRESHOLD = 7.0f;
    // Seconds of an animated setContentOffset.
    static constexpr float ANIMATION_DURATION = 0.15f;

    // Speed kept per 1/60 s while gliding after a drag.
    static constexpr float DECELERATION = 0.95f;
    // Gliding stops below this speed (design units per 1/60 s).
    static constexpr float STOP_SPEED = 0.5f;
    // Design units per wheel notch.
    static constexpr float WHEEL_STEP = 60.0f;

    using ScrollCallback = std::function<void(ScrollView*)>;

    // `container` is retained as the only scrolled child; null makes an empty
    // node. Direction VERTICAL. Autoreleased.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // Sets the container's size (the scrolled area) and re-clamps the offset.
    void setContentSize(const Size& size) override;
    Node* getContainer() const { return m_container; }

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }

    // Moves the container to `offset`, clamped; animated: over ANIMATION_DURATION.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Clamped move over `duration` seconds (0: at once).
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    // The ends of the offset range.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    // Called after every change of the offset (drag, set, each animated frame).
    void setScrollCallback(ScrollCallback callback) { m_onScroll = std::move(callback); }

    // Clip drawing to the view; on by default.
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }

    bool isDragging() const { return m_dragging; }
    // The current or last touch moved far enough to drag.
    bool isTouchMoved() const { return m_touchMoved; }
    // The current or last touch dragged the content or stopped it while it
    // glided or animated: it was meant for scrolling, not for what lies below.
    bool isTouchScrolling() const { return m_touchMoved || m_touchStoppedMotion; }
    bool isAnimating() const { return m_animating; }
    // Gliding after a drag.
    bool isDecelerating() const { return m_decelerating; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    // Scrolls when the point lies in the view and the view takes touches.
    bool onWheel(const Vec2& point, const Vec2& steps) override;

    void visit(RenderBackend& backend, const AffineTransform& parentToWorld) override;
    void onEnter() override;
    void onExit() override;

protected:
    ScrollView() = default;
    ~ScrollView() override;

    Vec2 clampOffset(const Vec2& offset) const;
    void stopAnimation();
    void stopDeceleration();
    void decelerate(float dt);
    void notifyScroll();
    bool isShownOnScreen() const;
    // Moves the container by `delta` (restricted to the direction, clamped);
    // returns the move made.
    Vec2 scrollBy(Vec2 delta);

    Size m_viewSize;
    Node* m_container = nullptr;
    Direction m_direction = Direction::VERTICAL;
    ScrollCallback m_onScroll;
    bool m_clipping = true;

    Touch* m_touch = nullptr; // the claimed touch; the dispatcher keeps it alive
    Vec2 m_touchStart;        // node space
    Vec2 m_lastPoint;         // node space
    bool m_dragging = false;
    bool m_touchMoved = false;
    bool m_touchStoppedMotion = false;
    bool m_animating = false;
    Vec2 m_lastMove;   // offset change of the last move event, design units
    Vec2 m_glideSpeed; // design units per 1/60 s
    bool m_decelerating = false;
};

} // namespace engine

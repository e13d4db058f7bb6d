/*
 * Scrolls a container node inside a fixed window by changing the container's position, which is
 * the only place the offset is stored. Drags, wheel turns, glides and animated moves all pass
 * their target through clampOffset before it is applied. An animated move is an action on the
 * container, while a glide is a per-frame callback on the view; starting a new move, touching the
 * view or turning the wheel over it stops both. onEnter and onExit tie the wheel registration to
 * the time on stage, and onExit also drops any touch or motion in progress.
 */
#include "engine/ScrollView.h"

#include "engine/CallFunc.h"
#include "engine/Director.h"
#include "engine/MoveActions.h"
#include "engine/RenderBackend.h"
#include "engine/Sequence.h"
#include "engine/Touch.h"
#include "engine/WheelDispatcher.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Marks the move among the container's actions, so stopping it leaves other actions there running.
constexpr int ANIMATION_TAG = 0x5C011;
const char* const ANIMATION_KEY = "ScrollView.animation";
const char* const DECELERATION_KEY = "ScrollView.deceleration";

} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    auto* view = new ScrollView();
    return autoreleaseIf(view, view->initWithViewSize(viewSize, container));
}

ScrollView::~ScrollView()
{
    // Normally done by onExit; a view destroyed while registered must not be called again.
    if (Director* director = Director::getInstanceIfExists())
        director->getWheelDispatcher()->removeDelegate(this);
    // The move's call-back points at this view; the container may outlive it.
    if (m_container)
        m_container->stopActionByTag(ANIMATION_TAG);
    releaseAndClear(m_container);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    if (!Layer::init())
        return false;
    if (!container)
        container = Node::create();
    if (!container)
        return false;
    assignRetained(m_container, container);
    // Makes the position mean the lower-left corner whatever the container's anchor point is; the
    // offset range relies on this.
    m_container->setIgnoreAnchorPointForPosition(true);
    m_container->setPosition(Vec2());
    addChild(m_container);
    setAnchorPoint(Vec2());
    m_viewSize = viewSize;
    // Comes after m_container and m_viewSize are set, because the override clamps the offset with
    // both.
    setContentSize(container->getContentSize());
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(TOUCH_PRIORITY);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size)
{
    m_viewSize = size;
    // Setting the current offset again clamps it to the new range; this also ends any running
    // motion and calls the scroll callback.
    setContentOffset(getContentOffset());
}

void ScrollView::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    if (!m_container)
        return;
    m_container->setContentSize(size);
    Vec2 offset = getContentOffset();
    Vec2 clamped = clampOffset(offset);
    if (clamped != offset)
        m_container->setPosition(clamped);
}

Vec2 ScrollView::getContentOffset() const
{
    return m_container ? m_container->getPosition() : Vec2();
}

Vec2 ScrollView::minContainerOffset() const
{
    if (!m_container)
        return Vec2();
    const Size& content = m_container->getContentSize();
    // A view 300 high over content 1000 high gives -700, or -200 when the container is scaled by
    // 0.5. Content 200 high would give +100, so the min with 0 pins content smaller than the view
    // to offset 0. The result is never above maxContainerOffset, as std::clamp requires.
    return Vec2(std::min(0.0f, m_viewSize.width - content.width * m_container->getScaleX()),
                std::min(0.0f, m_viewSize.height - content.height * m_container->getScaleY()));
}

Vec2 ScrollView::maxContainerOffset() const
{
    return Vec2();
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const
{
    Vec2 lo = minContainerOffset();
    Vec2 hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    setContentOffsetInDuration(offset, animated ? ANIMATION_DURATION : 0.0f);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    if (!m_container)
        return;
    // Both motions write the container's position, so the old one must end before a new one
    // starts.
    stopAnimation();
    stopDeceleration();
    Vec2 target = clampOffset(offset);
    if (duration <= 0.0f) {
        m_container->setPosition(target);
        notifyScroll();
        return;
    }
    m_animating = true;
    auto* move = MoveTo::create(duration, target);
    // Ends the animation without removing the running sequence from inside its own step.
    auto* done = CallFunc::create([this] {
        // The flag and the frame callback are cleared before the owner is told. An owner that
        // starts another animated move from its scroll callback would otherwise have the new
        // move's callback unscheduled here.
        m_animating = false;
        unschedule(ANIMATION_KEY);
        notifyScroll();
    });
    Action* animation = Sequence::create({move, done});
    animation->setTag(ANIMATION_TAG);
    m_container->runAction(animation);
    // Reports every frame of the move; the container's action runs before this callback.
    schedule([this](float) { notifyScroll(); }, 0.0f, ANIMATION_KEY);
}

void ScrollView::stopAnimation()
{
    // m_animating is set only when there is a container, so past this check the pointer can be
    // used. The content stays where the move had brought it.
    if (!m_animating)
        return;
    m_animating = false;
    m_container->stopActionByTag(ANIMATION_TAG);
    unschedule(ANIMATION_KEY);
}

void ScrollView::stopDeceleration()
{
    if (!m_decelerating)
        return;
    m_decelerating = false;
    unschedule(DECELERATION_KEY);
}

void ScrollView::decelerate(float dt)
{
    // Scales the step to the real frame time. At dt = 1/30, frames is 2: a speed of 10 moves the
    // content 20 units and drops to 10 * 0.95^2 = 9.025.
    float frames = dt * 60.0f;
    Vec2 before = getContentOffset();
    Vec2 after = clampOffset(before + m_glideSpeed * frames);
    m_glideSpeed *= std::pow(DECELERATION, frames);
    if (after != before) {
        m_container->setPosition(after);
        notifyScroll();
    }
    // Stops at an end (the clamp took the move) or when slow enough.
    if (after == before || m_glideSpeed.length() < STOP_SPEED)
        stopDeceleration();
}

void ScrollView::notifyScroll()
{
    if (m_onScroll)
        m_onScroll(this);
}

bool ScrollView::isShownOnScreen() const
{
    // One hidden ancestor hides the view, so its own flag is not enough.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

bool ScrollView::onTouchBegan(Touch* touch)
{
    if (m_touch || !touch || !isShownOnScreen())
        return false;
    Vec2 point = convertTouchToNodeSpace(touch);
    // Tested against the view size, since the content size covers the whole scrolled area.
    if (!Rect(Vec2(), m_viewSize).containsPoint(point))
        return false;
    // Must be read before the two stops below, which clear these flags.
    m_touchStoppedMotion = m_animating || m_decelerating;
    stopAnimation();
    stopDeceleration();
    m_touch = touch;
    m_lastMove = Vec2();
    m_touchStart = point;
    m_lastPoint = point;
    m_dragging = true;
    m_touchMoved = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch)
{
    if (touch != m_touch || !m_dragging)
        return;
    Vec2 point = convertTouchToNodeSpace(touch);
    if (!m_touchMoved) {
        // The distance counts in any direction, even across the scrolling axis: (5, 5) is about
        // 7.07 and starts a drag. m_lastPoint stays at the start until then, so the first drag
        // step makes up the whole distance travelled.
        if ((point - m_touchStart).length() < DRAG_THRESHOLD)
            return;
        m_touchMoved = true;
    }
    Vec2 delta = point - m_lastPoint;
    m_lastPoint = point;
    // Keeps the move really made, after clamping, so pushing against an end leaves no speed to
    // glide with.
    m_lastMove = scrollBy(delta);
}

Vec2 ScrollView::scrollBy(Vec2 delta)
{
    if (m_direction == Direction::VERTICAL)
        delta.x = 0.0f;
    else if (m_direction == Direction::HORIZONTAL)
        delta.y = 0.0f;
    Vec2 before = getContentOffset();
    Vec2 after = clampOffset(before + delta);
    if (after != before) {
        m_container->setPosition(after);
        notifyScroll();
    }
    // Near an end this is less than asked: with a lower end of -700, a delta of -30 from -690
    // returns -10.
    return after - before;
}

bool ScrollView::onWheel(const Vec2& point, const Vec2& steps)
{
    if (!m_container || !isTouchEnabled() || !isShownOnScreen())
        return false;
    if (!Rect(Vec2(), m_viewSize).containsPoint(convertToNodeSpace(point)))
        return false;
    stopAnimation();
    stopDeceleration();
    // Turning away from the user shows what lies above: the content moves down.
    scrollBy(-steps * WHEEL_STEP);
    return true;
}

void ScrollView::onTouchEnded(Touch* touch)
{
    if (touch != m_touch)
        return;
    m_touch = nullptr;
    m_dragging = false;
    // A tap or a finger that had almost stopped starts no glide. Otherwise the offset change of
    // the last move event is taken as the speed per 1/60 s.
    if (m_touchMoved && m_lastMove.length() >= STOP_SPEED) {
        m_glideSpeed = m_lastMove;
        m_decelerating = true;
        schedule([this](float dt) { decelerate(dt); }, 0.0f, DECELERATION_KEY);
    }
}

// Ends the drag without a glide. m_touchMoved keeps its value, so owners can still ask about this
// touch.
void ScrollView::onTouchCancelled(Touch* touch)
{
    if (touch != m_touch)
        return;
    m_touch = nullptr;
    m_dragging = false;
}

void ScrollView::onEnter()
{
    Layer::onEnter();
    Director::getInstance()->getWheelDispatcher()->addDelegate(this);
}

void ScrollView::onExit()
{
    Director::getInstance()->getWheelDispatcher()->removeDelegate(this);
    stopAnimation();
    stopDeceleration();
    // A touch left set here would make onTouchBegan refuse every new one after the view returns to
    // the stage.
    m_touch = nullptr;
    m_dragging = false;
    Layer::onExit();
}

void ScrollView::visit(RenderBackend& backend, const AffineTransform& parentToWorld)
{
    if (!m_visible)
        return;
    if (!m_clipping) {
        Layer::visit(backend, parentToWorld);
        return;
    }
    // Needed only for the clip, which is given in world space; Layer::visit still gets the
    // parent's transform. The clip is popped after the children are drawn, so it does not reach
    // later nodes.
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    backend.pushClip(world.applyToRect(Rect(Vec2(), m_viewSize)));
    Layer::visit(backend, parentToWorld);
    backend.popClip();
}

} // namespace engine

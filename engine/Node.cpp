/*
 * Implements the scene tree: children sorted for drawing, enter and exit events, transforms, and
 * the node's use of the shared scheduler and action manager. A parent holds one reference to each
 * child, taken in addChild and dropped in detachChild or the destructor; m_parent is a plain
 * pointer back. Entering marks the node running, enters its children and then resumes its
 * callbacks and actions, while leaving pauses them first. Work added to a node that is not running
 * starts paused and waits for onEnter.
 */
#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Global so that a child moved between parents still sorts behind older ones.
uint64_t g_nextOrderOfArrival = 1;

} // namespace

Node::Node() = default;

Node::~Node()
{
    // Scheduler entries hold raw pointers to this node.
    if (Director* director = Director::getInstanceIfExists()) {
        if (Scheduler* scheduler = director->getScheduler())
            scheduler->unscheduleAllForTarget(this);
        if (ActionManager* actions = director->getActionManager())
            actions->removeAllActionsFromTarget(this);
    }
    for (Node* child : m_children) {
        // A child that someone else still retains outlives this node, so its parent pointer must
        // be cleared before the release.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
}

Node* Node::create()
{
    return autoreleaseIfInit(new Node());
}

bool Node::init()
{
    return true;
}

// --- Geometry ---

void Node::setPosition(const Vec2& position)
{
    m_position = position;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    m_anchorPoint = anchor;
}

Vec2 Node::getAnchorPointInPoints() const
{
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    m_ignoreAnchorPointForPosition = ignore;
}

void Node::setContentSize(const Size& size)
{
    m_contentSize = size;
}

void Node::setScaleX(float scaleX)
{
    m_scaleX = scaleX;
}

void Node::setScaleY(float scaleY)
{
    m_scaleY = scaleY;
}

void Node::setRotation(float degrees)
{
    m_rotation = degrees;
}

// --- Appearance ---

uint8_t Node::getDisplayedOpacity() const
{
    unsigned int opacity = m_opacity;
    // The walk ends at the first parent that does not cascade, so ancestors above that one do not
    // count either. Each step rounds down: 128 under a parent of 128 gives 128 * 128 / 255 = 64.
    for (const Node* p = m_parent; p && p->m_cascadeOpacity; p = p->m_parent)
        opacity = opacity * p->m_opacity / 255u;
    return static_cast<uint8_t>(opacity);
}

Color3B Node::getDisplayedColor() const
{
    unsigned int r = m_color.r, g = m_color.g, b = m_color.b;
    // Uses its own cascade flag, so colour and opacity may stop at different ancestors.
    for (const Node* p = m_parent; p && p->m_cascadeColor; p = p->m_parent) {
        r = r * p->m_color.r / 255u;
        g = g * p->m_color.g / 255u;
        b = b * p->m_color.b / 255u;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// --- Tree ---

void Node::addChild(Node* child)
{
    // A null child only gets filler values here; the three-argument overload turns it away.
    addChild(child, child ? child->m_localZOrder : 0, child ? child->m_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->m_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    // A child that already has a parent is not moved but ignored; it must be removed from the old
    // parent first.
    if (!child || child->m_parent || child == this)
        return;
    // A node cannot hold one of its ancestors.
    for (const Node* p = m_parent; p; p = p->m_parent)
        if (p == child)
            return;
    child->retain();
    child->m_tag = tag;
    child->m_parent = this;
    insertChild(child, localZOrder);
    // The child is linked and in the list before its handlers run, so they can use the parent. If
    // this node is not running, its own onEnter will enter the child later.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder)
{
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    // upper_bound finds the place after all children of equal order: adding 0 to orders -1, 0, 5
    // inserts before the 5. The list therefore stays sorted, oldest first within an order, which
    // this search and visit depend on.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->m_localZOrder; });
    m_children.insert(at, child);
}

Node* Node::getChildByTag(int tag) const
{
    // Looks at direct children only; if several share the tag, the first in drawing order is
    // returned.
    for (Node* child : m_children)
        if (child->m_tag == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : m_children)
        if (child->m_name == name)
            return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // Exit handlers may change this node's children; look the child up again after them.
    child->retain();
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the actions and callbacks paused by onExit stay registered, so the child
    // can be added again and carry on from its onEnter.
    if (cleanup)
        child->cleanup();
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A handler may already have detached the child, and the parent's reference went with it;
    // releasing it again here would be one too many.
    if (it != m_children.end() && child->m_parent == this) {
        m_children.erase(it);
        child->m_parent = nullptr;
        child->release();
    }
    // Drops the reference taken at the top, which may destroy the child, so it must not be used
    // after this.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Each removal may run handlers that edit the list; take them one at a time from a copy.
    std::vector<Node*> children = m_children;
    // All are retained before the first removal, because a handler may drop a sibling that comes
    // later in the copy.
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        // Skips a child that an earlier handler has already removed or given to another parent.
        if (child->m_parent == this)
            removeChild(child, cleanup);
        child->release();
    }
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->m_parent != this)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    // The parent's reference stays in force between erase and insert, so no retain is needed. The
    // child gets a new arrival number and lands last in its order group, even if the order is
    // unchanged.
    m_children.erase(it);
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int localZOrder)
{
    // Writing the field directly while in a parent would leave that parent's list unsorted.
    if (m_parent)
        m_parent->reorderChild(this, localZOrder);
    else
        m_localZOrder = localZOrder;
}

// --- Lifecycle ---

void Node::onEnter()
{
    // Set before the children enter, so that a child added by one of their handlers is entered by
    // addChild at once. The running test in the loop keeps a child that was re-added that way from
    // entering twice.
    m_running = true;
    // Copies: a handler may add or remove siblings.
    std::vector<Node*> children = m_children;
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->m_parent == this && !child->m_running)
            child->onEnter();
        child->release();
    }
    resume();
}

void Node::onEnterTransitionDidFinish()
{
    std::vector<Node*> children = m_children;
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->m_parent == this)
            child->onEnterTransitionDidFinish();
        child->release();
    }
}

void Node::onExitTransitionDidStart()
{
    std::vector<Node*> children = m_children;
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->m_parent == this)
            child->onExitTransitionDidStart();
        child->release();
    }
}

void Node::onExit()
{
    pause();
    // Cleared before the children exit, so a child added by an exit handler is not entered into a
    // node that is leaving.
    m_running = false;
    std::vector<Node*> children = m_children;
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        if (child->m_parent == this && child->m_running)
            child->onExit();
        child->release();
    }
}

void Node::cleanup()
{
    // Removes the work for good, unlike pause; the loop below does the same through the whole
    // subtree.
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children = m_children;
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        child->cleanup();
        child->release();
    }
}

// --- Drawing ---

void Node::visit(RenderBackend& backend, const AffineTransform& parentToWorld)
{
    if (!m_visible)
        return;
    // The node's own transform applies first and the parent's after it, in the same order as
    // getNodeToWorldTransform.
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    std::size_t i = 0;
    // Relies on the sorted list: with orders -2, 0 and 3, the first child is drawn behind this
    // node and the other two in front of it.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(backend, world);
    draw(backend, world);
    for (; i < m_children.size(); ++i)
        m_children[i]->visit(backend, world);
}

void Node::draw(RenderBackend& backend, const AffineTransform& nodeToWorld) {}

// --- Transforms ---

AffineTransform Node::getNodeToParentTransform() const
{
    // Clockwise rotation in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
    float radians = m_rotation * std::numbers::pi_v<float> / 180.0f;
    float cosR = 1.0f, sinR = 0.0f;
    if (m_rotation != 0.0f) {
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    // At 90 degrees and scale 1, a is 0 and b is -1, so the point (1, 0) turns to (0, -1), which
    // is clockwise.
    t.a = cosR * m_scaleX;
    t.b = -sinR * m_scaleX;
    t.c = sinR * m_scaleY;
    t.d = cosR * m_scaleY;

    Vec2 anchor = getAnchorPointInPoints();
    float x = m_position.x;
    float y = m_position.y;
    // Here the position gives the lower left corner of the unscaled, unrotated node, so the pivot
    // is moved in by the anchor offset. With size 100 x 50, a centred anchor and position (10,
    // 20), the pivot is at (60, 45).
    if (m_ignoreAnchorPointForPosition) {
        x += anchor.x;
        y += anchor.y;
    }
    // Chooses the translation that lands the anchor point exactly on (x, y) after scale and
    // rotation. In the example above tx is 60 - 50 = 10 at scale 1, and 60 - 100 = -40 at scale 2,
    // so the node grows about its centre.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Recomputed up to the root at each call, so it is current even between frames, at a cost that
    // grows with the depth.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Measures from the anchor point instead of the lower left corner: in a 100 x 50 node with a
    // centred anchor, its centre comes out as (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    // A null touch gives (0, 0), which the caller cannot tell from a real touch at the node's
    // origin.
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const
{
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const
{
    // The result is in the parent's space and covers this node's own content size; children that
    // stick out are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height));
}

// --- Actions ---

Scheduler* Node::getScheduler() const
{
    return Director::getInstance()->getScheduler();
}

ActionManager* Node::getActionManager() const
{
    return Director::getInstance()->getActionManager();
}

Action* Node::runAction(Action* action)
{
    if (!action)
        return nullptr;
    // The last argument asks for a paused start, so an action given to a node outside the running
    // scene waits until onEnter resumes it.
    getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return getActionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const
{
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- Scheduling ---

void Node::scheduleUpdateWithPriority(int priority)
{
    // The lambda holds a bare `this`, which is why the destructor unschedules the node. update is
    // virtual, so a subclass's version is the one called.
    getScheduler()->scheduleUpdate(this, priority, !m_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    getScheduler()->unscheduleUpdate(this);
}

void Node::update(float dt) {}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key)
{
    getScheduler()->schedule(callback, this, interval, !m_running, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key)
{
    getScheduler()->schedule(callback, this, interval, repeat, delay, !m_running, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key)
{
    getScheduler()->scheduleOnce(callback, this, delay, !m_running, key);
}

void Node::unschedule(const std::string& key)
{
    getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    // The cast only supplies the key under which schedule registered this node.
    return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks()
{
    getScheduler()->unscheduleAllForTarget(this);
}

void Node::pause()
{
    // Callbacks and actions live in two managers, so both must be paused together, and resume must
    // mirror this. As onEnter calls resume, a pause made by hand before entering does not last.
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resume()
{
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

} // namespace engine

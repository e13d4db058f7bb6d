// The scene-graph node: a 2D transform, a colour and opacity, and an ordered
// list of children it retains.
//
// Geometry: `position` is where the anchor point sits in the parent's space;
// the anchor point is normalised (0..1) over the content size; rotation is in
// degrees, clockwise; scale is applied around the anchor point. Children are
// kept sorted by local z-order, equal z in the order they were added.
//
// Lifecycle: onEnter / onEnterTransitionDidFinish / onExitTransitionDidStart /
// onExit reach the node and all its children when it joins or leaves a
// running scene. Overrides must call the base. A running node's scheduled
// callbacks and actions run; a node that is off stage has them paused.
// cleanup() stops them for good.
#pragma once

#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class RenderBackend;
class Touch;

class Node : public Ref
{
public:
    static constexpr int INVALID_TAG = -1;

    // A new autoreleased node, or null.
    static Node* create();
    // Set-up after construction; false when it failed.
    virtual bool init();

    // --- Geometry (parent space, design units) ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    // Normalised: (0, 0) lower left, (1, 1) upper right of the content box.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    // The anchor point in the node's own units.
    Vec2 getAnchorPointInPoints() const;
    // When set, `position` places the lower-left corner instead of the anchor point
    // (scenes and layers); rotation and scale still turn around the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    void setScale(float scale)
    {
        setScaleX(scale);
        setScaleY(scale);
    }
    void setScale(float scaleX, float scaleY)
    {
        setScaleX(scaleX);
        setScaleY(scaleY);
    }
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (use getScaleX/Y when they differ).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    // --- Appearance ---
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // 0 transparent .. 255 opaque.
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    // Own opacity times the displayed opacity of an ancestor chain that cascades.
    uint8_t getDisplayedOpacity() const;
    // When set, children are drawn with their opacity multiplied by this node's.
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    // Own colour modulated by ancestors that cascade colour.
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // --- Identity ---
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // Not owned.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

    // --- Tree ---
    // Retains `child`. A child that already has a parent is not added.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // First child with `tag`, or null.
    Node* getChildByTag(int tag) const;
    // First child with `name`, or null.
    Node* getChildByName(const std::string& name) const;
    // Sorted by z-order, then order of arrival.
    const std::vector<Node*>& getChildren() const { return m_children; }
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }

    // Cleanup stops the removed node's actions and scheduled callbacks (and
    // those of its children); without cleanup they resume if it is added again.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves `child` to `localZOrder`, behind the children already there.
    virtual void reorderChild(Node* child, int localZOrder);
    int getLocalZOrder() const { return m_localZOrder; }
    // Same as reorderChild on the parent; sets the value alone when there is none.
    void setLocalZOrder(int localZOrder);

    // --- Lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and unschedules callbacks of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // --- Drawing ---
    // Draws the subtree in z order: children with z < 0, this node, the others.
    // `parentToWorld` is the parent's node-to-world transform.
    virtual void visit(RenderBackend& backend, const AffineTransform& parentToWorld);
    // Draws this node alone; `nodeToWorld` maps its space to the world. Does nothing here.
    virtual void draw(RenderBackend& backend, const AffineTransform& nodeToWorld);

    // --- Transforms and conversions (world = the scene's space, design units) ---
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // Node space measured from the lower-left corner of the content box.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Node space measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content box in the parent's space.
    Rect getBoundingBox() const;

    // --- Actions ---
    // Starts `action` on this node and returns it; runs while the node is running.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- Scheduling (keyed by this node and `key`) ---
    // Calls update(dt) every frame; lower priority first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // The per-frame callback; dt in seconds.
    virtual void update(float dt);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses / resumes this node's scheduled callbacks and actions (not its children's).
    virtual void pause();
    virtual void resume();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

protected:
    Node();
    ~Node() override;

    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    bool m_ignoreAnchorPointForPosition = false;

    bool m_visible = true;
    uint8_t m_opacity = 255;
    bool m_cascadeOpacity = false;
    Color3B m_color;
    bool m_cascadeColor = false;

    int m_tag = INVALID_TAG;
    std::string m_name;
    void* m_userData = nullptr;

    int m_localZOrder = 0;
    uint64_t m_orderOfArrival = 0;
    Node* m_parent = nullptr;
    std::vector<Node*> m_children;

    bool m_running = false;
};

} // namespace engine

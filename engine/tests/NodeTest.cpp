/*
 * Builds small node trees and checks what the scene graph does with them, from child order and
 * transforms to running state, scheduling and lifetime. Nodes from create() are owned by the
 * autorelease pool until a frame ends, so a test that steps frames retains a node, or gives it a
 * parent, if it goes on using it. Tests about running nodes first put a scene on stage with
 * runScene(), then advance time with frames(). Order is checked by comparing whole lists, of tags
 * or of logged events, which also catches missing and repeated entries.
 */
#include "SceneTestSupport.h"

#include "engine/HeadlessRenderBackend.h"

#include <string>

namespace engine::test {
namespace {

// Appends its tag to a list when drawn.
class DrawProbe : public Node
{
public:
    // The list is borrowed and must outlive the node. The tag is read when drawing, so one given
    // later by addChild counts.
    static DrawProbe* create(std::vector<int>* drawn)
    {
        auto* node = new DrawProbe();
        node->m_drawn = drawn;
        node->autorelease();
        return node;
    }
    void draw(RenderBackend&, const AffineTransform&) override { m_drawn->push_back(getTag()); }

private:
    std::vector<int>* m_drawn = nullptr;
};

std::vector<int> childTags(const Node* node)
{
    std::vector<int> tags;
    for (const Node* child : node->getChildren())
        tags.push_back(child->getTag());
    return tags;
}

using NodeTest = SceneTest;

TEST_F(NodeTest, ChildrenSortByZThenArrival)
{
    Node* parent = Node::create();
    // Each child's tag is its index here, so a list of tags shows both the z order and the order
    // of arrival.
    int z[] = {0, -1, 0, 2, -1, 0};
    for (int i = 0; i < 6; ++i)
        parent->addChild(Node::create(), z[i], i);
    // By z: 1 and 4 at -1, then 0, 2 and 5 at 0, then 3 at 2. Children of equal z keep the order
    // they were added in.
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 4, 0, 2, 5, 3}));

    // Reordering puts the child behind the ones already at that z.
    parent->reorderChild(parent->getChildByTag(0), 0);
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 4, 2, 5, 0, 3}));
    // A change made on the child itself must re-sort the parent's list too: tag 3 leaves z 2 and
    // lands behind 1 and 4 at z -1.
    parent->getChildByTag(3)->setLocalZOrder(-1);
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 4, 3, 2, 5, 0}));
}

TEST_F(NodeTest, VisitDrawsNegativeZBelowTheParentAndSkipsHiddenSubtrees)
{
    std::vector<int> drawn;
    DrawProbe* root = DrawProbe::create(&drawn);
    root->setTag(100);
    DrawProbe* hidden = DrawProbe::create(&drawn);
    root->addChild(DrawProbe::create(&drawn), 1, 1);
    root->addChild(DrawProbe::create(&drawn), -2, 2);
    root->addChild(hidden, 0, 3);
    root->addChild(DrawProbe::create(&drawn), -2, 4);
    hidden->addChild(DrawProbe::create(&drawn), 0, 5);
    hidden->setVisible(false);

    HeadlessRenderBackend backend;
    root->visit(backend, AffineTransform::IDENTITY());
    // Both children at z -2 come first in order of arrival, then the root, then z 1. Tag 3 is
    // hidden and takes its child 5 with it, though 5 is itself visible.
    EXPECT_EQ(drawn, (std::vector<int>{2, 4, 100, 1}));
}

struct TransformCase
{
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY;
    float rotation;
    // When set, the position places the node's lower left corner instead of its anchor; rotation
    // still turns about the anchor.
    bool ignoreAnchor;
    Vec2 local;    // a point in node space
    Vec2 inParent; // where it lands in the parent
};

class NodeTransformTest : public SceneTest, public ::testing::WithParamInterface<TransformCase>
{
};

// Checks each case in both directions, so the inverse is tested against the expected numbers and
// not just against the forward transform. ScaleAroundAnchor by hand: the anchor is at (20, 10) in
// the node, so (40, 20) lies (20, 10) from it, scales by 2 and 3 to (40, 30), and lands at (140,
// 130) once the position is added. RotateAroundAnchor: (20, 10) lies (10, 0) from the anchor,
// turns to (0, -10), and lands at (50, 40).
TEST_P(NodeTransformTest, MapsNodePointsIntoTheParentAndBack)
{
    const TransformCase& c = GetParam();
    Node* node = Node::create();
    node->setPosition(c.position);
    node->setAnchorPoint(c.anchor);
    node->setContentSize(c.size);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);

    Vec2 mapped = node->getNodeToParentTransform().apply(c.local);
    EXPECT_NEAR(mapped.x, c.inParent.x, 1e-3f);
    EXPECT_NEAR(mapped.y, c.inParent.y, 1e-3f);
    Vec2 back = node->getParentToNodeTransform().apply(c.inParent);
    EXPECT_NEAR(back.x, c.local.x, 1e-3f);
    EXPECT_NEAR(back.y, c.local.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransformTest,
    ::testing::Values(
        TransformCase{"PlainOffset", {10, 20}, {0, 0}, {50, 50}, 1, 1, 0, false, {5, 5}, {15, 25}},
        TransformCase{"CentredAnchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false, {0, 0}, {80, 90}},
        TransformCase{"ScaleAroundAnchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, false, {40, 20}, {140, 130}},
        // Clockwise: +x turns to -y.
        TransformCase{"RotateClockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {1, 0}, {0, -1}},
        TransformCase{"RotateAroundAnchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, false, {20, 10}, {50, 40}},
        TransformCase{"RotateThenScale", {0, 0}, {0, 0}, {10, 10}, 2, 2, 180, false, {1, 1}, {-2, -2}},
        TransformCase{"IgnoreAnchorPlacesCorner", {10, 10}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true, {0, 0}, {10, 10}},
        TransformCase{
            "IgnoreAnchorStillRotatesAroundIt", {0, 0}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, true, {10, 10}, {10, 10}}),
    [](const ::testing::TestParamInfo<TransformCase>& p) { return std::string(p.param.name); });

TEST_F(NodeTest, WorldConversionsChainThroughParents)
{
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    // Puts the anchor at (10, 5) in the child's own space, which is the difference between the
    // plain and the AR conversions below.
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    child->setRotation(90);
    parent->addChild(child);

    // The child's anchor sits at parent (10, 0), world (120, 200).
    Vec2 anchorWorld = child->convertToWorldSpaceAR(Vec2());
    EXPECT_NEAR(anchorWorld.x, 120.0f, 1e-3f);
    EXPECT_NEAR(anchorWorld.y, 200.0f, 1e-3f);
    // One unit right of the anchor in the child turns clockwise to one down, doubled.
    Vec2 right = child->convertToWorldSpaceAR(Vec2(1, 0));
    EXPECT_NEAR(right.x, 120.0f, 1e-3f);
    EXPECT_NEAR(right.y, 198.0f, 1e-3f);

    // The inverse of the step above: one unit right of the anchor, counted from the corner, is (10
    // + 1, 5 + 0) = (11, 5).
    Vec2 local = child->convertToNodeSpace(Vec2(120, 198));
    EXPECT_NEAR(local.x, 11.0f, 1e-3f);
    EXPECT_NEAR(local.y, 5.0f, 1e-3f);
    Vec2 localAR = child->convertToNodeSpaceAR(Vec2(120, 198));
    EXPECT_NEAR(localAR.x, 1.0f, 1e-3f);
    EXPECT_NEAR(localAR.y, 0.0f, 1e-3f);
}

// A scale of zero flattens the node to a point, so no true inverse exists. The test asks only for
// finite numbers, not for a particular result.
TEST_F(NodeTest, ZeroScaleDoesNotProduceNonsenseInverse)
{
    Node* node = Node::create();
    node->setScale(0.0f);
    Vec2 p = node->convertToNodeSpace(Vec2(5, 5));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(NodeTest, BoundingBoxCoversTheTransformedContent)
{
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 100);
    node->setScale(2.0f);
    // The content doubles to 80 x 40 around the anchor at (100, 100), so the corner is at (100 -
    // 40, 100 - 20) = (60, 80).
    Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 60.0f);
    EXPECT_FLOAT_EQ(box.origin.y, 80.0f);
    EXPECT_FLOAT_EQ(box.size.width, 80.0f);
    EXPECT_FLOAT_EQ(box.size.height, 40.0f);

    node->setScale(1.0f);
    node->setRotation(90);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 40.0f, 1e-3f);
    // Turned by 90 degrees, the box spans x 90 to 110 and y 80 to 120. (100, 119) is inside only
    // because of the turn, and (115, 100) would be inside only without it.
    EXPECT_TRUE(box.containsPoint(Vec2(100, 119)));
    EXPECT_FALSE(box.containsPoint(Vec2(115, 100)));
}

TEST_F(NodeTest, AddChildRefusesNodesThatAlreadyHaveAParentAndCycles)
{
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    // From here on every call must be refused and leave the chain a, b, c as it was. A cycle would
    // make a walk down the children endless.
    a->addChild(c); // already b's
    c->addChild(a); // a is c's ancestor
    c->addChild(c); // itself
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(c->getParent(), b);
    EXPECT_EQ(c->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, LookupAndRemovalByTag)
{
    Node* parent = Node::create();
    parent->addChild(Node::create(), 0, 5);
    parent->addChild(Node::create(), 0, 6);
    EXPECT_NE(parent->getChildByTag(6), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(5);
    parent->removeChildByTag(42); // absent: nothing happens
    EXPECT_EQ(childTags(parent), (std::vector<int>{6}));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree)
{
    Scene* scene = Scene::create();
    runScene(scene);

    auto* parent = LoggingNode::create("parent", &log);
    auto* child = LoggingNode::create("child", &log);
    // Joined while the parent is off stage, so neither node is entered until the parent is added
    // to the scene.
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());

    auto* late = LoggingNode::create("late", &log);
    parent->addChild(late); // joins a running tree: entered at once
    EXPECT_TRUE(late->isRunning());

    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    // Each phase covers the whole subtree, parents first, before the next begins: enter then
    // enterDone, and on removal exitStart, exit and cleanup. The late node goes through both enter
    // phases by itself because its parent is already running.
    EXPECT_EQ(log, (EventLog{"parent.enter", "child.enter", "parent.enterDone", "child.enterDone", "late.enter",
                             "late.enterDone", "parent.exitStart", "child.exitStart", "late.exitStart", "parent.exit",
                             "child.exit", "late.exit", "parent.cleanup", "child.cleanup", "late.cleanup"}));
}

TEST_F(NodeTest, RemovalWithCleanupUnschedulesAndWithoutCleanupResumesOnReAdd)
{
    Scene* scene = Scene::create();
    runScene(scene);
    Node* node = Node::create();
    // Needed because the frames release the pool's reference and each removal the scene's; without
    // it the node would be gone before it is added again.
    node->retain();
    scene->addChild(node);
    int calls = 0;
    // An interval of 0 fires on each frame while the node runs, so the count equals the running
    // frames.
    node->schedule([&](float) { ++calls; }, 0.0f, "tick");
    frames(1);
    EXPECT_EQ(calls, 1);

    // Without cleanup the callback stays registered but paused, and adding the node again resumes
    // it.
    node->removeFromParentAndCleanup(false);
    frames(2);
    EXPECT_EQ(calls, 1); // off stage: paused
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    frames(1);
    EXPECT_EQ(calls, 2);

    // Cleans up by default, which drops the callback, so the next addChild has nothing to resume
    // and the count stays at 2.
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    scene->addChild(node);
    frames(1);
    EXPECT_EQ(calls, 2);
    node->release();
}

TEST_F(NodeTest, CallbacksScheduledOffStageWaitForTheStage)
{
    Scene* scene = Scene::create();
    runScene(scene);
    Node* node = Node::create();
    node->retain();
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 0.0f, "once");
    // Frames passed off stage must neither fire the callback nor use up its single call.
    frames(2);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    // The second frame shows that it does not fire again.
    frames(2);
    EXPECT_EQ(calls, 1);
    node->release();
}

// Updates itself through the virtual, removes itself from the tree after two frames.
class SelfRemovingNode : public Node
{
public:
    static SelfRemovingNode* create()
    {
        auto* node = new SelfRemovingNode();
        node->autorelease();
        return node;
    }
    void update(float) override
    {
        // Removal happens inside the node's own update, while the scheduler is still calling it.
        if (++updates == 2)
            removeFromParent();
    }
    int updates = 0;
};

TEST_F(NodeTest, NodeRemovingItselfFromItsOwnUpdateIsSafe)
{
    Scene* scene = Scene::create();
    runScene(scene);
    SelfRemovingNode* node = SelfRemovingNode::create();
    // Keeps the node alive past its removal so that its counter and parent can still be read.
    node->retain();
    scene->addChild(node);
    node->scheduleUpdate();
    // Two frames more than the node needs, to show that no update arrives after it has left the
    // tree.
    frames(4);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

TEST_F(NodeTest, PauseAndResumeCoverOnlyTheNodeItself)
{
    Scene* scene = Scene::create();
    runScene(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int parentCalls = 0, childCalls = 0;
    // Both nodes use the same key, which must not mix them up: callbacks belong to their node.
    parent->schedule([&](float) { ++parentCalls; }, 0.0f, "k");
    child->schedule([&](float) { ++childCalls; }, 0.0f, "k");
    parent->pause();
    frames(2);
    EXPECT_EQ(parentCalls, 0);
    EXPECT_EQ(childCalls, 2);
    parent->resume();
    frames(1);
    // The count is 1, not 3: the two frames missed during the pause are not made up.
    EXPECT_EQ(parentCalls, 1);
}

TEST_F(NodeTest, ExitHandlerRemovingASiblingDuringRemoveAllIsSafe)
{
    // The sibling goes away while the parent walks its children.
    class Remover : public Node
    {
    public:
        Node* sibling = nullptr;
        void onExit() override
        {
            Node::onExit();
            // The sibling may have left the parent already, depending on which of the two is taken
            // out first.
            if (sibling && sibling->getParent())
                sibling->removeFromParent();
        }
    };
    Scene* scene = Scene::create();
    runScene(scene);
    Node* parent = Node::create();
    scene->addChild(parent);
    auto* remover = new Remover();
    Node* sibling = Node::create();
    remover->sibling = sibling;
    parent->addChild(remover);
    parent->addChild(sibling);
    // Gives up the reference that came from new, leaving the one the parent took in addChild.
    remover->release();
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    child->setOpacity(255);
    // Cascading is off by default, so the child shows its own values whatever the parent has.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 255, 255));
    // Turning it on must reach existing children at once, with no further set call. The child's
    // 255 times 128 / 255 gives 128, and its white times the parent's colour gives the parent's
    // colour.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, CreatedNodesAreAutoreleasedAndFreedAtTheEndOfTheFrame)
{
    bool kept = false, dropped = false;
    auto* keptNode = LoggingNode::create("kept", nullptr);
    auto* droppedNode = LoggingNode::create("dropped", nullptr);
    // The flags live in the test, so they can be read after the nodes are destroyed.
    keptNode->destroyed = &kept;
    droppedNode->destroyed = &dropped;
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(droppedNode));
    keptNode->retain();
    // The end of the frame takes the pool's reference from both: the dropped node goes from 1 to 0
    // and is destroyed, the kept one from 2 to 1.
    frames(1);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(kept);
    EXPECT_EQ(keptNode->getReferenceCount(), 1u);
    keptNode->release();
    EXPECT_TRUE(kept);
}

} // namespace
} // namespace engine::test

/*
 * Checks how actions started on a node are stepped, paused, stopped and kept alive while frames
 * are run through a scene. The fixture puts one node on a running scene; probe actions write into
 * vectors and counters owned by the test, which starts them, advances time with frames() and then
 * reads what was recorded. A hook on the probe lets a test change the node or its actions from
 * inside update. The timing test runs over a table of durations and frame lengths.
 */
#include "SceneTestSupport.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/Scheduler.h"

#include <functional>

namespace engine::test {
namespace {

// Records every update(t) and stop(); optionally runs a hook inside update.
class ProbeAction : public ActionInterval
{
public:
    // The recorders belong to the test and must outlive the action; a null one turns that
    // recording off. The result is autoreleased, so the test does not free it.
    static ProbeAction* create(float duration, std::vector<float>* updates, int* stops = nullptr)
    {
        auto* action = new ProbeAction();
        action->initWithDuration(duration);
        action->m_updates = updates;
        action->m_stops = stops;
        action->autorelease();
        return action;
    }

    void update(float time) override
    {
        if (m_updates)
            m_updates->push_back(time);
        // Runs after the time was recorded, so a hook can tell the first update by updates.size()
        // == 1.
        if (onUpdate)
            onUpdate();
    }
    void stop() override
    {
        if (m_stops)
            ++*m_stops;
        ActionInterval::stop();
    }
    // A clone writes to the same recorders but does not take the onUpdate hook along.
    ProbeAction* clone() const override { return create(m_duration, m_updates, m_stops); }
    ProbeAction* reverse() const override { return nullptr; }

    std::function<void()> onUpdate;

private:
    std::vector<float>* m_updates = nullptr;
    int* m_stops = nullptr;
};

class ProbeInstant : public ActionInstant
{
public:
    static ProbeInstant* create(int* calls)
    {
        auto* action = new ProbeInstant();
        action->m_calls = calls;
        action->autorelease();
        return action;
    }
    void update(float time) override
    {
        ++*m_calls;
        ActionInstant::update(time);
    }
    ProbeInstant* clone() const override { return create(m_calls); }
    ProbeInstant* reverse() const override { return create(m_calls); }

private:
    int* m_calls = nullptr;
};

class ActionManagerTest : public SceneTest
{
protected:
    // Leaves node on a running scene, so its actions advance with the next frame. The fixture does
    // not retain it; its place in the scene keeps it alive.
    void SetUp() override
    {
        SceneTest::SetUp();
        Scene* scene = Scene::create();
        runScene(scene);
        node = Node::create();
        scene->addChild(node);
    }

    Node* node = nullptr;
    std::vector<float> updates;
    int stops = 0;
};

// duration and dt are seconds; expected lists the fraction passed to update on each step, and its
// length is the step count.
struct DurationCase
{
    float duration;
    float dt;
    std::vector<float> expected;
};

class ActionTimingTest : public ActionManagerTest, public ::testing::WithParamInterface<DurationCase>
{
};

TEST_P(ActionTimingTest, StepsAtFixedDtAndFinishesOnTime)
{
    const DurationCase& c = GetParam();
    node->runAction(ProbeAction::create(c.duration, &updates, &stops));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        // Checked ahead of the last step too, so together with the 0 after the loop it pins the
        // finish to exactly that step.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "before step " << i;
        frames(1, c.dt);
    }
    ASSERT_EQ(updates.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR(updates[i], c.expected[i], 1e-5f) << "step " << i;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(stops, 1);
    frames(2, c.dt);
    EXPECT_EQ(updates.size(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionTimingTest,
    ::testing::Values(DurationCase{1.0f, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f}}, DurationCase{0.0f, 0.25f, {1.0f}},
                      DurationCase{0.5f, 0.4f, {0.8f, 1.0f}},
                      DurationCase{0.1f, 1.0f / 60.0f, {1 / 6.0f, 2 / 6.0f, 3 / 6.0f, 4 / 6.0f, 5 / 6.0f, 1.0f}}));

TEST_F(ActionManagerTest, InstantActionRunsOnceOnTheNextFrame)
{
    int calls = 0;
    node->runAction(ProbeInstant::create(&calls));
    EXPECT_EQ(calls, 0);
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedNodeKeepsItsActionWhereItWas)
{
    node->runAction(ProbeAction::create(1.0f, &updates));
    frames(1, 0.25f);
    node->pause();
    frames(3, 0.25f);
    EXPECT_EQ(updates.size(), 1u);
    node->resume();
    frames(1, 0.25f);
    ASSERT_EQ(updates.size(), 2u);
    // 0.25 s before the pause plus 0.25 s after it; had the three paused frames counted, this
    // would be 1.0.
    EXPECT_FLOAT_EQ(updates[1], 0.5f);
}

TEST_F(ActionManagerTest, ActionAddedToAPausedNodeWaitsForResume)
{
    // Even when the node had no action left (no record kept for it).
    node->pause();
    node->runAction(ProbeAction::create(1.0f, &updates));
    frames(2, 0.25f);
    EXPECT_TRUE(updates.empty());
    node->resume();
    frames(1, 0.25f);
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(ActionManagerTest, ActionOnANodeOffStageStartsWhenTheNodeEnters)
{
    Node* offStage = Node::create();
    offStage->runAction(ProbeAction::create(1.0f, &updates));
    frames(2, 0.25f);
    EXPECT_TRUE(updates.empty());
    node->addChild(offStage);
    frames(1, 0.25f);
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(ActionManagerTest, ActionStoppingItselfInsideUpdateStopsOnce)
{
    ProbeAction* action = ProbeAction::create(1.0f, &updates, &stops);
    // The raw pointer captured here adds no reference. One recorded update and one stop show that
    // the action is neither stepped nor stopped again once update returns.
    action->onUpdate = [this, action] { node->stopAction(action); };
    node->runAction(action);
    frames(3, 0.25f);
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_EQ(stops, 1);
}

TEST_F(ActionManagerTest, ActionRemovingItsTargetFromTheTreeIsSafe)
{
    // The manager holds the node while its actions run, so this cannot free it mid-step.
    bool destroyed = false;
    auto* victim = LoggingNode::create("victim", nullptr);
    victim->destroyed = &destroyed;
    node->addChild(victim);
    ProbeAction* action = ProbeAction::create(1.0f, &updates, &stops);
    action->onUpdate = [victim] { victim->removeFromParent(); };
    victim->runAction(action);
    frames(1, 0.25f);
    EXPECT_EQ(stops, 1); // cleanup stopped it
    // Destruction is checked after a further frame, when the references held during the step have
    // been dropped.
    frames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, ManagerKeepsTargetAliveUntilItsActionsFinish)
{
    bool destroyed = false;
    auto* holder = LoggingNode::create("holder", nullptr);
    holder->destroyed = &destroyed;
    node->addChild(holder);
    holder->runAction(ProbeAction::create(0.5f, &updates));
    holder->removeFromParentAndCleanup(false); // actions stay, paused with the node
    frames(2, 0.25f);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(updates.empty());
    holder->stopAllActions();
    frames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, ActionsFoundAndStoppedByTag)
{
    ProbeAction* a = ProbeAction::create(1.0f, nullptr, &stops);
    a->setTag(7);
    ProbeAction* b = ProbeAction::create(1.0f, nullptr, &stops);
    b->setTag(8);
    ProbeAction* c = ProbeAction::create(1.0f, nullptr, &stops);
    c->setTag(7);
    node->runAction(a);
    node->runAction(b);
    node->runAction(c);
    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    // Takes just the first match: a goes, and c with the same tag is found next.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), c);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(8), b);
    EXPECT_EQ(stops, 2);
}

TEST_F(ActionManagerTest, RemovalWithCleanupStopsActionsAndWithoutKeepsThem)
{
    Node* child = Node::create();
    node->addChild(child);
    child->runAction(ProbeAction::create(1.0f, &updates));
    frames(1, 0.25f);

    // Keeps the child alive between its removal and the last check, since the test uses it while
    // it has no parent.
    child->retain();
    child->removeFromParentAndCleanup(false);
    node->addChild(child);
    frames(1, 0.25f);
    ASSERT_EQ(updates.size(), 2u);
    // 0.5 and not 0.25: the action went on from where it was instead of starting over.
    EXPECT_FLOAT_EQ(updates[1], 0.5f);

    child->removeFromParentAndCleanup(true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    child->release();
}

TEST_F(ActionManagerTest, RunningActionIsNotStartedASecondTime)
{
    Node* other = Node::create();
    node->addChild(other);
    ProbeAction* action = ProbeAction::create(1.0f, &updates);
    node->runAction(action);
    node->runAction(action);
    other->runAction(action);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(action->getTarget(), node);
    frames(1, 0.25f);
    // One entry of 0.25 shows a single start; an action registered twice would have been stepped
    // twice in this frame.
    EXPECT_EQ(updates, (std::vector<float>{0.25f}));
}

TEST_F(ActionManagerTest, ActionStartedInsideAnotherStartsNextFrame)
{
    std::vector<float> second;
    ProbeAction* first = ProbeAction::create(1.0f, &updates);
    first->onUpdate = [&] {
        // The hook runs on each update, so the size check limits it to one new action.
        if (updates.size() == 1)
            node->runAction(ProbeAction::create(1.0f, &second));
    };
    node->runAction(first);
    frames(1, 0.25f);
    EXPECT_TRUE(second.empty());
    frames(1, 0.25f);
    EXPECT_EQ(second.size(), 1u);
}

} // namespace
} // namespace engine::test

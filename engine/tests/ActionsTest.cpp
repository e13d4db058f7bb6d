/*
 * Checks what the interval, instant and composite actions do to a node, mostly by stepping them by
 * hand so that the exact frame of each effect can be tested. The fixture holds one node without a
 * parent and one slot for the running action: start() fills the slot, step() advances it and stops
 * it when done, and runToEnd() does both and empties the slot again. Tests compare the node's
 * properties, or counters raised by call-backs, with values worked out from durations in frames of
 * 1/60 s. The last test goes through a real scene instead, where call-backs remove the very
 * actions that are running.
 */
#include "SceneTestSupport.h"

#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/FadeActions.h"
#include "engine/MoveActions.h"
#include "engine/Repeat.h"
#include "engine/RotateActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/TintActions.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::test {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Steps `action` by hand on `node` the way the action manager does: start,
// step until done, stop. Returns the number of steps taken (at most `maxSteps`).
class ActionsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        node = Node::create();
        // The node has no parent here, so this reference is what keeps it alive for the whole
        // test.
        node->retain();
    }
    void TearDown() override
    {
        // The action is let go before the node it works on. The pool is drained last, so that
        // autoreleased actions of this test do not live on into the next one.
        releaseAndClear(running);
        releaseAndClear(node);
        SceneTest::TearDown();
        AutoreleasePool::getInstance()->drain();
    }

    void start(Action* action)
    {
        // Actions come autoreleased from create(), so the slot takes its own reference before the
        // action is used.
        assignRetained(running, action);
        running->startWithTarget(node);
    }
    // Steps the started action `count` times (not past its end); returns the steps taken.
    int step(int count, float dt = FRAME)
    {
        // Like the manager: step first, then ask whether it is done (a zero-length
        // action is done before it has run).
        int taken = 0;
        while (taken < count) {
            running->step(dt);
            ++taken;
            if (running->isDone())
                break;
        }
        // Reached on the last step too, so a caller that hits the end need not call stop() itself.
        // When count runs out earlier, the action stays started and the next call goes on from
        // there.
        if (running->isDone())
            running->stop();
        return taken;
    }
    int runToEnd(Action* action, float dt = FRAME)
    {
        start(action);
        // The bound turns an action that does not finish into a failed check instead of a hang.
        int steps = step(100000, dt);
        releaseAndClear(running);
        return steps;
    }

    Node* node = nullptr;
    Action* running = nullptr;
};

// One action and what it should have done to the node half way and at the end. make is called when
// the case is run, so each action is created fresh; the other functions may be empty and are then
// skipped.
struct TimingCase
{
    std::string name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    int steps;                            // steps of 1/60 s until done
    std::function<void(Node*)> checkHalf; // after steps / 2
    std::function<void(Node*)> checkEnd;
};

TEST_F(ActionsTest, IntervalActionsReachTheirEndExactlyOnTheLastFrame)
{
    // The RotateTo cases pin the direction of the turn: from 350 to 10 the node goes up 20
    // degrees, passing 360 half way and ending at 370, hence the comparison modulo 360; from 10 to
    // 350 it goes down to -10. FadeTo allows 1 either way at its middle value of 155 because
    // opacity is a whole number. TintBy would reach 270 and -10, which are cut to 255 and 0.
    const std::vector<TimingCase> cases = {
        {"MoveBy", [](Node* n) { n->setPosition(10, 20); }, [] { return MoveBy::create(1.0f, Vec2(100, -50)); }, 60,
         [](Node* n) {
             // Half of (100, -50) added to the start (10, 20).
             EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-3f);
             EXPECT_NEAR(n->getPositionY(), -5.0f, 1e-3f);
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, -30)); }},
        {"MoveTo", [](Node* n) { n->setPosition(30, 60); }, [] { return MoveTo::create(0.5f, Vec2(0, 0)); }, 30,
         [](Node* n) {
             EXPECT_NEAR(n->getPositionX(), 15.0f, 1e-3f);
             EXPECT_NEAR(n->getPositionY(), 30.0f, 1e-3f);
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 0)); }},
        {"ScaleTo", [](Node* n) { n->setScale(1.0f); }, [] { return ScaleTo::create(0.25f, 3.0f); }, 15, nullptr,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 3.0f);
             EXPECT_EQ(n->getScaleY(), 3.0f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(0.5f, 1.0f); }, [] { return ScaleBy::create(1.0f, 2.0f, 3.0f); }, 60,
         [](Node* n) {
             // The factors apply to the starting scale: x goes from 0.5 to 0.5 * 2 = 1, so 0.75 is
             // half way, and y goes from 1 to 3.
             EXPECT_NEAR(n->getScaleX(), 0.75f, 1e-4f);
             EXPECT_NEAR(n->getScaleY(), 2.0f, 1e-4f);
         },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.0f);
             EXPECT_EQ(n->getScaleY(), 3.0f);
         }},
        {"RotateTo takes the short way up", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(0.5f, 10.0f); }, 30,
         [](Node* n) { EXPECT_NEAR(n->getRotation(), 360.0f, 1e-3f); },
         [](Node* n) { EXPECT_FLOAT_EQ(std::fmod(n->getRotation(), 360.0f), 10.0f); }},
        {"RotateTo takes the short way down", [](Node* n) { n->setRotation(10); },
         [] { return RotateTo::create(0.5f, 350.0f); }, 30, [](Node* n) { EXPECT_NEAR(n->getRotation(), 0.0f, 1e-3f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -10.0f); }},
        {"RotateBy", [](Node* n) { n->setRotation(45); }, [] { return RotateBy::create(0.25f, 135.0f); }, 15, nullptr,
         [](Node* n) { EXPECT_EQ(n->getRotation(), 180.0f); }},
        {"FadeTo", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.5f, 55); }, 30,
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 155, 1); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 55); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.2f); }, 12, nullptr,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(0.2f); }, 12,
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 100, 1); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [](Node* n) { n->setColor(Color3B::WHITE()); }, [] { return TintTo::create(0.25f, 32, 0, 32); }, 15,
         nullptr, [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(32, 0, 32)); }},
        {"TintBy clamps to the byte range", [](Node* n) { n->setColor(Color3B(250, 10, 100)); },
         [] { return TintBy::create(0.25f, 20, -20, 5); }, 15, nullptr,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 105)); }},
        {"DelayTime", nullptr, [] { return DelayTime::create(0.5f); }, 30, nullptr, nullptr},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare(node);
        // The same node serves all cases, so prepare has to set the property under test before the
        // action starts and reads it.
        start(c.make());
        EXPECT_EQ(step(c.steps / 2), c.steps / 2);
        EXPECT_FALSE(running->isDone());
        if (c.checkHalf)
            c.checkHalf(node);
        // Stops one step short of the end: 15 steps are split into 7, 7 and 1, and 60 into 30, 29
        // and 1. This catches an action that ends early as well as one that ends late.
        EXPECT_EQ(step(c.steps - c.steps / 2 - 1), c.steps - c.steps / 2 - 1);
        EXPECT_FALSE(running->isDone()) << "done a frame early";
        EXPECT_EQ(step(1), 1);
        EXPECT_TRUE(running->isDone());
        if (c.checkEnd)
            c.checkEnd(node);
        releaseAndClear(running);
    }
}

TEST_F(ActionsTest, SequenceHandsLeftOverTimeToTheNextAction)
{
    struct Case
    {
        float dt;
        int steps;
        Vec2 expected;
    };
    const Case cases[] = {
        {0.75f, 1, Vec2(100, 50)},                            // one frame spans the first move and half the second
        {0.5f, 1, Vec2(100, 0)},   {2.0f, 1, Vec2(100, 100)}, // a frame past the end finishes both
        {FRAME, 30, Vec2(100, 0)}, {FRAME, 60, Vec2(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " x " << c.steps);
        node->setPosition(0, 0);
        // Both moves last 0.5 s, so a position tells the time used: x is complete at 0.5 s and y
        // at 1 s.
        start(Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))}));
        step(c.steps, c.dt);
        // The tolerance takes up the rounding from adding as many as 60 frame lengths.
        EXPECT_NEAR(node->getPositionX(), c.expected.x, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), c.expected.y, 1e-3f);
        releaseAndClear(running);
    }
}

TEST_F(ActionsTest, CallsInsideASequenceFireOnTheirFrameInOrder)
{
    std::vector<std::string> log;
    int frame = 0;
    // frame is captured by reference and so read when the call fires, not when it is created; what
    // is a pointer to a string literal, which outlives the action.
    auto mark = [&](const char* what) {
        return CallFunc::create(
            [&log, &frame, what] { log.push_back(std::string(what) + "@" + std::to_string(frame)); });
    };
    start(Sequence::create(
        {mark("a"), DelayTime::create(0.1f), mark("b"), mark("c"), DelayTime::create(0.1f), mark("d")}));
    while (!running->isDone()) {
        // Counted before the step, so the first step is logged as frame 1. A delay of 0.1 s is six
        // frames, and the call at its start uses up no time: b and c fall on frame 6 and d on
        // frame 12.
        ++frame;
        step(1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@6", "c@6", "d@12"}));
    EXPECT_EQ(frame, 12);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndEndsEachActionOnItsOwnTime)
{
    node->setOpacity(255);
    start(Spawn::create({MoveBy::create(1.0f, Vec2(60, 0)), FadeTo::create(0.5f, 0), ScaleTo::create(0.0f, 2.0f)}));
    // A spawn lasts as long as its longest part, here the move.
    EXPECT_FLOAT_EQ(static_cast<Spawn*>(running)->getDuration(), 1.0f);
    step(1);
    EXPECT_EQ(node->getScale(), 2.0f); // zero-length part applies on the first frame
    // With the first step this makes 30 frames or 0.5 s: the fade is complete and the move is half
    // way to 60.
    step(29);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    node->setOpacity(77); // a finished part no longer writes
    step(30);
    EXPECT_TRUE(running->isDone());
    EXPECT_EQ(node->getOpacity(), 77);
    EXPECT_EQ(node->getPositionX(), 60.0f);
}

TEST_F(ActionsTest, RepeatRunsExactlyItsCountWhateverTheFrameLength)
{
    // A round lasts 0.1 s: the frame lengths cover a sixth and a half of it, all three rounds at
    // once, and far more than the whole action.
    for (float dt : {FRAME, 0.05f, 0.3f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        int calls = 0;
        node->setPosition(0, 0);
        Repeat* repeat = Repeat::create(
            Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&calls] { ++calls; })}), 3);
        EXPECT_NEAR(repeat->getDuration(), 0.3f, 1e-6f);
        runToEnd(repeat, dt);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(node->getPositionX(), 30.0f);
    }
    int instantCalls = 0;
    // A round without length cannot be counted by time, so this checks that the calls themselves
    // are counted.
    runToEnd(Repeat::create(CallFunc::create([&instantCalls] { ++instantCalls; }), 4));
    EXPECT_EQ(instantCalls, 4);
}

TEST_F(ActionsTest, RepeatForeverKeepsTheBeatAndRunsEveryRoundOfALongFrame)
{
    int calls = 0;
    start(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&calls] { ++calls; })})));
    // 60 frames make 1 s, which is ten rounds of 0.1 s.
    step(60);
    EXPECT_FALSE(running->isDone());
    EXPECT_EQ(calls, 10);
    running->step(0.35f); // 0.35 s: three more rounds, half of the next
    EXPECT_EQ(calls, 13);
    // Three frames add the 0.05 s that the fourteenth round still lacked; had the long frame
    // dropped its remainder, this call would not have come yet.
    step(3);
    EXPECT_EQ(calls, 14);
    // step() stops an action when it is done, which this one is not, so the test does it.
    running->stop();
    releaseAndClear(running);
}

TEST_F(ActionsTest, ReverseUndoesWhatMakesSense)
{
    node->setPosition(5, 5);
    node->setScale(1.0f);
    node->setRotation(0);
    auto* forward = Sequence::create({MoveBy::create(0.2f, Vec2(10, 0)), MoveBy::create(0.2f, Vec2(0, 20)),
                                      ScaleBy::create(0.1f, 2.0f), RotateBy::create(0.1f, 30)});
    Sequence* back = forward->reverse();
    ASSERT_NE(back, nullptr);
    // Held by hand because the forward action runs first and occupies the slot; start(back) adds
    // the slot's own reference later.
    back->retain();
    runToEnd(forward);
    EXPECT_EQ(node->getPosition(), Vec2(15, 25));
    // The reverse runs the last step first: the rotation and scale come back before the moves.
    start(back);
    // The rotation and the scale take 0.1 s each, together 12 frames, so the moves have not been
    // undone yet.
    step(12);
    EXPECT_NEAR(node->getRotation(), 0.0f, 1e-4f);
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-5f);
    EXPECT_EQ(node->getPosition(), Vec2(15, 25));
    step(1000);
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 5.0f, 1e-4f);
    back->release();
    releaseAndClear(running);

    // Actions that go to an absolute value do not know where they will start, so they have no
    // reverse and give null.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1, 3)->reverse(), nullptr);
    // One part without a reverse leaves the whole sequence without one.
    EXPECT_EQ(Sequence::create({MoveBy::create(1, Vec2()), TintTo::create(1, 1, 2, 3)})->reverse(), nullptr);
    // No factor brings a scale back from zero.
    EXPECT_EQ(ScaleBy::create(1, 0.0f)->reverse(), nullptr);
    EXPECT_FLOAT_EQ(DelayTime::create(0.7f)->reverse()->getDuration(), 0.7f);
    EXPECT_FLOAT_EQ(Spawn::create({MoveBy::create(1, Vec2(1, 1)), DelayTime::create(2)})->reverse()->getDuration(),
                    2.0f);
}

TEST_F(ActionsTest, AFadeOutFollowedByItsReverseBlinks)
{
    node->setOpacity(255);
    FadeOut* out = FadeOut::create(0.2f);
    // One round is 0.2 s out and 0.2 s in, so three rounds last 1.2 s or 72 frames; the checks
    // below fall at the end of the first fade-out and the first fade-in.
    start(Repeat::create(Sequence::create({out, out->reverse()}), 3));
    EXPECT_NEAR(static_cast<Repeat*>(running)->getDuration(), 1.2f, 1e-5f);
    step(12);
    EXPECT_EQ(node->getOpacity(), 0);
    step(12);
    EXPECT_EQ(node->getOpacity(), 255);
    step(1000);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionsTest, ClonesRunOnTheirOwn)
{
    auto* original = Sequence::create({MoveBy::create(0.1f, Vec2(3, 0)), MoveBy::create(0.1f, Vec2(0, 4))});
    Sequence* copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getActions().size(), 2u);
    // The parts are copied too; sharing them would let one sequence disturb the state of the
    // other.
    EXPECT_NE(copy->getActions()[0], original->getActions()[0]);
    node->setPosition(0, 0);
    runToEnd(copy);
    runToEnd(original);
    // Both ran in full: twice (3, 4).
    EXPECT_EQ(node->getPosition(), Vec2(6, 8));
}

// Through the real action manager: a node on a running scene, and call-backs
// that tear down the node's actions from inside the running sequence.
TEST_F(ActionsTest, RunOnARunningNodeAndStopFromInsideACallBack)
{
    Scene* scene = Scene::create();
    runScene(scene);
    Node* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveBy::create(1.0f, Vec2(120, -60)));
    frames(60);
    EXPECT_EQ(mover->getPosition(), Vec2(120, -60));
    EXPECT_EQ(mover->getNumberOfRunningActions(), 0u);

    int after = 0;
    // The second action clears the node's actions while the sequence holding it is being stepped.
    // What follows in that sequence must not run, neither the counter nor the move.
    mover->runAction(
        Sequence::create({DelayTime::create(0.05f), CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                          CallFunc::create([&after] { ++after; }), MoveBy::create(1.0f, Vec2(100, 0))}));
    // The delay takes about three frames, so ten leave ample time for a wrongly surviving part to
    // show.
    frames(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(mover->getPosition(), Vec2(120, -60));

    bool removed = false;
    Node* doomed = Node::create();
    scene->addChild(doomed);
    // Taken with doomed already added, so its removal must lower the count by exactly one.
    std::size_t children = scene->getChildrenCount();
    doomed->runAction(Sequence::create({DelayTime::create(0.05f), CallFuncN::create([&removed](Node* n) {
                                            n->removeFromParentAndCleanup(true);
                                            removed = true;
                                        }),
                                        MoveBy::create(1.0f, Vec2(1, 0))}));
    frames(10);
    EXPECT_TRUE(removed);
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
}

} // namespace
} // namespace engine::test

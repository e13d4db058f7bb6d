/*
 * Feeds touches and back-key presses into their dispatchers and checks who hears them, in what
 * order and how often. Small receivers write to one shared log, which each test compares with the
 * exact sequence expected, so a missing, extra or misplaced call fails. Hooks in the receivers run
 * in the middle of a delivery, which lets a test add or remove others at that moment. The last
 * tests put layers on a running scene and check that their registrations follow their place in it
 * and their settings.
 */
#include "SceneTestSupport.h"

#include "engine/BackKeyDelegate.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/StandardTouchDelegate.h"
#include "engine/TargetedTouchDelegate.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace engine::test {
namespace {

// A targeted receiver that logs "<name>.<phase>#<touch id>".
class Receiver : public TargetedTouchDelegate
{
public:
    Receiver(std::string name, EventLog* log, bool claims = true)
        : m_name(std::move(name)), m_log(log), m_claims(claims)
    {
    }

    bool onTouchBegan(Touch* touch) override
    {
        // Logged before the hook runs, so a receiver that changes the dispatcher from its hook
        // still has its own entry first.
        write("began", touch);
        if (onBegan)
            onBegan(touch);
        // When claimFor is set it decides touch by touch, and m_claims is not looked at.
        return claimFor ? claimFor(touch) : m_claims;
    }
    void onTouchMoved(Touch* touch) override { write("moved", touch); }
    void onTouchEnded(Touch* touch) override { write("ended", touch); }
    void onTouchCancelled(Touch* touch) override { write("cancelled", touch); }

    std::function<void(Touch*)> onBegan;
    std::function<bool(Touch*)> claimFor;

private:
    void write(const char* phase, const Touch* touch)
    {
        m_log->push_back(m_name + "." + phase + "#" + std::to_string(touch->getId()));
    }

    std::string m_name;
    EventLog* m_log;
    bool m_claims;
};

// A standard receiver that logs "<name>.<phase>#<ids...>".
class MultiReceiver : public StandardTouchDelegate
{
public:
    MultiReceiver(std::string name, EventLog* log) : m_name(std::move(name)), m_log(log) {}

    void onTouchesBegan(const std::vector<Touch*>& touches) override { write("began", touches); }
    void onTouchesMoved(const std::vector<Touch*>& touches) override { write("moved", touches); }
    void onTouchesEnded(const std::vector<Touch*>& touches) override { write("ended", touches); }
    void onTouchesCancelled(const std::vector<Touch*>& touches) override { write("cancelled", touches); }

private:
    void write(const char* phase, const std::vector<Touch*>& touches)
    {
        // One entry per call with the ids of the whole batch: touches 3 and 4 moved together give
        // "first.moved#3#4", while two calls would give two entries.
        std::string entry = m_name + "." + phase;
        for (const Touch* touch : touches)
            entry += "#" + std::to_string(touch->getId());
        m_log->push_back(entry);
    }

    std::string m_name;
    EventLog* m_log;
};

class TouchDispatcherTest : public SceneTest
{
protected:
    // The receivers live on the test's stack: drop them before the teardown cancels open touches.
    void TearDown() override
    {
        dispatcher().removeAllDelegates();
        SceneTest::TearDown();
    }

    TouchDispatcher& dispatcher() { return *director()->getTouchDispatcher(); }
    // A full touch: down, one move, up.
    void tap(int id)
    {
        dispatcher().handleTouchBegin(id, 10, 10);
        dispatcher().handleTouchMove(id, 12, 12);
        dispatcher().handleTouchEnd(id, 12, 12);
    }
};

TEST_F(TouchDispatcherTest, TargetedReceiversGoByPriorityThenRegistrationOrder)
{
    // All four decline, so the touch is offered down the whole list. The priorities run -10, 0, 0,
    // 5, and the tie at 0 goes to the one added earlier.
    Receiver late("late", &log, false), low("low", &log, false), first("first", &log, false),
        second("second", &log, false);
    dispatcher().addTargetedDelegate(&late, 5, false);
    dispatcher().addTargetedDelegate(&first, 0, false);
    dispatcher().addTargetedDelegate(&low, -10, false);
    dispatcher().addTargetedDelegate(&second, 0, false);
    dispatcher().handleTouchBegin(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"low.began#1", "first.began#1", "second.began#1", "late.began#1"}));
}

TEST_F(TouchDispatcherTest, SwallowedTouchReachesNobodyElse)
{
    // The receiver after would claim the touch too, and layer has the same priority number as
    // swallower, yet neither hears of it: targeted receivers come before standard ones, and a
    // claim with the swallow flag ends the delivery.
    Receiver swallower("swallower", &log), after("after", &log);
    MultiReceiver layer("layer", &log);
    dispatcher().addTargetedDelegate(&swallower, 0, true);
    dispatcher().addTargetedDelegate(&after, 1, true);
    dispatcher().addStandardDelegate(&layer, 0);
    tap(1);
    EXPECT_EQ(log, (EventLog{"swallower.began#1", "swallower.moved#1", "swallower.ended#1"}));
}

TEST_F(TouchDispatcherTest, ClaimingWithoutSwallowingSharesTheTouch)
{
    Receiver a("a", &log), b("b", &log);
    MultiReceiver layer("layer", &log);
    dispatcher().addTargetedDelegate(&a, 0, false);
    dispatcher().addTargetedDelegate(&b, 1, false);
    dispatcher().addStandardDelegate(&layer, 0);
    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchEnd(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"a.began#1", "b.began#1", "layer.began#1", "a.ended#1", "b.ended#1", "layer.ended#1"}));
}

TEST_F(TouchDispatcherTest, ReceiverGetsTheRestOfOnlyTheTouchesItClaimed)
{
    Receiver picky("picky", &log);
    // The swallow flag acts only on a claim. Touch 1 is declined and goes on to the layer until
    // its end; touch 2 is claimed, so the layer sees no part of it, not even the cancel.
    picky.claimFor = [](Touch* touch) { return touch->getId() == 2; };
    MultiReceiver layer("layer", &log);
    dispatcher().addTargetedDelegate(&picky, 0, true);
    dispatcher().addStandardDelegate(&layer, 0);

    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchBegin(2, 0, 0);
    dispatcher().handleTouchMove(1, 1, 1);
    dispatcher().handleTouchMove(2, 1, 1);
    dispatcher().handleTouchCancel(2, 1, 1);
    dispatcher().handleTouchEnd(1, 1, 1);
    EXPECT_EQ(log, (EventLog{"picky.began#1", "layer.began#1", "picky.began#2", "layer.moved#1", "picky.moved#2",
                             "picky.cancelled#2", "layer.ended#1"}));
}

TEST_F(TouchDispatcherTest, DeclinedReceiverHearsNothingMoreOfThatTouch)
{
    Receiver no("no", &log, false);
    dispatcher().addTargetedDelegate(&no, 0, true);
    // The tap also sends a move and an end, and after the refused claim neither may reach the log.
    tap(1);
    EXPECT_EQ(log, (EventLog{"no.began#1"}));
}

TEST_F(TouchDispatcherTest, StandardReceiversGetEveryTouchNotSwallowed)
{
    MultiReceiver first("first", &log), second("second", &log);
    dispatcher().addStandardDelegate(&second, 1);
    dispatcher().addStandardDelegate(&first, 0);
    std::vector<Touch*> touches;
    for (int id : {3, 4}) {
        // Built by hand because this batch of two goes straight to dispatch, while the handle
        // functions take one touch each. The test owns the reference from new and releases it
        // after the delivery.
        auto* touch = new Touch();
        touch->setTouchInfo(id, 0, 0);
        touches.push_back(touch);
    }
    dispatcher().dispatch(TouchDispatcher::Phase::MOVED, touches);
    for (Touch* touch : touches)
        touch->release();
    EXPECT_EQ(log, (EventLog{"first.moved#3#4", "second.moved#3#4"}));
}

TEST_F(TouchDispatcherTest, ReceiverRemovedByAnEarlierOneIsNotCalled)
{
    Receiver a("a", &log, false), b("b", &log, false);
    MultiReceiver layer("layer", &log);
    // Both removals happen while touch 1 is being delivered, one targeted and one standard. A list
    // of receivers fixed at the start of a delivery is therefore not enough to decide whom to
    // call.
    a.onBegan = [&](Touch*) {
        dispatcher().removeDelegate(&b);
        dispatcher().removeDelegate(&layer);
    };
    dispatcher().addTargetedDelegate(&a, 0, false);
    dispatcher().addTargetedDelegate(&b, 1, false);
    dispatcher().addStandardDelegate(&layer, 0);
    dispatcher().handleTouchBegin(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"a.began#1"}));
    EXPECT_FALSE(dispatcher().hasDelegate(&b));
}

TEST_F(TouchDispatcherTest, ReceiverAddedDuringDispatchStartsWithTheNextTouch)
{
    Receiver a("a", &log, false), added("added", &log, false);
    // Priority -1 puts the new receiver ahead of a, but it joins while touch 1 is under way and
    // gets nothing of it. It is asked first for touch 2.
    a.onBegan = [&](Touch*) { dispatcher().addTargetedDelegate(&added, -1, false); };
    dispatcher().addTargetedDelegate(&a, 0, false);
    dispatcher().handleTouchBegin(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"a.began#1"}));
    EXPECT_TRUE(dispatcher().hasDelegate(&added));
    dispatcher().handleTouchBegin(2, 0, 0);
    EXPECT_EQ(log, (EventLog{"a.began#1", "added.began#2", "a.began#2"}));
}

TEST_F(TouchDispatcherTest, ReceiverDeletingItselfOnEndIsSafe)
{
    class SelfDeleting : public TargetedTouchDelegate
    {
    public:
        explicit SelfDeleting(TouchDispatcher& d) : m_dispatcher(d) {}
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchEnded(Touch*) override
        {
            // Removal has to come before the delete, or the dispatcher would keep a pointer to a
            // destroyed object. Once this handler returns, the dispatcher must not use the
            // receiver again, yet it still has to deliver the end to the next one.
            m_dispatcher.removeDelegate(this);
            delete this;
        }

    private:
        TouchDispatcher& m_dispatcher;
    };
    Receiver after("after", &log);
    dispatcher().addTargetedDelegate(new SelfDeleting(dispatcher()), 0, false);
    dispatcher().addTargetedDelegate(&after, 1, true);
    tap(1);
    EXPECT_EQ(log, (EventLog{"after.began#1", "after.moved#1", "after.ended#1"}));
}

TEST_F(TouchDispatcherTest, RepeatedBeginAndUnknownIdsAreIgnored)
{
    Receiver a("a", &log);
    dispatcher().addTargetedDelegate(&a, 0, true);
    // Id 9 never began, so its move and end find no open touch. The second begin for id 1 arrives
    // while the first is still open and is neither logged nor counted.
    dispatcher().handleTouchMove(9, 0, 0);
    dispatcher().handleTouchEnd(9, 0, 0);
    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchBegin(1, 5, 5);
    EXPECT_EQ(log, (EventLog{"a.began#1"}));
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 1u);
    dispatcher().cancelAllTouches();
    EXPECT_EQ(log, (EventLog{"a.began#1", "a.cancelled#1"}));
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 0u);
}

TEST_F(TouchDispatcherTest, DisabledDispatchDropsNewTouchesButEndsOpenOnes)
{
    Receiver a("a", &log);
    dispatcher().addTargetedDelegate(&a, 0, true);
    dispatcher().handleTouchBegin(1, 0, 0);
    // Touch 1 is already open here. Its receiver must still get the end, or it would go on waiting
    // for a touch that is over.
    dispatcher().setDispatchEvents(false);
    dispatcher().handleTouchBegin(2, 0, 0);
    dispatcher().handleTouchEnd(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"a.began#1", "a.ended#1"}));
}

TEST_F(TouchDispatcherTest, TouchLocationsAreDesignUnitsWithYUp)
{
    // Twice the design size, so two window pixels make one design unit and the design height is
    // 800. The point (480, 400) becomes 480 / 2 = 240 and 800 - 400 / 2 = 600.
    director()->setFrameSize(960, 1600);
    Touch* seen = nullptr;
    Vec2 start, moved, delta;
    Receiver a("a", &log);
    // The pointer can be read after the callback because the dispatcher updates the same Touch
    // while it stays open, and this test does not end it before the last check.
    a.onBegan = [&](Touch* touch) { seen = touch; };
    dispatcher().addTargetedDelegate(&a, 0, true);
    dispatcher().handleTouchBegin(1, 480, 400);
    ASSERT_NE(seen, nullptr);
    start = seen->getLocation();
    dispatcher().handleTouchMove(1, 500, 380);
    moved = seen->getLocation();
    delta = seen->getDelta();
    EXPECT_EQ(start, Vec2(240, 600));
    EXPECT_EQ(moved, Vec2(250, 610));
    EXPECT_EQ(delta, Vec2(10, 10));
    EXPECT_EQ(seen->getStartLocation(), Vec2(240, 600));
    EXPECT_EQ(seen->getLocationInView(), Vec2(500, 380));
}

TEST_F(TouchDispatcherTest, FarPointsAreClampedAndPointsThatAreNotNumbersDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float limit = TouchDispatcher::MAX_COORDINATE;
    Touch* seen = nullptr;
    Receiver a("a", &log);
    a.onBegan = [&](Touch* touch) { seen = touch; };
    dispatcher().addTargetedDelegate(&a, 0, true);
    dispatcher().handleTouchBegin(2, nan, 10);
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 0u);
    dispatcher().handleTouchBegin(1, -3e38f, 300);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->getLocationInView(), Vec2(-limit, 300));
    // Infinity is clamped like a large number; only NaN is dropped. Without the clamp, the x step
    // from -3e38 to 3e38 would be 6e38, past the largest float of about 3.4e38, and the delta
    // would be infinite.
    dispatcher().handleTouchMove(1, 3e38f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(seen->getLocationInView(), Vec2(limit, limit));
    // The delta of the widest move is still a number.
    EXPECT_TRUE(std::isfinite(seen->getDelta().x));
    // The move is dropped whole: the valid y of 0 is not taken either, and no second moved entry
    // is logged.
    dispatcher().handleTouchMove(1, nan, 0);
    EXPECT_EQ(seen->getLocationInView(), Vec2(limit, limit));
    // An end has to close the touch even with NaN in it. Otherwise id 1 would stay open and its
    // next begin would be ignored as a repeat.
    dispatcher().handleTouchEnd(1, 0, nan);
    EXPECT_EQ(log, (EventLog{"a.began#1", "a.moved#1", "a.ended#1"}));
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 0u);
}

// --- Back key ---

class BackKeyReceiver : public BackKeyDelegate
{
public:
    BackKeyReceiver(std::string name, EventLog* log, bool handles)
        : m_name(std::move(name)), m_log(log), m_handles(handles)
    {
    }
    bool onBackKey() override
    {
        // Logged before the answer is given, so the log lists everyone who was asked, not just the
        // one who handled the key.
        m_log->push_back(m_name);
        if (onKey)
            onKey();
        return m_handles;
    }
    std::function<void()> onKey;

private:
    std::string m_name;
    EventLog* m_log;
    bool m_handles;
};

TEST_F(TouchDispatcherTest, BackKeyGoesToTheNewestReceiverFirstAndStopsWhenHandled)
{
    BackKeyDispatcher keys;
    BackKeyReceiver screen("screen", &log, true), popup("popup", &log, false), top("top", &log, false);
    keys.addDelegate(&screen);
    keys.addDelegate(&popup);
    keys.addDelegate(&top);
    // The two newer receivers decline, so the key sinks to the oldest, whose answer makes the
    // result true.
    EXPECT_TRUE(keys.dispatchBackKey());
    EXPECT_EQ(log, (EventLog{"top", "popup", "screen"}));

    log.clear();
    BackKeyReceiver handler("handler", &log, true);
    keys.addDelegate(&handler);
    EXPECT_TRUE(keys.dispatchBackKey());
    EXPECT_EQ(log, (EventLog{"handler"}));

    keys.removeAllDelegates();
    EXPECT_FALSE(keys.dispatchBackKey());
}

TEST_F(TouchDispatcherTest, BackKeyReceiverRemovedDuringDeliveryIsSkipped)
{
    BackKeyDispatcher keys;
    BackKeyReceiver below("below", &log, true), closer("closer", &log, false);
    // The removed receiver would have handled the key, so the false result shows, along with the
    // log, that it was skipped.
    closer.onKey = [&] { keys.removeDelegate(&below); };
    keys.addDelegate(&below);
    keys.addDelegate(&closer);
    EXPECT_FALSE(keys.dispatchBackKey());
    EXPECT_EQ(log, (EventLog{"closer"}));
}

// --- Layers ---

// A layer that logs its touch and back-key handlers.
class ProbeLayer : public Layer
{
public:
    // The input handlers use the log without a null check, so a layer must come from here. Its
    // first reference goes to the autorelease pool: a caller keeps the layer by adding it to a
    // parent and does not release it.
    static ProbeLayer* create(std::string name, EventLog* log)
    {
        auto* layer = new ProbeLayer();
        layer->init();
        layer->m_name = std::move(name);
        layer->m_log = log;
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch* touch) override
    {
        m_log->push_back(m_name + ".began");
        return true;
    }
    // The suffix differs from that of the one-by-one handler, so the log also tells which touch
    // mode was in force.
    void onTouchesBegan(const std::vector<Touch*>& touches) override { m_log->push_back(m_name + ".touches"); }
    bool onBackKey() override
    {
        m_log->push_back(m_name + ".back");
        return handlesBack;
    }
    bool handlesBack = false;

private:
    std::string m_name;
    EventLog* m_log = nullptr;
};

TEST_F(TouchDispatcherTest, LayerReceivesInputOnlyWhileRunningAndSwitchedOn)
{
    Scene* scene = Scene::create();
    runScene(scene);
    ProbeLayer* layer = ProbeLayer::create("layer", &log);
    layer->setTouchEnabled(true);
    layer->setBackKeyEnabled(true);
    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchEnd(1, 0, 0);
    EXPECT_TRUE(log.empty()); // not on stage

    scene->addChild(layer);
    // No touch mode has been set, and the default delivers in batches, hence "layer.touches". The
    // end leaves no entry because the probe logs only beginnings.
    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchEnd(1, 0, 0);
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_EQ(log, (EventLog{"layer.touches", "layer.back"}));

    log.clear();
    // Changed while the layer is running, so its registration has to switch kind at once. The
    // touch sent after touches are switched off adds nothing, which leaves one entry for two
    // touches.
    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchEnd(1, 0, 0);
    layer->setTouchEnabled(false);
    dispatcher().handleTouchBegin(1, 0, 0);
    dispatcher().handleTouchEnd(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"layer.began"}));

    // Back keys are still switched on, so leaving the stage must by itself take the layer off the
    // dispatcher.
    layer->removeFromParent();
    EXPECT_FALSE(director()->getBackKeyDispatcher()->hasDelegate(layer));
}

TEST_F(TouchDispatcherTest, TargetedLayerPriorityDecidesWhoGetsTheTouch)
{
    Scene* scene = Scene::create();
    runScene(scene);
    ProbeLayer* screen = ProbeLayer::create("screen", &log);
    ProbeLayer* popup = ProbeLayer::create("popup", &log);
    for (ProbeLayer* layer : {screen, popup}) {
        layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
    }
    // Set when both layers are already on the running scene, so a registered layer has to move in
    // the order. Both would claim the touch, and the single entry shows that the popup keeps it
    // from the screen.
    popup->setTouchPriority(-1);
    dispatcher().handleTouchBegin(1, 0, 0);
    EXPECT_EQ(log, (EventLog{"popup.began"}));
}

TEST_F(TouchDispatcherTest, BackKeyAsksTheInnermostLayerOfAnEnteringTreeFirst)
{
    // A popup built into a screen before the scene runs still comes before the screen.
    Scene* scene = Scene::create();
    ProbeLayer* screen = ProbeLayer::create("screen", &log);
    ProbeLayer* popup = ProbeLayer::create("popup", &log);
    screen->setBackKeyEnabled(true);
    popup->setBackKeyEnabled(true);
    screen->addChild(popup);
    scene->addChild(screen);
    // The whole tree enters in this one call. Since the newest receiver is asked first, the inner
    // layer has to end up ahead of the one around it.
    runScene(scene);
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_EQ(log, (EventLog{"popup.back", "screen.back"}));

    log.clear();
    popup->handlesBack = true;
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_EQ(log, (EventLog{"popup.back"}));
}

} // namespace
} // namespace engine::test

/*
 * Checks the layer stack of VxLayer through its visible effects: touch flags, z-order, lifetime
 * and the manager's main layer. Each test starts with an entered screen and opens child layers on
 * it, mostly through open(). The last tests use the same stage for the helpers that pause a node
 * tree and for progress timers, which are mostly stepped by hand so that the elapsed time is
 * exact.
 */
#include "app/tests/ShellFixture.h"

#include "ui/NodeTreeActions.h"
#include "ui/ProgressTimerProc.h"
#include "ui/VxLayer.h"

#include "engine/DelayTime.h"
#include "engine/Scene.h"

namespace {

// A layer that reports its own destruction through a flag of the test. The flag must outlive the
// layer, since the destructor writes to it.
class WatchedLayer : public VxLayer
{
public:
    static WatchedLayer* create(bool* destroyed)
    {
        // Built by hand because VxLayer::create() would make a plain VxLayer. The flag is set
        // before anything can release the layer.
        auto* layer = new WatchedLayer();
        layer->m_destroyed = destroyed;
        layer->init();
        layer->autorelease();
        return layer;
    }

protected:
    ~WatchedLayer() override { *m_destroyed = true; }
    bool* m_destroyed = nullptr;
};

class LayerStackTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        engine::Scene* scene = engine::Scene::create();
        screen = VxLayer::create();
        scene->addChild(screen);
        director()->runWithScene(scene);
        // One frame brings the scene on stage, which is what makes isEntered() true for the
        // screen.
        frames(1);
    }

    VxLayer* open(bool modal, VxLayer* on = nullptr)
    {
        // The new layer is autoreleased; once added, the layer it was opened on keeps it alive.
        VxLayer* layer = VxLayer::create();
        (on ? on : screen)->addLayer(layer, modal, 10);
        return layer;
    }

    VxLayer* screen = nullptr;
};

TEST_F(LayerStackTest, NewLayerTakesTouchesAndTheBackKey)
{
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_TRUE(screen->isBackKeyEnabled());
    EXPECT_TRUE(screen->isEntered());
    EXPECT_EQ(screen->getParentLayer(), nullptr);
}

TEST_F(LayerStackTest, ModalLayerSwitchesTheScreenOffUntilItCloses)
{
    VxLayer* popup = open(true);
    EXPECT_EQ(popup->getParentLayer(), screen);
    EXPECT_EQ(popup->getParent(), screen);
    EXPECT_FALSE(screen->isTouchEnabled());
    EXPECT_TRUE(popup->isTouchEnabled());
    EXPECT_TRUE(screen->isUpLayerExistAndModal());

    EXPECT_TRUE(screen->removeLayer(popup));
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_FALSE(screen->isUpLayerExistAndModal());
    EXPECT_TRUE(screen->getChildren().empty());
}

TEST_F(LayerStackTest, ModalLayerIsDrawnAboveEverythingItBlocks)
{
    // A HUD and a result screen above the z-order the popup asks for.
    engine::Node* hud = engine::Node::create();
    engine::Node* result = engine::Node::create();
    screen->addChild(hud, 1);
    screen->addChild(result, 2);
    VxLayer* popup = VxLayer::create();
    // Asks for 0 but lands at 3, one above the result screen at 2. The second popup then lands at
    // 4.
    screen->addLayer(popup, true, 0);
    EXPECT_GT(popup->getLocalZOrder(), result->getLocalZOrder());
    // A second one goes above the first; a non-modal layer keeps its z-order.
    VxLayer* second = VxLayer::create();
    screen->addLayer(second, true, 0);
    EXPECT_GT(second->getLocalZOrder(), popup->getLocalZOrder());
    VxLayer* side = VxLayer::create();
    screen->addLayer(side, false, 0);
    EXPECT_EQ(side->getLocalZOrder(), 0);
    // Asked for higher still, it stays there.
    VxLayer* high = VxLayer::create();
    screen->addLayer(high, true, 500);
    EXPECT_EQ(high->getLocalZOrder(), 500);
}

TEST_F(LayerStackTest, NonModalLayerLeavesTheScreenTouchable)
{
    VxLayer* panel = open(false);
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_FALSE(screen->isUpLayerExistAndModal());
}

TEST_F(LayerStackTest, LowerModalLayerBlocksTheScreenAfterTheUpperOneCloses)
{
    VxLayer* lower = open(true);
    VxLayer* upper = open(false);
    // The non-modal upper layer did not change any flag; the screen is off because of the lower
    // one.
    EXPECT_FALSE(screen->isTouchEnabled());

    // The lower layer is now the newest and takes touches; being modal, it still keeps the screen
    // off.
    screen->removeLayer(upper);
    EXPECT_TRUE(lower->isTouchEnabled());
    EXPECT_FALSE(screen->isTouchEnabled());

    screen->removeLayer(lower);
    EXPECT_TRUE(screen->isTouchEnabled());
}

TEST_F(LayerStackTest, SecondModalLayerBlocksTheFirst)
{
    VxLayer* first = open(true);
    VxLayer* second = open(true);
    EXPECT_FALSE(first->isTouchEnabled());
    EXPECT_TRUE(second->isTouchEnabled());

    // The first layer gets its touches back as the newest one left, but it is modal too, so the
    // screen stays off.
    screen->removeLayer(second);
    EXPECT_TRUE(first->isTouchEnabled());
    EXPECT_FALSE(screen->isTouchEnabled());
}

TEST_F(LayerStackTest, RemovingFromAnEmptyStackChangesNothing)
{
    // Switched off by hand, so that a recompute would show: with no child layers it would switch
    // touches on again.
    screen->setTouchEnabled(false);
    EXPECT_FALSE(screen->removeLayer(nullptr));
    EXPECT_FALSE(screen->isTouchEnabled());
}

TEST_F(LayerStackTest, RemovingAnUnknownLayerStillRecomputesTouches)
{
    VxLayer* popup = open(true);
    // Puts the flag out of step on purpose. The stranger matches no record, but the stack is not
    // empty, so the flags are worked out again and the popup's is restored.
    popup->setTouchEnabled(false);
    VxLayer* stranger = VxLayer::create();
    EXPECT_TRUE(screen->removeLayer(stranger));
    EXPECT_TRUE(popup->isTouchEnabled());
    EXPECT_FALSE(screen->isTouchEnabled());
    EXPECT_EQ(screen->getChildLayers().size(), 1u);
}

TEST_F(LayerStackTest, RemovedLayerIsReleased)
{
    bool gone = false;
    WatchedLayer* popup = WatchedLayer::create(&gone);
    screen->addLayer(popup, true, 10);
    frames(1); // the autorelease pool lets go of the creation reference
    EXPECT_FALSE(gone);
    // With the creation reference gone, this drops the last one, so the layer is destroyed within
    // the call and no further frame is needed.
    screen->removeLayer(popup);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(screen->getChildren().empty());
}

TEST_F(LayerStackTest, EnteredFollowsTheStage)
{
    VxLayer* panel = open(false);
    EXPECT_TRUE(panel->isEntered());
    // Keeps the panel readable after its parent has let go of it.
    panel->retain();
    screen->removeChild(panel, false);
    EXPECT_FALSE(panel->isEntered());
    panel->release();
}

TEST_F(LayerStackTest, MainLayerIsForgottenWhenItGoesAway)
{
    AppManager* manager = AppManager::sharedAppManager();
    VxLayer* popup = open(true);
    manager->setMainLayer(popup);
    EXPECT_EQ(manager->getMainLayer(), popup);
    // The layer has two base classes, so the cast is needed to get the address of its
    // LayerListener part.
    EXPECT_EQ(manager->getMainLayerListener(), static_cast<LayerListener*>(popup));
    // Drops the creation reference, so that closing the popup really destroys it. Its destructor
    // is what makes the manager forget it.
    frames(1);
    screen->removeLayer(popup);
    EXPECT_EQ(manager->getMainLayer(), nullptr);
    EXPECT_EQ(manager->getMainLayerListener(), nullptr);
}

TEST_F(LayerStackTest, TreeHelpersPauseEverythingBelowTheNode)
{
    engine::Node* child = engine::Node::create();
    engine::Node* grandChild = engine::Node::create();
    screen->addChild(child);
    child->addChild(grandChild);
    int screenTicks = 0, childTicks = 0, grandTicks = 0;
    // An interval of 0 ticks once per frame, so each counter equals the number of frames its node
    // was running.
    screen->schedule([&](float) { ++screenTicks; }, 0.0f, "t");
    child->schedule([&](float) { ++childTicks; }, 0.0f, "t");
    grandChild->schedule([&](float) { ++grandTicks; }, 0.0f, "t");
    grandChild->runAction(engine::DelayTime::create(10.0f));

    // Pauses what lies below the screen but not the screen itself, which goes on to count all 3
    // frames.
    childAllPauseActionScheduler(screen);
    frames(3);
    EXPECT_EQ(screenTicks, 3);
    EXPECT_EQ(childTicks, 0);
    EXPECT_EQ(grandTicks, 0);

    childAllResumeActionScheduler(screen);
    frames(2);
    // Only the 2 frames since the resume count; the 3 paused ones are not made up for.
    EXPECT_EQ(childTicks, 2);
    EXPECT_EQ(grandTicks, 2);
    // The 10 second delay is still there, so pausing held the action and did not drop it.
    EXPECT_EQ(grandChild->getNumberOfRunningActions(), 1u);
}

// Puts progress and completion values into one list, so their order can be checked, and counts
// completions apart.
class ProgressRecorder : public engine::Ref
{
public:
    void progress(engine::Node*, _ProgressTimerProcData* data) { values.push_back(data->current); }
    void done(engine::Node*, _ProgressTimerProcData* data)
    {
        values.push_back(data->current);
        ++completions;
    }
    std::vector<int64_t> values;
    int completions = 0;
};

TEST_F(LayerStackTest, ProgressTimerReportsStepsThenCompletes)
{
    ProgressRecorder recorder;
    ProgressTimerProc* proc = ProgressTimerProc::create();
    // Runs from 0 to 100 in one second. The completion target and selector come before the
    // progress pair.
    proc->addProgressTimer(1.0f, 0, 100, screen, &recorder, progress_selector(ProgressRecorder::done), &recorder,
                           progress_selector(ProgressRecorder::progress));
    for (int i = 0; i < 5; ++i)
        proc->step(0.25f);
    // Steps of 0.25 give 25, 50 and 75 through progress and 100 through done; the finishing step
    // does not report progress as well. The fifth step finds no timer and adds nothing.
    EXPECT_EQ(recorder.values, (std::vector<int64_t>{25, 50, 75, 100}));
    EXPECT_EQ(recorder.completions, 1);
    EXPECT_EQ(proc->getTimerCount(), 0u);
    proc->destroy();
}

TEST_F(LayerStackTest, ProgressTimerCountsDownAndHoldsWhilePaused)
{
    ProgressRecorder recorder;
    ProgressTimerProc* proc = ProgressTimerProc::create();
    proc->addProgressTimer(2.0f, 10, 0, screen, &recorder, progress_selector(ProgressRecorder::done), &recorder,
                           progress_selector(ProgressRecorder::progress));
    proc->paused = true;
    // Longer than the whole 2 seconds, so the timer would finish here if paused time counted.
    proc->step(5.0f);
    EXPECT_TRUE(recorder.values.empty());
    proc->paused = false;
    proc->step(1.0f);
    proc->step(1.0f);
    // After the pause, 1 of 2 seconds brings 10 down to 5 and the next one to 0, as if the paused
    // step had not happened.
    EXPECT_EQ(recorder.values, (std::vector<int64_t>{5, 0}));
    EXPECT_EQ(recorder.completions, 1);
    proc->destroy();
}

TEST_F(LayerStackTest, ProgressTimerOfZeroDurationCompletesAtOnceAndRunsOnTheScheduler)
{
    ProgressRecorder recorder;
    ProgressTimerProc* proc = ProgressTimerProc::create();
    // With no duration there is nothing to report on the way, so the progress pair may be null.
    // The first frame completes the timer with its end value, 7.
    proc->addProgressTimer(0.0f, 0, 7, nullptr, &recorder, progress_selector(ProgressRecorder::done), nullptr, nullptr);
    // No step() here: the scheduler has to drive the timer by itself.
    frames(1);
    EXPECT_EQ(recorder.values, (std::vector<int64_t>{7}));
    proc->destroy();
    frames(1);
}

} // namespace

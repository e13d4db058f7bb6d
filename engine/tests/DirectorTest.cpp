/*
 * Checks the director through its public calls: fitting the window to the design area, switching
 * scenes, running transitions, looping over frames and hosting a headless application. Scene
 * changes are requested first and take effect as a test steps time with frames(), so the number of
 * frames between a call and its check is part of what is tested. Within a frame the scheduler runs
 * before a queued scene change is applied, which explains many of the tick counts. LoggingScene
 * writes life-cycle events into the fixture's log, and tests compare that log as one ordered list.
 */
#include "SceneTestSupport.h"

#include "engine/ApplicationDelegate.h"
#include "engine/HeadlessApplication.h"
#include "engine/HeadlessRenderBackend.h"
#include "engine/LayerColor.h"
#include "engine/TouchDispatcher.h"
#include "engine/TransitionFade.h"
#include "engine/TransitionSlideIn.h"

#include <string>

namespace engine::test {
namespace {

using DirectorTest = SceneTest;

// --- View geometry ---

struct ViewCase
{
    // Becomes the end of the gtest name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    Size frame;
    float scale;
    Rect viewport; // window pixels, origin lower left
    Vec2 view;     // a window point, y down
    Vec2 gl;       // where it lands in design units
};

class ShowAllTest : public SceneTest, public ::testing::WithParamInterface<ViewCase>
{
};

// The scale is the smaller of width / 480 and height / 800, used on both axes, and the scaled
// design area is centred. A 1080 x 1920 window gives min(2.25, 2.4) = 2.25, so the viewport is
// 1080 x 1800 with bars of (1920 - 1800) / 2 = 60 above and below.
TEST_P(ShowAllTest, FitsTheDesignAreaAndConvertsBothWays)
{
    const ViewCase& c = GetParam();
    director()->setFrameSize(c.frame.width, c.frame.height);
    EXPECT_FLOAT_EQ(director()->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(director()->getScaleY(), c.scale);
    const Rect& viewport = director()->getViewportRect();
    EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, 1e-3f);
    EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, 1e-3f);
    EXPECT_NEAR(viewport.size.width, c.viewport.size.width, 1e-3f);
    EXPECT_NEAR(viewport.size.height, c.viewport.size.height, 1e-3f);
    // Fitting changes the scale and the bars, not what a scene can see: the visible area stays the
    // whole design area.
    EXPECT_EQ(director()->getVisibleSize(), Size(480, 800));
    EXPECT_EQ(director()->getVisibleOrigin(), Vec2());

    // The conversion flips y, takes off the bar and divides by the scale. For the window point
    // (540, 60) of the tall phone: x = 540 / 2.25 = 240, y = (1920 - 60 - 60) / 2.25 = 800.
    Vec2 gl = director()->convertToGL(c.view);
    EXPECT_NEAR(gl.x, c.gl.x, 1e-3f);
    EXPECT_NEAR(gl.y, c.gl.y, 1e-3f);
    Vec2 view = director()->convertToUI(c.gl);
    // Going back multiplies by the scale, and rounding errors grow with it, hence a wider
    // tolerance than above.
    EXPECT_NEAR(view.x, c.view.x, 1e-2f);
    EXPECT_NEAR(view.y, c.view.y, 1e-2f);
}

// Corners and bar edges are used because a wrong flip or a missed bar offset shows there at once.
// The last case lies inside the left bar: (80 - 160) / 1 = -80, so points outside the design area
// are not clamped to it.
INSTANTIATE_TEST_SUITE_P(
    Windows, ShowAllTest,
    ::testing::Values(
        ViewCase{"DesignSizeTopLeft", {480, 800}, 1.0f, {0, 0, 480, 800}, {0, 0}, {0, 800}},
        ViewCase{"DesignSizeBottomRight", {480, 800}, 1.0f, {0, 0, 480, 800}, {480, 800}, {480, 0}},
        ViewCase{"DoubleSize", {960, 1600}, 2.0f, {0, 0, 960, 1600}, {480, 400}, {240, 600}},
        // Taller than 3:5: bars above and below.
        ViewCase{"TallPhoneTopOfDesign", {1080, 1920}, 2.25f, {0, 60, 1080, 1800}, {540, 60}, {240, 800}},
        ViewCase{"TallPhoneBottomOfDesign", {1080, 1920}, 2.25f, {0, 60, 1080, 1800}, {540, 1860}, {240, 0}},
        // Wider: bars left and right.
        ViewCase{"SquareWindow", {800, 800}, 1.0f, {160, 0, 480, 800}, {160, 0}, {0, 800}},
        ViewCase{"LandscapeCentre", {1280, 720}, 0.9f, {424, 0, 432, 720}, {640, 360}, {240, 400}},
        ViewCase{"PointInTheBarIsOutsideTheDesign", {800, 800}, 1.0f, {160, 0, 480, 800}, {80, 400}, {-80, 400}}),
    [](const ::testing::TestParamInfo<ViewCase>& p) { return std::string(p.param.name); });

TEST_F(DirectorTest, BadSizesAreIgnored)
{
    // One bad side rejects the whole call: the valid height of 100 is not taken over either.
    director()->setFrameSize(0, 100);
    director()->setDesignResolutionSize(-1, 800, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director()->getFrameSize(), Size(480, 800));
    EXPECT_EQ(director()->getWinSize(), Size(480, 800));
    EXPECT_FLOAT_EQ(director()->getScaleX(), 1.0f);
}

TEST_F(DirectorTest, LayerColorCoversTheVisibleAreaByDefault)
{
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 40));
    EXPECT_EQ(layer->getContentSize(), Size(480, 800));
    // The fourth component of the Color4B becomes the node's opacity; the other three become its
    // colour.
    EXPECT_EQ(layer->getOpacity(), 40);
    EXPECT_EQ(layer->getColor(), Color3B(10, 20, 30));
}

// --- Scenes ---

TEST_F(DirectorTest, SceneChangesWaitForTheNextFrame)
{
    auto* first = LoggingScene::create("first", &log);
    director()->runWithScene(first);
    // runWithScene only queues the scene, so there is no running scene until a frame has been
    // stepped.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), first);

    auto* second = LoggingScene::create("second", &log);
    director()->replaceScene(second);
    EXPECT_EQ(director()->getRunningScene(), first);
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), second);
    // In a plain replacement the old scene is taken down completely, cleanup included, before the
    // new one enters. A transition interleaves the two, see NotifiesBothScenesInOrderAndHandsOver.
    EXPECT_EQ(log, (EventLog{"first.enter", "first.enterDone", "first.exitStart", "first.exit", "first.cleanup",
                             "second.enter", "second.enterDone"}));
}

TEST_F(DirectorTest, ReplacedSceneIsReleasedAndPushedSceneKeepsItsState)
{
    bool firstGone = false;
    auto* first = LoggingScene::create("first", nullptr);
    // The flag is set through this pointer when the scene is destroyed, so it has to outlive the
    // scene.
    first->destroyed = &firstGone;
    runScene(first);
    int ticks = 0;
    // Interval 0 means once per frame. The timer is added after runScene, so the frame stepped
    // there is not counted.
    first->schedule([&](float) { ++ticks; }, 0.0f, "tick");

    // Covered by a pushed scene: paused, not cleaned up.
    director()->pushScene(Scene::create());
    frames(3);
    EXPECT_EQ(ticks, 1); // the frame that applied the push ran the scheduler first
    EXPECT_TRUE(first->isScheduled("tick"));
    // The covered scene stays on the stack below the pushed one.
    EXPECT_EQ(director()->getSceneCount(), 2u);

    director()->popScene();
    frames(2); // the scheduler runs before the pop is applied: one tick
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(ticks, 2);

    // Replacing swaps the top of the stack, which is the first scene again after the pop. Nothing
    // else holds it, so one frame is enough to destroy it.
    director()->replaceScene(Scene::create());
    frames(1);
    EXPECT_TRUE(firstGone);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector)
{
    runScene(LoggingScene::create("only", &log));
    // With nothing left beneath it to return to, popping shuts the director down, and the scene
    // still gets its full exit and cleanup.
    director()->popScene();
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(log, (EventLog{"only.enter", "only.enterDone", "only.exitStart", "only.exit", "only.cleanup"}));
}

// --- Transitions ---

struct TransitionCase
{
    const char* name;
    // Builds the transition late, inside the test, because create needs a running scene to leave
    // from.
    std::function<Scene*(Scene*)> make;
};

class TransitionTest : public SceneTest, public ::testing::WithParamInterface<TransitionCase>
{
};

// Runs the same 0.5 s hand-over for each kind of transition. One frame applies the replacement,
// five more of 0.1 s play it, and the sixth frame in all ends with the new scene running by
// itself.
TEST_P(TransitionTest, NotifiesBothScenesInOrderAndHandsOver)
{
    auto* oldScene = LoggingScene::create("old", &log);
    runScene(oldScene);
    // Drops the old scene's own enter events, so the lists below start at the transition.
    log.clear();
    bool oldGone = false;
    oldScene->destroyed = &oldGone;
    int oldTicks = 0;
    oldScene->schedule([&](float) { ++oldTicks; }, 0.0f, "tick");

    auto* newScene = LoggingScene::create("new", &log);
    Scene* transition = GetParam().make(newScene); // 0.5 s
    ASSERT_NE(transition, nullptr);
    director()->replaceScene(transition);
    // The scheduler has already run when this frame applies the transition, so its 0.1 s does not
    // count towards the 0.5 s.
    frames(1, 0.1f);
    EXPECT_EQ(director()->getRunningScene(), transition);
    // Both scenes are alive while the transition plays: the old one has begun to leave but not
    // exited, and the new one has entered but is not told it is done.
    EXPECT_EQ(log, (EventLog{"old.exitStart", "new.enter"}));
    // Touches are switched off for as long as the transition runs and must come back at the
    // hand-over.
    EXPECT_FALSE(director()->getTouchDispatcher()->isDispatchEvents());

    frames(4, 0.1f); // 0.4 s into the transition
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(director()->getRunningScene(), transition);

    frames(1, 0.1f); // 0.5 s: done
    EXPECT_EQ(director()->getRunningScene(), newScene);
    // The new scene hears enterDone after the old one has exited but before the old one is cleaned
    // up.
    EXPECT_EQ(log, (EventLog{"old.exitStart", "new.enter", "old.exit", "new.enterDone", "old.cleanup"}));
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    // Slides move the scene and fades hide it, so the end state has to be put back to the origin
    // and visible whatever the kind.
    EXPECT_EQ(newScene->getPosition(), Vec2());
    EXPECT_TRUE(newScene->isVisible());
    EXPECT_TRUE(newScene->isRunning());
    EXPECT_TRUE(oldGone); // the transition held the last reference
    // The old scene keeps ticking until it exits: once in the frame that applied the transition
    // and once in each of the next four. Whether the last frame ticks it too is left open.
    EXPECT_GE(oldTicks, 5);

    frames(2, 0.1f);
    EXPECT_EQ(log.size(), 5u); // the new scene is not entered twice
}

// The factories all use 0.5 s, because the test counts its frames against that length.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionTest,
    ::testing::Values(TransitionCase{"Plain", [](Scene* s) -> Scene* { return TransitionScene::create(0.5f, s); }},
                      TransitionCase{"Fade", [](Scene* s) -> Scene* { return TransitionFade::create(0.5f, s); }},
                      TransitionCase{
                          "FadeThroughWhite",
                          [](Scene* s) -> Scene* { return TransitionFade::create(0.5f, s, Color3B::WHITE()); }},
                      TransitionCase{"SlideFromLeft",
                                     [](Scene* s) -> Scene* {
                                         return TransitionSlideIn::create(0.5f, s, TransitionSlideIn::From::LEFT);
                                     }},
                      TransitionCase{"SlideFromBottom",
                                     [](Scene* s) -> Scene* {
                                         return TransitionSlideIn::create(0.5f, s, TransitionSlideIn::From::BOTTOM);
                                     }}),
    [](const ::testing::TestParamInfo<TransitionCase>& p) { return std::string(p.param.name); });

struct SlideCase
{
    TransitionSlideIn::From from;
    // Position of the incoming scene at half time, in design units; outAtHalf is the same for the
    // outgoing one.
    Vec2 inAtHalf;
    Vec2 outAtHalf;
};

class SlideTest : public SceneTest, public ::testing::WithParamInterface<SlideCase>
{
};

TEST_P(SlideTest, ScenesAreHalfWayAtHalfTime)
{
    const SlideCase& c = GetParam();
    Scene* oldScene = Scene::create();
    runScene(oldScene);
    Scene* newScene = Scene::create();
    director()->replaceScene(TransitionSlideIn::create(1.0f, newScene, c.from));
    // Time starts counting with the next frame: two steps of 0.25 s make 0.5 s of the 1 s slide.
    frames(1, 0.25f); // applies the transition
    frames(2, 0.25f);
    EXPECT_NEAR(newScene->getPositionX(), c.inAtHalf.x, 1e-3f);
    EXPECT_NEAR(newScene->getPositionY(), c.inAtHalf.y, 1e-3f);
    EXPECT_NEAR(oldScene->getPositionX(), c.outAtHalf.x, 1e-3f);
    EXPECT_NEAR(oldScene->getPositionY(), c.outAtHalf.y, 1e-3f);
}

// Both scenes travel together by one screen, so at half time each is off by 480 / 2 = 240 sideways
// or 800 / 2 = 400 up or down. From the left, the new scene is at -240 while the old one has been
// pushed to +240.
INSTANTIATE_TEST_SUITE_P(Edges, SlideTest,
                         ::testing::Values(SlideCase{TransitionSlideIn::From::LEFT, {-240, 0}, {240, 0}},
                                           SlideCase{TransitionSlideIn::From::RIGHT, {240, 0}, {-240, 0}},
                                           SlideCase{TransitionSlideIn::From::TOP, {0, 400}, {0, -400}},
                                           SlideCase{TransitionSlideIn::From::BOTTOM, {0, -400}, {0, 400}}));

TEST_F(DirectorTest, FadeShowsTheOldSceneThenTheNewOne)
{
    Scene* oldScene = Scene::create();
    runScene(oldScene);
    Scene* newScene = Scene::create();
    director()->replaceScene(TransitionFade::create(1.0f, newScene));
    // Applies the transition only; no fade time has passed after it.
    frames(1, 0.25f);
    frames(1, 0.25f); // 0.25 s
    // One scene is shown at a time. The swap falls somewhere between the two moments checked, 0.25
    // s and 0.75 s.
    EXPECT_TRUE(oldScene->isVisible());
    EXPECT_FALSE(newScene->isVisible());
    frames(2, 0.25f); // 0.75 s
    EXPECT_FALSE(oldScene->isVisible());
    EXPECT_TRUE(newScene->isVisible());
}

TEST_F(DirectorTest, PushingThroughATransitionKeepsTheCoveredScene)
{
    Scene* below = Scene::create();
    runScene(below);
    int ticks = 0;
    below->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    Scene* above = Scene::create();
    director()->pushScene(TransitionSlideIn::create(0.5f, above, TransitionSlideIn::From::RIGHT));
    // One frame applies the push, five play the 0.5 s, and two more show that the result is
    // stable.
    frames(8, 0.1f);
    EXPECT_EQ(director()->getRunningScene(), above);
    // The transition occupied the upper place on the stack and gave it to the scene it led to, so
    // the count is still two and not three.
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_FALSE(below->isRunning());
    EXPECT_TRUE(below->isScheduled("tick")); // covered, not cleaned up

    // Taken as a baseline, since the scene below also ticks while the transition plays.
    int ticksWhileCovered = ticks;
    frames(2, 0.1f);
    EXPECT_EQ(ticks, ticksWhileCovered);
    director()->popScene();
    frames(2, 0.1f);
    EXPECT_EQ(director()->getRunningScene(), below);
    // The first of the two frames runs the scheduler before applying the pop, so only the second
    // one ticks.
    EXPECT_EQ(ticks, ticksWhileCovered + 1);
}

TEST_F(DirectorTest, TransitionToTheRunningSceneOrToNothingIsRefused)
{
    Scene* scene = Scene::create();
    runScene(scene);
    // create is given just the target, so it compares that with the director's running scene;
    // runScene has to come first.
    EXPECT_EQ(TransitionFade::create(0.5f, scene), nullptr);
    EXPECT_EQ(TransitionSlideIn::create(0.5f, nullptr, TransitionSlideIn::From::TOP), nullptr);
}

TEST_F(DirectorTest, PurgeDuringATransitionTakesBothScenesDown)
{
    runScene(LoggingScene::create("old", &log));
    director()->replaceScene(TransitionFade::create(1.0f, LoggingScene::create("new", &log)));
    // One frame to apply the transition and 0.1 s of the 1 s fade, so the purge hits it midway.
    frames(2, 0.1f);
    log.clear();
    Director::purge();
    // Both scenes exit before either is cleaned up. There is no new.enterDone, because the
    // transition never finished.
    EXPECT_EQ(log, (EventLog{"old.exit", "new.exit", "old.cleanup", "new.cleanup"}));
}

// --- Frame loop ---

TEST_F(DirectorTest, AutoreleasedObjectsAreDrainedEveryFrame)
{
    bool gone = false;
    // create returns an autoreleased node that nobody retains, so the pool holds the last
    // reference and draining it destroys the node.
    auto* node = LoggingNode::create("n", nullptr);
    node->destroyed = &gone;
    frames(1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
}

TEST_F(DirectorTest, PauseStopsTimeButKeepsDrawing)
{
    HeadlessRenderBackend backend;
    // The director is handed a pointer to a local object, so it is reset to null before the test
    // returns.
    director()->setRenderBackend(&backend);
    Scene* scene = Scene::create();
    runScene(scene);
    int ticks = 0;
    int hookCalls = 0;
    scene->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    Director::addFrameHook("test", [&](float) { ++hookCalls; });
    // The hook refers to hookCalls on this stack frame, so it must be gone before that variable
    // is. The guard is declared later and is therefore destroyed earlier.
    struct HookGuard
    {
        ~HookGuard() { Director::removeFrameHook("test"); } // hooks are process-wide
    } guard;

    director()->pause();
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(hookCalls, 3);
    // One frame drawn by runScene plus three while paused.
    EXPECT_EQ(backend.getFrameCount(), 4u);
    director()->resume();
    frames(1);
    EXPECT_EQ(ticks, 1);

    // Stopped: nothing at all happens.
    director()->stopAnimation();
    // Neither count moves from the values after resume: 4 + 1 = 5 drawn frames and 3 + 1 = 4 hook
    // calls.
    frames(2);
    EXPECT_EQ(backend.getFrameCount(), 5u);
    EXPECT_EQ(hookCalls, 4);
    director()->startAnimation();
    Director::removeFrameHook("test");
    frames(1);
    EXPECT_EQ(hookCalls, 4);
    director()->setRenderBackend(nullptr);
}

TEST_F(DirectorTest, FrameHooksMayAddAndRemoveHooksWhileTheyRun)
{
    HeadlessRenderBackend backend;
    director()->setRenderBackend(&backend);
    runScene(Scene::create());
    std::vector<std::string> calls;
    // Declared after calls so that it is destroyed first: no hook is left holding a reference to
    // the dead vector.
    struct HookGuard
    {
        ~HookGuard()
        {
            for (const char* key : {"a", "b", "c", "d"})
                Director::removeFrameHook(key);
        }
    } guard;
    // "a" removes itself and "b" (after it in the list) and adds "d"; "c" replaces itself.
    Director::addFrameHook("a", [&](float) {
        calls.push_back("a");
        // The hook goes on using its captures after removing itself, so a running hook has to be
        // kept alive until it returns.
        Director::removeFrameHook("a");
        Director::removeFrameHook("b");
        Director::addFrameHook("d", [&](float) { calls.push_back("d"); });
    });
    Director::addFrameHook("b", [&](float) { calls.push_back("b"); });
    Director::addFrameHook("c", [&](float) {
        calls.push_back("c");
        Director::addFrameHook("c", [&](float) { calls.push_back("c2"); });
    });
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"})) << "a removed hook is not run, an added one waits";
    calls.clear();
    frames(2);
    // "d" was added before "c" was replaced and still runs after it: replacing a hook keeps its
    // place in the list, while a new key goes to the end.
    EXPECT_EQ(calls, (std::vector<std::string>{"c2", "d", "c2", "d"}));
    director()->setRenderBackend(nullptr);
}

TEST_F(DirectorTest, LayerColorDrawsOneQuadUnlessTransparent)
{
    HeadlessRenderBackend backend;
    director()->setRenderBackend(&backend);
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 255));
    scene->addChild(layer);
    runScene(scene);
    EXPECT_EQ(backend.getQuadCount(), 1u);
    layer->setOpacity(0);
    frames(1);
    // The count covers the latest frame, not a running total, so a skipped quad brings it down to
    // 0.
    EXPECT_EQ(backend.getQuadCount(), 0u);
    director()->setRenderBackend(nullptr);
}

TEST_F(DirectorTest, EndTakesTheRunningSceneDownOnTheNextFrame)
{
    runScene(LoggingScene::create("scene", &log));
    // end() is only a request. The running scene is taken down inside the next frame.
    director()->end();
    EXPECT_FALSE(director()->isEnded());
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "scene.cleanup");
}

TEST_F(DirectorTest, PurgeStartsAFreshDirector)
{
    director()->setFrameSize(960, 1600);
    runScene(Scene::create());
    Director::purge();
    // This has to be checked before the next director() call, which creates a new instance.
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getFrameSize(), Size(480, 800));
}

TEST_F(DirectorTest, NodeOutlivingThePurgeIsStillSafeToRelease)
{
    Node* node = Node::create();
    // The test's own reference carries the node past the purge, whatever the purge releases.
    node->retain();
    node->schedule([](float) {}, 0.0f, "k");
    Director::purge();
    // There is nothing to compare here: the test passes if letting go of a node with a timer does
    // not reach into the old director's scheduler.
    node->release();
}

// --- Headless application ---

class ScriptedGame : public ApplicationDelegate
{
public:
    bool applicationDidFinishLaunching() override
    {
        if (!launches)
            return false;
        Scene* scene = Scene::create();
        // Fires once, after (endAfter - 1) / 60 seconds: endAfter = 3 waits 2/60 s, or two steps
        // at 60 frames per second. With 0 the game never asks to quit.
        if (endAfter > 0)
            scene->schedule([](float) { Director::getInstance()->end(); }, 0.0f, 0, (endAfter - 1) / 60.0f, "end");
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    // Read when the application launches, as is endAfter, so both must be set before run().
    bool launches = true;
    int endAfter = 0; // frame of the scene on which the game asks to quit
};

TEST_F(DirectorTest, HeadlessApplicationRunsTheRequestedFrames)
{
    HeadlessApplication app({5, true});
    ScriptedGame game;
    EXPECT_EQ(app.run(game), 0);
    EXPECT_EQ(app.getFramesRun(), 5u);
    EXPECT_EQ(director()->getTotalFrames(), 5u);
}

TEST_F(DirectorTest, HeadlessApplicationStopsWhenTheGameQuits)
{
    HeadlessApplication app({100, true});
    ScriptedGame game;
    game.endAfter = 3;
    EXPECT_EQ(app.run(game), 0);
    // A loose limit, well below the 100 frames allowed: it shows an early stop without fixing the
    // exact frame on which the request takes effect.
    EXPECT_LT(app.getFramesRun(), 10u);
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(DirectorTest, HeadlessApplicationReportsAFailedLaunch)
{
    HeadlessApplication app({5, true});
    ScriptedGame game;
    game.launches = false;
    // A refused launch is reported through the exit code, and no frame is run.
    EXPECT_EQ(app.run(game), 1);
    EXPECT_EQ(app.getFramesRun(), 0u);
}

} // namespace
} // namespace engine::test

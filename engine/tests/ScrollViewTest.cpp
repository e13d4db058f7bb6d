/*
 * Tests a ScrollView by sending touches and wheel turns through the director's dispatchers and by
 * running frames. The fixture places a 480 by 700 view with content 3000 high in a running scene,
 * so the vertical offset ranges from -2300, the top of the content, to 0, its bottom. A drag or a
 * wheel turn changes the offset at once, while glides and animated moves advance only when
 * frames() is called. The scroll callback counts reported changes, which tests reset or compare
 * around the steps they measure.
 */
#include "RecordingRenderBackend.h"
#include "SceneTestSupport.h"

#include "engine/ScrollView.h"
#include "engine/TargetedTouchDelegate.h"
#include "engine/TouchDispatcher.h"
#include "engine/WheelDispatcher.h"

#include <functional>

namespace engine::test {
namespace {

// A button-like receiver that claims and swallows every touch at priority 0.
struct Claimer : TargetedTouchDelegate
{
    bool onTouchBegan(Touch*) override
    {
        ++began;
        return true;
    }
    void onTouchEnded(Touch*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

class ScrollViewTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // Purges the director, so it has to come before the scene is created and run.
        SceneTest::SetUp();
        scene = Scene::create();
        runScene(scene);
        view = ScrollView::create(Size(480, 700));
        view->setContentSize(Size(480, 3000));
        view->setScrollCallback([this](ScrollView*) { ++scrolls; });
        scene->addChild(view);
    }

    // Touches in design units; the dispatcher takes window pixels.
    void begin(Vec2 p, int id = 1)
    {
        at(p, [&](Vec2 ui) { dispatcher()->handleTouchBegin(id, ui.x, ui.y); });
    }
    void move(Vec2 p, int id = 1)
    {
        at(p, [&](Vec2 ui) { dispatcher()->handleTouchMove(id, ui.x, ui.y); });
    }
    void end(Vec2 p, int id = 1)
    {
        at(p, [&](Vec2 ui) { dispatcher()->handleTouchEnd(id, ui.x, ui.y); });
    }
    template <typename F> void at(Vec2 p, F send) { send(director()->convertToUI(p)); }
    TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
    // The point goes in as design units, without the conversion that touches need. Note the order:
    // the vertical steps come first here but second in the vector.
    bool wheel(Vec2 p, float stepsY, float stepsX = 0.0f)
    {
        return director()->getWheelDispatcher()->dispatchWheel(p, Vec2(stepsX, stepsY));
    }

    // Both pointers are borrowed: the running scene keeps the view alive as its child.
    Scene* scene = nullptr;
    ScrollView* view = nullptr;
    int scrolls = 0;
};

TEST_F(ScrollViewTest, OffsetsStayBetweenTheEnds)
{
    // The lower limit is the view height minus the content height: 700 - 3000 = -2300.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -2300));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    struct Case
    {
        Vec2 asked;
        Vec2 kept;
    };
    const Case cases[] = {
        {Vec2(0, -320), Vec2(0, -320)}, {Vec2(0, 700 - 3000), Vec2(0, -2300)}, // the top end
        {Vec2(0, 100), Vec2(0, 0)},     {Vec2(0, -5000), Vec2(0, -2300)},
        {Vec2(50, -10), Vec2(0, -10)}, // content as wide as the view: no sideways room
    };
    for (const Case& c : cases) {
        int before = scrolls;
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.kept);
        EXPECT_EQ(view->getContainer()->getPosition(), c.kept);
        // Each case ends at an offset different from the one before (0, -320, -2300, 0, -2300,
        // -10), so exactly one call is due every time.
        EXPECT_EQ(scrolls, before + 1);
    }
    view->setContentOffset(Vec2(0, -2000));
    view->setContentSize(Size(480, 1000)); // shrinking pulls the offset back into range
    // The range now starts at 700 - 1000 = -300, and the old offset of -2000 lies outside it.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
    view->setContentSize(Size(480, 300)); // content smaller than the view: one position
    // The subtraction would give 700 - 300 = 400 here, above the upper limit; the range has to
    // collapse to 0 instead.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    view->setContentOffset(Vec2(0, -50));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DragMovesTheContentVerticallyAfterTheThreshold)
{
    view->setContentOffset(Vec2(0, -1000));
    // Setting the offset has just been counted; the total checked at the end is for the drag
    // alone.
    scrolls = 0;
    begin(Vec2(240, 300));
    EXPECT_TRUE(view->isDragging());
    move(Vec2(242, 304)); // under the threshold: nothing yet
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1000));
    move(Vec2(260, 400)); // the whole way from the start counts, sideways ignored
    EXPECT_TRUE(view->isTouchMoved());
    // The finger went from 300 to 400, so the offset is -1000 + 100. The 4 units held back under
    // the threshold are included.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -900));
    move(Vec2(260, 350));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -950));
    move(Vec2(260, 2000)); // clamped at the bottom end
    // -950 plus 1650 would be 700, so the offset stops at 0.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    int atEnd = scrolls;
    move(Vec2(260, 2100));
    EXPECT_EQ(scrolls, atEnd); // no change, no call
    end(Vec2(260, 2100));
    EXPECT_FALSE(view->isDragging());
    // The three reports are for the moves to -900, -950 and 0.
    EXPECT_EQ(atEnd, 3);
}

TEST_F(ScrollViewTest, ReleasedDragGlidesSlowerAndStops)
{
    view->setContentOffset(Vec2(0, -1000));
    begin(Vec2(240, 300));
    move(Vec2(240, 310));
    move(Vec2(240, 320)); // last move: 10 units
    end(Vec2(240, 320));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -980));
    ASSERT_TRUE(view->isDecelerating());
    frames(1);
    // The first frame of a glide repeats the last move's 10 units, and each later frame covers 95
    // percent of the one before: -980, -970, -960.5.
    EXPECT_NEAR(view->getContentOffset().y, -970.0f, 1e-3f);
    frames(1);
    EXPECT_NEAR(view->getContentOffset().y, -960.5f, 1e-3f);
    frames(300);
    EXPECT_FALSE(view->isDecelerating());
    // 10 + 9.5 + 9.025 ... until the speed drops under the stop speed: about 190 in all.
    float glided = view->getContentOffset().y + 980.0f;
    EXPECT_GT(glided, 180.0f);
    EXPECT_LT(glided, 200.0f);

    // A glide stops at the end of the range, and a new touch stops a glide.
    view->setContentOffset(Vec2(0, -30));
    begin(Vec2(240, 300));
    move(Vec2(240, 310));
    move(Vec2(240, 320));
    end(Vec2(240, 320));
    frames(5);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(view->isDecelerating());

    view->setContentOffset(Vec2(0, -1000));
    begin(Vec2(240, 300));
    move(Vec2(240, 280));
    move(Vec2(240, 260));
    end(Vec2(240, 260));
    frames(2);
    // Touching down alone ends the glide; no move is needed.
    begin(Vec2(240, 300));
    EXPECT_FALSE(view->isDecelerating());
    float held = view->getContentOffset().y;
    frames(10);
    EXPECT_EQ(view->getContentOffset().y, held);
    end(Vec2(240, 300)); // a tap: no glide
    EXPECT_FALSE(view->isDecelerating());
}

TEST_F(ScrollViewTest, TouchesOutsideOrHiddenAreNotTaken)
{
    // The view now spans 50 to 750 vertically, which puts the touches at 20 and 760 just outside
    // it.
    view->setPosition(0, 50);
    struct Case
    {
        const char* name;
        Vec2 start;
        bool hideParent;
    };
    const Case cases[] = {
        {"below the view", Vec2(240, 20), false},
        {"above the view", Vec2(240, 760), false},
        {"parent hidden", Vec2(240, 300), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the scene and not the view, so the view has to take its ancestors' visibility into
        // account.
        scene->setVisible(!c.hideParent);
        begin(c.start);
        EXPECT_FALSE(view->isDragging());
        move(c.start + Vec2(0, 200));
        EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
        end(c.start + Vec2(0, 200));
    }
}

TEST_F(ScrollViewTest, ButtonsInsideStillGetTheTouch)
{
    Claimer button;
    // Registered to swallow at priority 0. The view must follow the drag all the same, from -500
    // to -450, without keeping the touch from the button.
    dispatcher()->addTargetedDelegate(&button, 0, true);
    view->setContentOffset(Vec2(0, -500));
    begin(Vec2(100, 100));
    move(Vec2(100, 150));
    end(Vec2(100, 150));
    EXPECT_EQ(button.began, 1);
    EXPECT_EQ(button.ended, 1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -450));
    EXPECT_TRUE(view->isTouchMoved()); // lets the button's owner ignore a drag
    // The button is a local variable, so its address must leave the dispatcher before the test
    // returns.
    dispatcher()->removeDelegate(&button);
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAndReportsEachFrame)
{
    view->setContentOffset(Vec2(0, -500), true);
    EXPECT_TRUE(view->isAnimating());
    // The animated form changes nothing until a frame runs.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    int before = scrolls;
    frames(5);
    EXPECT_LT(view->getContentOffset().y, 0.0f);
    EXPECT_GT(view->getContentOffset().y, -500.0f);
    frames(10);
    // The move is still under way after 5 frames and must be finished after 15.
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -500));
    EXPECT_GE(scrolls - before, 9);

    // Out of range targets are clamped before the move; a touch stops a move.
    view->setContentOffset(Vec2(0, -99999), true);
    frames(3);
    begin(Vec2(240, 300));
    EXPECT_FALSE(view->isAnimating());
    float held = view->getContentOffset().y;
    frames(20);
    EXPECT_EQ(view->getContentOffset().y, held);
    end(Vec2(240, 300));
    view->setContentOffset(Vec2(0, -99999), true);
    frames(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -2300));
}

TEST_F(ScrollViewTest, AContainerThatOutlivesItsViewDropsTheViewsMove)
{
    // Leaving the stage stops the move; a view that never was on it is freed with the move pending.
    ScrollView* offStage = ScrollView::create(Size(100, 100));
    offStage->setContentSize(Size(100, 1000));
    Node* container = offStage->getContainer();
    // Keeps the container alive when its view is destroyed below.
    container->retain();
    offStage->setContentOffset(Vec2(0, -500), true);
    // Nothing but the pool holds the view, so the drain destroys it while the move is still
    // pending on the container.
    AutoreleasePool::getInstance()->drain();
    ASSERT_EQ(container->getParent(), nullptr); // the view is gone
    // Puts the container on the running scene, where a leftover move would start to play and shift
    // it during the frames that follow.
    scene->addChild(container);
    frames(20);
    EXPECT_EQ(container->getPosition(), Vec2(0, 0));
    container->removeFromParent();
    container->release();
}

TEST_F(ScrollViewTest, ClipsDrawingToTheView)
{
    view->setPosition(10, 20);
    Node* row = Node::create();
    view->getContainer()->addChild(row);
    RecordingRenderBackend backend;
    scene->visit(backend, AffineTransform::IDENTITY());
    ASSERT_EQ(backend.clips.size(), 1u);
    // The clip is given in world coordinates, so it follows the view's position; the tolerance
    // allows for rounding in the transform.
    EXPECT_TRUE(backend.clips[0].origin.fuzzyEquals(Vec2(10, 20), 1e-3f));
    EXPECT_EQ(backend.clips[0].size, Size(480, 700));
    // The clip has to be popped again by the end of the visit, or it would go on cutting whatever
    // is drawn next.
    EXPECT_EQ(backend.depth, 0);

    view->setClippingToBounds(false);
    backend.clips.clear();
    scene->visit(backend, AffineTransform::IDENTITY());
    EXPECT_TRUE(backend.clips.empty());
}

TEST_F(ScrollViewTest, TheWheelOverTheViewScrollsItByNotches)
{
    view->setPosition(0, 50);
    view->setContentOffset(Vec2(0, -1000));
    scrolls = 0;
    struct Case
    {
        const char* name;
        Vec2 at;
        float stepsY;
        float stepsX;
        bool taken;
        float offsetY;
    };
    // The cases run in sequence, each starting where the last one ended. With S as the wheel step,
    // one notch goes from -1000 to -1000 - S, two notches back give -1000 + S, and half a notch
    // gives -1000 + S / 2, which the next three leave alone. A sideways turn still counts as taken
    // although nothing moves, whereas a turn outside the view is not taken.
    const Case cases[] = {
        {"away from the user shows what lies above", Vec2(240, 300), 1.0f, 0.0f, true, -1000 - ScrollView::WHEEL_STEP},
        {"towards the user comes back", Vec2(240, 300), -2.0f, 0.0f, true, -1000 + ScrollView::WHEEL_STEP},
        {"a smooth wheel's fraction", Vec2(240, 300), 0.5f, 0.0f, true, -1000 + ScrollView::WHEEL_STEP * 0.5f},
        {"sideways does nothing on a vertical view", Vec2(240, 300), 0.0f, 3.0f, true,
         -1000 + ScrollView::WHEEL_STEP * 0.5f},
        {"below the view", Vec2(240, 20), 1.0f, 0.0f, false, -1000 + ScrollView::WHEEL_STEP * 0.5f},
        {"above the view", Vec2(240, 760), 1.0f, 0.0f, false, -1000 + ScrollView::WHEEL_STEP * 0.5f},
        {"clamped at the top end", Vec2(240, 300), 100.0f, 0.0f, true, -2300},
        {"clamped at the bottom end", Vec2(240, 300), -100.0f, 0.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wheel(c.at, c.stepsY, c.stepsX), c.taken);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.offsetY);
        EXPECT_EQ(view->getContentOffset().x, 0.0f);
    }
    // The five are the first three cases and the two that run into an end of the range.
    EXPECT_EQ(scrolls, 5); // one call per move made; none for the turns that moved nothing

    // A glide ends when the wheel turns.
    view->setContentOffset(Vec2(0, -1000));
    begin(Vec2(240, 300));
    move(Vec2(240, 310));
    move(Vec2(240, 320));
    end(Vec2(240, 320));
    ASSERT_TRUE(view->isDecelerating());
    // The turn moves the content one step and also ends the glide, so the offset must hold still
    // in the frames after it.
    wheel(Vec2(240, 300), 1.0f);
    EXPECT_FALSE(view->isDecelerating());
    float held = view->getContentOffset().y;
    frames(10);
    EXPECT_EQ(view->getContentOffset().y, held);
}

TEST_F(ScrollViewTest, TheWheelSkipsViewsThatAreHiddenOffStageOrNotTakingTouches)
{
    view->setContentOffset(Vec2(0, -1000));
    struct Case
    {
        const char* name;
        // undo puts back what change did, so each case starts from a scene in which the wheel
        // would work.
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"parent hidden", [&] { scene->setVisible(false); }, [&] { scene->setVisible(true); }},
        {"touches off", [&] { view->setTouchEnabled(false); }, [&] { view->setTouchEnabled(true); }},
        {"off stage",
         [&] {
             // The scene may hold the only reference, so the view is retained across its removal;
             // undo adds it back before releasing it.
             view->retain();
             view->removeFromParent();
         },
         [&] {
             scene->addChild(view);
             view->release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FALSE(wheel(Vec2(240, 300), 1.0f));
        EXPECT_EQ(view->getContentOffset(), Vec2(0, -1000));
        c.undo();
    }
    EXPECT_TRUE(wheel(Vec2(240, 300), 1.0f)); // back on stage, visible, touchable
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1000 - ScrollView::WHEEL_STEP));
}

TEST_F(ScrollViewTest, TheViewOnTopTakesTheWheelWhereTheyOverlap)
{
    ScrollView* upper = ScrollView::create(Size(200, 200));
    upper->setContentSize(Size(200, 1000));
    upper->setPosition(100, 100);
    // Added after the fixture's view and therefore drawn above it; it covers 100 to 300 both ways.
    scene->addChild(upper);
    view->setContentOffset(Vec2(0, -1000));

    EXPECT_TRUE(wheel(Vec2(150, 150), 1.0f)); // over both: the newer one
    EXPECT_EQ(upper->getContentOffset(), Vec2(0, -ScrollView::WHEEL_STEP));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1000));
    EXPECT_TRUE(wheel(Vec2(400, 500), 1.0f)); // outside the upper one
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1000 - ScrollView::WHEEL_STEP));
}

TEST_F(ScrollViewTest, ATouchThatCatchesTheContentMovingCountsAsScrolling)
{
    view->setContentOffset(Vec2(0, -1000));
    begin(Vec2(240, 300));
    end(Vec2(240, 300)); // a still tap
    EXPECT_FALSE(view->isTouchScrolling());

    begin(Vec2(240, 300));
    move(Vec2(240, 330));
    EXPECT_TRUE(view->isTouchScrolling()); // a drag
    end(Vec2(240, 330));
    EXPECT_TRUE(view->isTouchScrolling()); // still readable when buttons get the release
    // The next touch needs a running glide to catch, so there is no point in going on without one.
    ASSERT_TRUE(view->isDecelerating());

    begin(Vec2(240, 300)); // catches the glide without moving
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_TRUE(view->isTouchScrolling());
    end(Vec2(240, 300));
    // The answer outlasts the release, so a button under the finger can still tell that this touch
    // only stopped the content.
    EXPECT_TRUE(view->isTouchScrolling());

    // No frame runs before the touch, so a move that has been started but has not yet shifted
    // anything counts as moving too.
    view->setContentOffset(Vec2(0, -200), true);
    begin(Vec2(240, 300)); // catches an animated move
    EXPECT_TRUE(view->isTouchScrolling());
    end(Vec2(240, 300));

    begin(Vec2(240, 300)); // nothing moving now: a plain tap again
    // The flag belongs to a single touch: the next one starts afresh and is judged by whether the
    // content is moving at that moment.
    EXPECT_FALSE(view->isTouchScrolling());
    end(Vec2(240, 300));
}

} // namespace
} // namespace engine::test

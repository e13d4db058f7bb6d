/*
 * Sends wheel turns through the director's dispatcher and checks who receives them, in what order
 * and in which units. Receivers record the turns they get and give a preset answer; one that
 * declines passes the turn to the next older one. They live on the test's stack while the
 * dispatcher belongs to the director, so each test has to deal with their registrations before it
 * returns.
 */
#include "SceneTestSupport.h"

#include "engine/WheelDelegate.h"
#include "engine/WheelDispatcher.h"

#include <functional>

namespace engine::test {
namespace {

// Records each turn and answers with `handles`; `onTurn` runs inside delivery.
struct Receiver : WheelDelegate
{
    bool onWheel(const Vec2& point, const Vec2& steps) override
    {
        points.push_back(point);
        // The parameter hides the member of the same name, hence the explicit this.
        this->steps.push_back(steps);
        if (onTurn)
            onTurn();
        return handles;
    }
    bool handles = true;
    std::function<void()> onTurn;
    std::vector<Vec2> points;
    std::vector<Vec2> steps;
};

class WheelDispatcherTest : public SceneTest
{
protected:
    WheelDispatcher* wheel() { return director()->getWheelDispatcher(); }
};

TEST_F(WheelDispatcherTest, NewestFirstAndTheFirstThatHandlesItKeepsIt)
{
    Receiver older, newer;
    wheel()->addDelegate(&older);
    wheel()->addDelegate(&newer);
    EXPECT_TRUE(wheel()->dispatchWheel(Vec2(10, 20), Vec2(0, 1)));
    EXPECT_EQ(newer.steps.size(), 1u);
    EXPECT_TRUE(older.steps.empty());

    newer.handles = false; // passes it on
    EXPECT_TRUE(wheel()->dispatchWheel(Vec2(10, 20), Vec2(0, -2)));
    ASSERT_EQ(older.steps.size(), 1u);
    EXPECT_EQ(older.steps[0], Vec2(0, -2));

    // Adding a receiver again moves it and does not list it twice: it takes the next turn alone,
    // so both counts stand at 2.
    wheel()->addDelegate(&older); // again: to the front
    EXPECT_TRUE(wheel()->dispatchWheel(Vec2(), Vec2(1, 0)));
    EXPECT_EQ(older.steps.size(), 2u);
    EXPECT_EQ(newer.steps.size(), 2u);

    older.handles = false;
    EXPECT_FALSE(wheel()->dispatchWheel(Vec2(), Vec2(0, 1)));
    // A turn of nothing (some touchpads send them) reaches nobody.
    EXPECT_FALSE(wheel()->dispatchWheel(Vec2(), Vec2()));
    EXPECT_EQ(older.steps.size(), 3u);
    wheel()->removeAllDelegates();
    EXPECT_FALSE(wheel()->hasDelegate(&older));
}

TEST_F(WheelDispatcherTest, WindowPixelsBecomeDesignUnits)
{
    // A 960 x 1600 window: two pixels per design unit, y turned up.
    director()->setFrameSize(960, 1600);
    Receiver receiver;
    wheel()->addDelegate(&receiver);
    // 200 / 2 = 100 and 800 - 400 / 2 = 600. Only the point is converted; the steps are not
    // lengths and arrive as 1.5.
    wheel()->handleWheel(200, 400, 0.0f, 1.5f);
    ASSERT_EQ(receiver.points.size(), 1u);
    EXPECT_TRUE(receiver.points[0].fuzzyEquals(Vec2(100, 600), 1e-3f));
    EXPECT_EQ(receiver.steps[0], Vec2(0, 1.5f));
    wheel()->removeDelegate(&receiver);
}

TEST_F(WheelDispatcherTest, RemovingDuringDeliveryIsSafe)
{
    Receiver lower, upper;
    lower.handles = false;
    upper.handles = false;
    // The upper receiver was added last, so it runs first and removes the other in mid-delivery.
    upper.onTurn = [&] { wheel()->removeDelegate(&lower); };
    wheel()->addDelegate(&lower);
    wheel()->addDelegate(&upper);
    EXPECT_FALSE(wheel()->dispatchWheel(Vec2(), Vec2(0, 1)));
    EXPECT_TRUE(lower.steps.empty()); // removed before its turn came
    EXPECT_FALSE(wheel()->hasDelegate(&lower));
    wheel()->removeDelegate(&upper);
}

} // namespace
} // namespace engine::test

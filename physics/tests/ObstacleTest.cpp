/*
 * Drives the engine's obstacle and placement code against a live Box2D table and reads the outcome
 * from the engine's public lists and a recording listener. Obstacle tests create a block through
 * the engine, optionally attach a PenaltyBlock record, then step the physics or remove the block
 * and compare the reported events. Placement tests put nothing in motion: they ask whether a ball
 * or box fits at a point and which nearby point is free. Screen-style pixels and Box2D metres both
 * appear, so the unit of each argument matters when a case is added.
 */
#include "physics/tests/TableFixture.h"

#include <box2d/b2_contact.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

namespace {
// Pixels per metre. Box2D bodies report metres, so a position of 200 px is about 0.741 in the
// body.
constexpr float PX = 270.0f;

// Rolls the cue ball into a block from below and lets it come to rest.
void hitFromBelow(Table& t, float blockX, float blockBottom)
{
    // 14.625 is the ball radius, so the ball starts with 20 px of free cloth before the block. For
    // a bottom edge at 362.875 its centre starts at y = 328.25.
    t.engine->setBallPos(0, blockX, blockBottom - 14.625f - 20.0f);
    // Velocity is in metres per second: 0.3 is 81 px per second towards larger y, enough to cross
    // the 20 px gap.
    t.ball(0)->SetLinearVelocity(b2Vec2(0.0f, 0.3f));
    // The run has to last until the ball has bounced off, because a hit is counted when the
    // contact ends and not when it begins.
    t.steps(120);
}

// One row of the block table. The number of contacts and the number of events are separate fields
// because a destroyed or unbreakable block can be met without raising an event.
struct BlockCase
{
    const char* name;
    int hits;
    bool unbreakable;
    int contacts;      // times the ball meets the block
    int collideEvents; // onBlockBodyCollide raised
    bool destroyed;
};

// Carries no state: each parameter builds its own Table inside the test body, so rows cannot
// influence each other.
class Blocks : public ::testing::TestWithParam<BlockCase>
{
};
} // namespace

TEST_P(Blocks, CountHitsWhenTheBallLeaves)
{
    const BlockCase c = GetParam();
    Table t;
    // With the other balls gone, the cue ball is the one ball that can touch the block, so each
    // event belongs to a planned contact.
    t.keepOnly({0});
    b2Body* block = t.engine->addPenaltyBoxBody(200.0f, 400.0f, 37.125f, 37.125f);
    ASSERT_NE(block, nullptr);
    PenaltyBlock record;
    record.hitsLeft = c.hits;
    record.unbreakable = c.unbreakable;
    // The engine works on this record through the pointer, which is why the test can read hitsLeft
    // and standing from its own local variable afterwards.
    t.engine->setPenaltyBlock(block, &record);

    for (int i = 0; i < c.contacts; ++i) {
        hitFromBelow(t, 200.0f, 400.0f - 37.125f);
        // Events grow by one per contact until the row's total is reached. For one hit and three
        // contacts the expected counts are 1, 1, 1; for the unbreakable block they are 0, 0, 0.
        const int expectedSoFar = std::min(i + 1, c.collideEvents);
        EXPECT_EQ(int(t.events.blockHits.size()), expectedSoFar) << "after contact " << i + 1;
    }
    EXPECT_EQ(int(t.events.blockHits.size()), c.collideEvents);
    if (c.destroyed) {
        ASSERT_EQ(t.events.destroyed.size(), 1u);
        // The flag is true for a block broken by hits and false for one removed by a call. The
        // body is gone by now, so block serves as an address to compare and must not be
        // dereferenced.
        EXPECT_EQ(t.events.destroyed[0], std::make_pair(block, true));
        EXPECT_TRUE(t.engine->penaltyBodies.empty());
        EXPECT_TRUE(t.engine->doomedBlocks.empty());
        EXPECT_EQ(t.engine->getPenaltyBlock(block), nullptr);
        EXPECT_FALSE(record.standing);
        EXPECT_EQ(record.hitsLeft, 0);
    } else {
        EXPECT_TRUE(t.events.destroyed.empty());
        EXPECT_TRUE(t.engine->isContainsPenaltyBody(block));
        EXPECT_TRUE(record.standing);
    }
    // An unbreakable block must leave the counter alone: the row starts with 2 and still has 2
    // after three contacts.
    if (c.unbreakable) {
        EXPECT_EQ(record.hitsLeft, c.hits);
    }
}

// The last argument turns the row name into the test name, so names must be unique and made of
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, Blocks,
                         ::testing::Values(BlockCase{"ThreeHitsTakeThreeContacts", 3, false, 3, 3, true},
                                           BlockCase{"TwoOfThreeHitsLeaveItStanding", 3, false, 2, 2, false},
                                           BlockCase{"OneHitBlock", 1, false, 1, 1, true},
                                           BlockCase{"GoneBlockIsNotHitAgain", 1, false, 3, 1, true},
                                           BlockCase{"UnbreakableNeverCounts", 2, true, 3, 0, false}),
                         [](const ::testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.name); });

TEST(Obstacles, CreationIsRefusedWhereTheyWouldOverlapOrStickOut)
{
    struct Case
    {
        const char* name;
        bool box;
        float x, y, size;
        bool created;
    };
    // The play area spans x 49 to 364 and y 45 to 683. The box at x = 70 reaches 32.875 and
    // crosses the cushion line. The box at (90, 90) starts at 52.875 on both axes, so it lies
    // inside the area and the pocket alone refuses it. Size zero, a negative size and NaN are
    // refused as well.
    for (const Case& c : {Case{"BoxOnFreeCloth", true, 200.0f, 330.0f, 37.125f, true},
                          Case{"CircleOnFreeCloth", false, 200.0f, 330.0f, 37.125f, true},
                          Case{"BoxOnTheCueBall", true, 240.0f, 220.0f, 37.125f, false},
                          Case{"CircleOnABall", false, 205.0f, 443.5f, 37.125f, false},
                          Case{"BoxOverTheCushion", true, 70.0f, 300.0f, 37.125f, false},
                          Case{"CircleOffTheTable", false, 500.0f, 300.0f, 20.0f, false},
                          Case{"BoxOverAPocket", true, 90.0f, 90.0f, 37.125f, false},
                          Case{"ZeroSize", true, 200.0f, 330.0f, 0.0f, false},
                          Case{"NegativeSize", false, 200.0f, 330.0f, -5.0f, false},
                          Case{"NotANumber", true, NAN, 330.0f, 37.125f, false}}) {
        SCOPED_TRACE(c.name);
        // A new table per row keeps a block created by one row from blocking the next, since
        // several rows use the same spot.
        Table t;
        b2Body* body = c.box ? t.engine->addPenaltyBoxBody(c.x, c.y, c.size, c.size)
                             : t.engine->addPenaltyCircleBody(c.x, c.y, c.size);
        EXPECT_EQ(body != nullptr, c.created);
        // A refused request must leave no half-registered body in the list.
        EXPECT_EQ(t.engine->penaltyBodies.size(), c.created ? 1u : 0u);
        if (body != nullptr) {
            EXPECT_TRUE(t.engine->isContainsPenaltyBody(body));
            EXPECT_FALSE(t.engine->isContainsBallBody(body));
            EXPECT_FLOAT_EQ(body->GetPosition().x * PX, c.x);
        }
    }
}

TEST(Obstacles, TwoBlocksCannotOverlapAndRemoveAllTellsTheOwner)
{
    Table t;
    b2Body* a = t.engine->addPenaltyBoxBody(200.0f, 330.0f, 37.125f, 37.125f);
    ASSERT_NE(a, nullptr);
    // The first box ends at x = 237.125 and this one would start at 212.875, so they overlap by
    // 24.25 px.
    EXPECT_EQ(t.engine->addPenaltyBoxBody(250.0f, 330.0f, 37.125f, 37.125f), nullptr);
    b2Body* b = t.engine->addPenaltyCircleBody(300.0f, 620.0f, 20.0f);
    ASSERT_NE(b, nullptr);

    t.engine->removeAllPenaltyBody();
    EXPECT_TRUE(t.engine->penaltyBodies.empty());
    // Removal reports the blocks in the order they were created, with false because no hit broke
    // them.
    EXPECT_EQ(t.events.destroyed, (std::vector<std::pair<b2Body*, bool>>{{a, false}, {b, false}}));
    // The place is free again.
    EXPECT_NE(t.engine->addPenaltyBoxBody(250.0f, 330.0f, 37.125f, 37.125f), nullptr);
}

TEST(Obstacles, RemovingABlockTheBallRestsOnCountsNoHit)
{
    Table t;
    t.keepOnly({0});
    b2Body* block = t.engine->addPenaltyBoxBody(200.0f, 400.0f, 37.125f, 37.125f);
    ASSERT_NE(block, nullptr);
    PenaltyBlock record;
    // With a single hit left, one wrongly counted contact would show up both as an event and as a
    // destroyed block.
    record.hitsLeft = 1;
    t.engine->setPenaltyBlock(block, &record);
    // Ball pressed against the block: the contact is touching when the block goes.
    t.engine->setBallPos(0, 200.0f, 400.0f - 37.125f - 14.625f + 0.5f);
    // Box2D updates contacts during a step, so the 0.5 px overlap becomes a touching contact here
    // and not when the ball is placed.
    t.steps(1);
    bool touching = false;
    // A contact can exist as soon as the bounding boxes overlap, so its presence proves nothing
    // and IsTouching has to be asked.
    for (b2ContactEdge* e = block->GetContactList(); e != nullptr; e = e->next)
        touching = touching || e->contact->IsTouching();
    ASSERT_TRUE(touching);
    // Box2D ends a touching contact when its body is destroyed, and the end of a contact is also
    // what counts a hit. The removal must not be mistaken for the ball leaving.
    t.engine->removePenaltyBody(block, false);
    EXPECT_TRUE(t.events.blockHits.empty());
    EXPECT_EQ(record.hitsLeft, 1);
    EXPECT_TRUE(t.engine->doomedBlocks.empty());
    // Further steps would reveal a second destruction notice for the same block.
    t.steps(5);
    EXPECT_EQ(t.events.destroyed.size(), 1u);
}

TEST(Placement, BallSquareInsideThePlayArea)
{
    struct Case
    {
        float x, y; // px
        bool inside;
    };
    // The engine accepts a null listener, which is enough here because the query raises no event
    // that is checked.
    GameEngine engine(0, nullptr);
    const float r = 14.625f;
    // The whole ball must fit, and the limits are inclusive: 49 + 14.625 = 63.625 is inside, 0.1
    // px less is outside. NaN counts as outside.
    for (const Case& c :
         {Case{200.0f, 300.0f, true}, Case{49.0f + r, 300.0f, true}, Case{49.0f + r - 0.1f, 300.0f, false},
          Case{364.0f - r, 683.0f - r, true}, Case{364.0f - r + 0.1f, 300.0f, false},
          Case{200.0f, 45.0f + r - 0.1f, false}, Case{200.0f, 683.0f - r + 0.1f, false}, Case{NAN, 300.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(engine.givenPosInTable(c.x / PX, c.y / PX), c.inside);
    }
    // This overload takes the centre in metres but the half sizes in pixels. At x = 80 the box
    // would start at 42.875, left of the limit at 49.
    EXPECT_TRUE(engine.givenPosInTable(200.0f / PX, 300.0f / PX, 37.125f, 37.125f));
    EXPECT_FALSE(engine.givenPosInTable(80.0f / PX, 300.0f / PX, 37.125f, 37.125f));
}

TEST(Placement, BallPlacementAvoidsOtherBodiesByBoundingSquares)
{
    struct Case
    {
        const char* name;
        int ball;
        float x, y;
        bool refused;
    };
    // One table serves all rows because the query moves nothing.
    Table t;
    for (const Case& c : {
             // The ball number names the ball to ignore, and -1 ignores none. Squares are 29.25 px
             // wide, so a 29.0 px offset from ball 9 overlaps and 29.6 px is clear. A diagonal
             // offset of 25 and 25 leaves about 35.4 px between centres, where the circles are
             // apart but the squares still overlap.
             Case{"CueOnItsOwnSpot", 0, 240.0f, 220.0f, false},
             Case{"OtherBallOnTheCueSpot", 5, 240.0f, 220.0f, true},
             Case{"NoBallExcludedOnTheCueSpot", -1, 240.0f, 220.0f, true},
             Case{"FreeCloth", 0, 200.0f, 300.0f, false},
             Case{"SquaresOverlapBesideBallNine", 0, 205.0f + 29.0f, 443.5f, true},
             Case{"SquaresClearOfBallNine", 0, 205.0f + 29.6f, 443.5f, false},
             Case{"DiagonalStillRefused", 0, 205.0f + 25.0f, 443.5f - 25.0f, true},
             Case{"SquareAroundAPocket", 0, 70.0f, 60.0f, true},
             Case{"OutsideThePlayArea", 0, 30.0f, 300.0f, true},
             Case{"NoSuchBall", 16, 200.0f, 300.0f, true},
             Case{"NegativeBallNumber", -2, 200.0f, 300.0f, true},
             Case{"NotANumber", 0, NAN, 300.0f, true},
             Case{"Infinite", 0, 200.0f, INFINITY, true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.engine->givenPosCollide(c.ball, c.x, c.y), c.refused);
    }
}

TEST(Placement, NearestFreePlaceKeepsAFreePlaceAndLeavesATakenOneByTheShortestWay)
{
    struct Case
    {
        const char* name;
        int ball;
        float x, y;           // asked, px
        float blockX, blockY; // ball 5, px
        bool found;
        float wantX, wantY;
    };
    // Ball 5 is the only other ball on the table.
    for (const Case& c : {
             // A free place comes back unchanged, without rounding. In the second row the square
             // of ball 5 reaches down to y = 200.15, so stepping down 12 px to 199.59 is the first
             // clear place. Next to the cushion, y = 270, y = 330 and x = 94 are equally far from
             // the start, and the row fixes the choice of 270.
             Case{"FreeNotOnTheGrid", 0, 200.37f, 301.11f, 300.0f, 500.0f, true, 200.37f, 301.11f},
             // The cue ball stopped next to ball 5, inside its square (the place
             // of a cue ball pushed off the spot).
             Case{"InsideASquareSteppedDown", 0, 236.04f, 211.59f, 244.42f, 229.40f, true, 236.04f, 199.59f},
             Case{"TheCushionSideIsOutside", 0, 64.0f, 300.0f, 64.0f, 300.0f, true, 64.0f, 270.0f},
             Case{"NoBallExcludedFindsAPlaceBesideTheCueBall", -1, 250.0f, 220.0f, 300.0f, 500.0f, true, 270.0f,
                  220.0f},
             Case{"NoSuchBall", 16, 200.0f, 300.0f, 300.0f, 500.0f, false, 0.0f, 0.0f},
             Case{"NotANumber", 0, NAN, 300.0f, 300.0f, 500.0f, false, 0.0f, 0.0f},
         }) {
        SCOPED_TRACE(c.name);
        Table t;
        t.keepOnly({0, 5});
        t.engine->setBallPos(0, 240.0f, 220.0f);
        t.engine->setBallPos(5, c.blockX, c.blockY);
        // A value no row can produce, so an unwanted write on failure is visible.
        b2Vec2 at(-1.0f, -1.0f);
        ASSERT_EQ(t.engine->nearestFreePlace(c.ball, c.x, c.y, &at), c.found);
        if (!c.found) {
            EXPECT_EQ(at, b2Vec2(-1.0f, -1.0f)) << "left untouched";
            continue;
        }
        // Compared exactly and not with a tolerance: a place that was already free must not drift
        // by a rounding error.
        EXPECT_EQ(at.x, c.wantX);
        EXPECT_EQ(at.y, c.wantY);
        // The search and the placement query must agree, or the engine would offer a place it then
        // refuses.
        EXPECT_FALSE(t.engine->givenPosCollide(c.ball, at.x, at.y));
    }
}

TEST(Placement, BoxPlacementSkipsTheExcludedBody)
{
    Table t;
    b2Body* block = t.engine->addPenaltyBoxBody(200.0f, 330.0f, 37.125f, 37.125f);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(t.engine->givenPosCollide(nullptr, 210.0f, 330.0f, 37.125f, 37.125f));
    // Same box and spot as the line above; ignoring the block itself lets a block be shifted by 10
    // px over its own old place.
    EXPECT_FALSE(t.engine->givenPosCollide(block, 210.0f, 330.0f, 37.125f, 37.125f));
    EXPECT_TRUE(t.engine->givenPosCollide(block, 240.0f, 250.0f, 37.125f, 37.125f)); // the cue ball
    // The place is free once the block is ignored, so the refusal comes from the negative half
    // width alone.
    EXPECT_TRUE(t.engine->givenPosCollide(block, 210.0f, 330.0f, -1.0f, 37.125f));
}

TEST(Obstacles, DestroyingTheEngineClearsThemWithNotice)
{
    // Declared outside the inner scope because the engine still calls the listener from its
    // destructor.
    RecordingListener events;
    b2Body* block = nullptr;
    {
        GameEngine engine(0, &events);
        block = engine.addPenaltyBoxBody(200.0f, 330.0f, 37.125f, 37.125f);
        ASSERT_NE(block, nullptr);
    }
    EXPECT_EQ(events.destroyed, (std::vector<std::pair<b2Body*, bool>>{{block, false}}));
}

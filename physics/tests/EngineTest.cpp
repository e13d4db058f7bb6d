/*
 * Checks the state the engine holds around its shots: the rack it starts with, its lookups and
 * fixtures, and what a new game, a stop or a bad position does to it. Balls are addressed by
 * index, with 0 as the cue ball, and pixel positions are world metres times 270. The last test
 * plays whole games of seeded strikes: playShots takes the engine through strike, run and turn
 * change, and bitsOf copies the table after each shot, so a used engine can be compared with a new
 * one value for value.
 */
#include "physics/tests/TableFixture.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Expected start positions in table pixels, indexed by ball number, with the cue ball first. At
// 270 pixels to the metre the cue ball's x of 240 is about 0.889 m in the world.
constexpr float RACK[16][2] = {
    {240.0f, 220.0f}, {205.0f, 563.5f}, {133.0f, 533.5f}, {181.0f, 473.5f}, {229.0f, 533.5f}, {253.0f, 503.5f},
    {301.0f, 563.5f}, {157.0f, 563.5f}, {205.0f, 503.5f}, {205.0f, 443.5f}, {157.0f, 503.5f}, {181.0f, 533.5f},
    {253.0f, 563.5f}, {229.0f, 473.5f}, {277.0f, 533.5f}, {107.5f, 563.5f},
};

void expectReset(const PlayerRuleState& r)
{
    EXPECT_FALSE(r.respotNine);
    EXPECT_FALSE(r.groupAssigned);
    EXPECT_FALSE(r.onFinalBall);
    EXPECT_EQ(r.targetKind, KIND_NONE);
    EXPECT_EQ(r.firstHitBall, 0);
    EXPECT_EQ(r.calledPocket, -1);
}
} // namespace

TEST(GameEngineState, FreshEngineHasSixteenBallsOnTheDefaultLayout)
{
    RecordingListener events;
    GameEngine engine(0, &events);
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        SCOPED_TRACE(i);
        b2Body* body = engine.getBallBody(i);
        ASSERT_NE(body, nullptr);
        BallData* data = engine.getBallData(i);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->index, i);
        EXPECT_TRUE(data->onTable);
        EXPECT_FALSE(data->captured || data->touchedPocket || data->removePending || data->followPending);
        EXPECT_FLOAT_EQ(body->GetPosition().x * 270.0f, RACK[i][0]);
        EXPECT_FLOAT_EQ(body->GetPosition().y * 270.0f, RACK[i][1]);
        EXPECT_TRUE(body->IsBullet());
        EXPECT_NEAR(body->GetMass(), 0.931f, 0.001f);
        EXPECT_EQ(body->GetFixtureList()->GetRestitutionThreshold(), 0.0f);
        EXPECT_TRUE(engine.isContainsBallBody(body));
    }
    // The balls are racked but no game has begun: breakShot turns true when setBall starts one.
    EXPECT_FALSE(engine.breakShot);
    EXPECT_FALSE(engine.shotRunning);
    EXPECT_EQ(engine.currentPlayer, 0);
    EXPECT_EQ(engine.getGameMode(), 1);
    expectReset(engine.ruleStates[0]);
    expectReset(engine.ruleStates[1]);
    EXPECT_TRUE(engine.penaltyBodies.empty());
}

TEST(GameEngineState, LookupsOfMissingBallsAnswerNull)
{
    GameEngine engine(0, nullptr);
    // 16 is one past the last ball and -1 one before the first, so both ends of the range check
    // are covered.
    for (int i : {16, -1, 100}) {
        EXPECT_EQ(engine.getBallBody(i), nullptr);
        EXPECT_EQ(engine.getBallData(i), nullptr);
    }
    // Operations on a missing ball do nothing and do not crash.
    engine.setBallPos(16, 100.0f, 100.0f);
    engine.applyForce(-1, 0.0f, 50.0f, 0.0f, 0.0f);
    EXPECT_FALSE(engine.shotRunning);
    EXPECT_FALSE(engine.isContainsBallBody(nullptr));
    // A missing ball answers (0, 0) here rather than null, so a caller cannot tell it from a
    // position at the origin.
    EXPECT_EQ(engine.getBallPosPx(16).x, 0.0f);
    EXPECT_EQ(engine.getBallPosPx(16).y, 0.0f);
}

TEST(GameEngineState, TablePxAreTheMetresTimesTheScaleBitForBit)
{
    // Callers that multiplied by hand before must see the same bits.
    GameEngine engine(0, nullptr);
    engine.setBallPos(3, 123.456f, 654.321f);
    const b2Vec2 px = engine.getBallPosPx(3);
    EXPECT_EQ(px.x, engine.getBallPosX(3) * GameEngine::PX_PER_METRE);
    EXPECT_EQ(px.y, engine.getBallPosY(3) * GameEngine::PX_PER_METRE);
    // The way in from pixels to metres may round, hence a tolerance here, while the way out must
    // match exactly.
    EXPECT_NEAR(px.x, 123.456f, 1e-3f);
    const b2Vec2 m = engine.getBallBody(3)->GetPosition();
    EXPECT_EQ(GameEngine::tablePx(m).x, px.x);
    EXPECT_EQ(GameEngine::tablePx(m).y, px.y);
}

TEST(GameEngineState, EveryTableFixtureAppliesRestitutionAtAnySpeed)
{
    GameEngine engine(0, nullptr);
    engine.addPenaltyCircleBody(200.0f, 300.0f, 20.0f);
    int fixtures = 0;
    for (b2Body* b = engine.getWorld()->GetBodyList(); b != nullptr; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            // Box2D drops the bounce of contacts slower than a fixture's threshold, so zero keeps
            // slow balls bouncing off whatever they touch.
            EXPECT_EQ(f->GetRestitutionThreshold(), 0.0f);
            ++fixtures;
        }
    // Cushion, six pockets, four rail edges, sixteen balls, one obstacle.
    EXPECT_EQ(fixtures, 1 + 6 + 4 + 16 + 1);
}

TEST(GameEngineState, PocketSensorsAreNumberedByPocket)
{
    GameEngine engine(0, nullptr);
    const float centres[6][2] = {{48.25f, 679.0f}, {29.5f, 363.25f},   {361.75f, 679.0f},
                                 {361.75f, 46.0f}, {381.25f, 363.25f}, {48.25f, 46.0f}};
    for (int k = 0; k < 6; ++k) {
        b2Fixture* f = engine.getPocketFixture(k);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->IsSensor());
        EXPECT_EQ(engine.getPocketNumber(f), k);
        // The point test ties the pocket number to a place on the table, so swapping two pockets
        // fails even though the numbering still runs from 0 to 5.
        EXPECT_TRUE(f->TestPoint(b2Vec2(centres[k][0] / 270.0f, centres[k][1] / 270.0f)));
    }
    EXPECT_EQ(engine.getPocketFixture(6), nullptr);
    EXPECT_EQ(engine.getPocketNumber(engine.getCushionFixture()), -1);
}

TEST(GameEngineState, SetBallStartsANewGame)
{
    Table t;
    GameEngine& e = *t.engine;
    // Leave a played-out state behind.
    e.ballDie(4);
    e.procTurnHoleBall();
    e.ballDie(6);
    e.ruleStates[1].groupAssigned = true;
    e.ruleStates[1].targetKind = KIND_STRIPE;
    e.ruleStates[0].calledPocket = 3;
    e.breakShot = false;
    // Set by hand on a ball that is still on the table: a new game must clear the pocket number of
    // balls that never fell, too.
    t.data(2)->pocket = 5;
    e.ballRemove(11);

    e.setBall(200.0f, 150.0f);
    EXPECT_TRUE(e.breakShot);
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(e.railBalls[p].empty());
        EXPECT_TRUE(e.turnPocketed[p].empty());
        expectReset(e.ruleStates[p]);
    }
    EXPECT_FLOAT_EQ(t.px(0), 200.0f);
    EXPECT_FLOAT_EQ(t.py(0), 150.0f);
    for (int i = 1; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(t.data(i)->onTable);
        EXPECT_EQ(t.data(i)->pocket, 0);
        EXPECT_FLOAT_EQ(t.px(i), RACK[i][0]);
        EXPECT_FLOAT_EQ(t.py(i), RACK[i][1]);
        EXPECT_EQ(t.ball(i)->GetLinearVelocity().LengthSquared(), 0.0f);
    }
}

TEST(GameEngineState, StoppedBallsAreOutOfPlayUntilBroughtBack)
{
    Table t;
    GameEngine& e = *t.engine;
    e.stopAllBalls();
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(t.data(i)->onTable);

    e.applyForce(0, 0.0f, 50.0f, 0.0f, 0.0f);
    EXPECT_FALSE(e.shotRunning);
    EXPECT_TRUE(t.events.log.empty());
    EXPECT_EQ(t.ball(0)->GetLinearVelocity().LengthSquared(), 0.0f);

    // Stopping took the cue ball out of play, so the strike above was ignored. The same strike
    // works once ballAlive has put the ball back.
    e.ballAlive(0);
    e.applyForce(0, 0.0f, 50.0f, 0.0f, 0.0f);
    EXPECT_TRUE(e.shotRunning);
    EXPECT_GT(t.ball(0)->GetLinearVelocity().y, 0.0f);
}

TEST(GameEngineState, NonFinitePositionsAreRefused)
{
    Table t;
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // The first pair fixes the element type, which lets the others be bare braces. Together they
    // cover a bad x, a bad y and both at once.
    for (auto [x, y] : {std::pair{nan, 100.0f}, {100.0f, inf}, {-inf, nan}}) {
        t.engine->setBallPos(3, x, y);
        // Ball 3 must still stand on its rack spot, so a refused call may not move it by even one
        // coordinate.
        EXPECT_FLOAT_EQ(t.px(3), 181.0f);
        EXPECT_FLOAT_EQ(t.py(3), 473.5f);
        EXPECT_EQ(t.engine->addBall(x, y, 3), nullptr);
    }
}

namespace {
// Every ball's bits after a shot: position, angle, velocities, in play.
struct TableBits
{
    std::vector<float> values;
    std::vector<bool> onTable;
    // Floats compare by value with no tolerance, so a single rounding step in one ball makes two
    // tables unequal.
    bool operator==(const TableBits&) const = default;
};

TableBits bitsOf(Table& t)
{
    TableBits bits;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        const b2Body* body = t.ball(i);
        bits.values.insert(bits.values.end(),
                           {body->GetPosition().x, body->GetPosition().y, body->GetAngle(), body->GetLinearVelocity().x,
                            body->GetLinearVelocity().y, body->GetAngularVelocity()});
        bits.onTable.push_back(t.data(i)->onTable);
    }
    return bits;
}

// Strikes drawn from a seed: any aim, power 30-93.
struct StrikeDraw
{
    unsigned state;
    unsigned next()
    {
        // A linear congruential step; unsigned overflow wraps by definition, so a seed repeats its
        // sequence. The shift drops the lowest bits, which repeat soonest in such a generator.
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

// Plays `shots` strikes as a game does between them: captures go to the
// rail, a pocketed cue ball comes back to its spot, the turn changes hands.
std::vector<TableBits> playShots(Table& t, StrikeDraw& draw, int shots)
{
    std::vector<TableBits> after;
    for (int k = 0; k < shots; ++k) {
        // Must come before the strike, since applyForce ignores a ball that is out of play and the
        // shot would never start.
        if (!t.data(0)->onTable) {
            t.engine->setBallPos(0, GameEngine::CUE_START_X, GameEngine::CUE_START_Y);
            t.engine->ballAlive(0);
        }
        // Ten bits give 1024 aims around the circle: a draw of 512 becomes 512 / 1023 * 6.2831,
        // about 3.145 rad. The aim is drawn before the power, and swapping the two changes all the
        // games a seed stands for.
        const float aim = float(draw.next() & 1023u) / 1023.0f * 6.2831f;
        const float power = 30.0f + float(draw.next() & 63u);
        t.engine->applyForce(0, power * std::cos(aim), power * std::sin(aim), 0.0f, 0.0f);
        t.runShot();
        t.engine->checkTurnResult();
        t.engine->procTurnHoleBall();
        // Flips between 0 and 1 whatever the shot did, so the order of shooters does not depend on
        // the rules.
        t.engine->currentPlayer ^= 1;
        after.push_back(bitsOf(t));
    }
    return after;
}
} // namespace

TEST(GameEngineState, ANewGamePlaysAsOnANewEngineWhateverCameBefore)
{
    // The earlier games leave balls resting near each other and on the
    // rails, whose contacts and broad-phase places a kept world would carry
    // into the new rack.
    struct Case
    {
        const char* name;
        unsigned int kind;
        unsigned earlierSeed;
        int earlierGames, shotsPerGame;
        float cueX, cueY;
        unsigned newSeed;
    };
    const Case cases[] = {
        {"two long games before", 0, 27u, 2, 12, 240.0f, 220.0f, 189u},
        {"one game before", 0, 5u, 1, 8, 240.0f, 220.0f, 35u},
        {"three games before, cue ball elsewhere", 0, 6u, 3, 10, 180.0f, 160.0f, 42u},
        {"9-ball table", 1, 27u, 2, 12, 240.0f, 220.0f, 189u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table played(c.kind);
        StrikeDraw earlier{c.earlierSeed};
        for (int g = 0; g < c.earlierGames; ++g) {
            played.engine->setBall(GameEngine::CUE_START_X, GameEngine::CUE_START_Y);
            playShots(played, earlier, c.shotsPerGame);
        }
        // An odd number of earlier shots would leave player 1 to shoot, while a new engine starts
        // with player 0.
        played.engine->currentPlayer = 0;
        played.engine->setBall(c.cueX, c.cueY);
        Table fresh(c.kind);
        fresh.engine->setBall(c.cueX, c.cueY);
        EXPECT_TRUE(bitsOf(played) == bitsOf(fresh)) << "the new game starts elsewhere";
        // Two generators with one seed, because playShots advances the one it is given; a shared
        // one would hand the second table different strikes.
        StrikeDraw playedDraw{c.newSeed}, freshDraw{c.newSeed};
        const std::vector<TableBits> got = playShots(played, playedDraw, 4);
        const std::vector<TableBits> want = playShots(fresh, freshDraw, 4);
        // Shots build on each other, so the lowest shot number reported is where the tables part;
        // later failures may just follow from it.
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_TRUE(got[k] == want[k]) << "shot " << k + 1 << " of the new game ends elsewhere";
    }
}

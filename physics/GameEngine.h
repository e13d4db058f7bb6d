#pragma once

#include "physics/BallData.h"
#include "physics/GameEngineListener.h"
#include "physics/PenaltyBlock.h"
#include "physics/PhysicsConstants.h"
#include "physics/PlayerRuleState.h"
#include "physics/ShotReason.h"
#include "physics/StepSettings.h"
#include "physics/TargetBallKind.h"
#include "physics/TurnResult.h"

#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;
struct b2AABB;

// Physics model of one pool table: a Box2D world with the cushion outline,
// six pocket sensors, sixteen balls and the quest obstacles, plus the rule
// evaluation and aim geometry. World units are metres; table pixels are
// metres x PX_PER_METRE. Main thread only.
class GameEngine : public b2ContactListener, public PhysicsConstants
{
public:
    // Plays a sound effect by key ("BALL_COLLIDE_S").
    using SoundHook = std::function<void(const char* key)>;

    // gameKind: 0 8-ball, 1 9-ball. The listener is not owned and may be null.
    GameEngine(unsigned int gameKind, GameEngineListener* listener);
    ~GameEngine() override;
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // --- Owner settings read by the rules --------------------------------
    // 0 quest, 1 two-player, 2 online. Default 1.
    void setGameMode(int mode);
    int getGameMode() const;
    // Quest mission: 0 clear the table, 1 the 8 on its own, 2 ascending order.
    void setQuestRuleKind(int kind);
    int getQuestRuleKind() const;
    void setSoundHook(SoundHook hook);
    void setListener(GameEngineListener* listener);
    GameEngineListener* getListener() const;
    b2World* getWorld() const;

    // --- Table and balls ---------------------------------------------------
    // Creates a ball body at (x, y) table px; replaces any ball of that number.
    b2Body* addBall(float x, float y, int index);
    void init_ball();
    // The ball's body, or null when no ball has that number.
    b2Body* getBallBody(int index) const;
    // The ball's record, or null when no ball has that number.
    BallData* getBallData(int index) const;
    // New game with the cue ball at (cueX, cueY) table px.
    void setBall(float cueX, float cueY);
    // Fixtures of the table body, for classifying contacts.
    b2Fixture* getCushionFixture() const;
    b2Fixture* getPocketFixture(int pocket) const;
    // Pocket number of a fixture, or -1 when it is not a pocket sensor.
    int getPocketNumber(const b2Fixture* fixture) const;

    // --- Shot and ball motion ---------------------------------------------
    // Advances the world by dt seconds on the fixed 1/60 s clock.
    void tick(float dt);
    // Strikes the ball: force = power x unit aim (power 0-100); side and vert are
    // the tip offsets in table px. Non-finite arguments are refused.
    void applyForce(int ball, float forceX, float forceY, float side, float vert);
    // The arguments of the last strike that applyForce carried out, as given;
    // a match record keeps them so the shot can be struck again bit for bit.
    struct StrikeInputs
    {
        int ball = 0;
        float forceX = 0.0f, forceY = 0.0f; // power x unit aim
        float side = 0.0f, vert = 0.0f;     // tip offsets, table px
    };
    const StrikeInputs& getLastStrike() const { return lastStrike; }
    void stopAllBalls();
    // Puts the ball at (x, y) table px, angle 0, at rest. Non-finite positions are refused.
    void setBallPos(int ball, float x, float y);
    float getBallPosX(int ball) const; // m
    float getBallPosY(int ball) const; // m
    // The ball's centre in table px (the metres above x PX_PER_METRE); (0, 0)
    // for a number that has no ball.
    b2Vec2 getBallPosPx(int ball) const;
    // A world position in metres as table px.
    static b2Vec2 tablePx(const b2Vec2& metres);
    void ballAlive(int ball);
    void ballRemove(int ball);
    // The stop test after every world step.
    void BallStepEnd();
    StepSettings& getStepSettings();
    float getTimeAccumulator() const; // s

    // --- Contacts ----------------------------------------------------------
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    void BallBeginContact();
    void BallEndContact();

    // --- Captured balls ----------------------------------------------------
    void ballDie(int ball);
    void addTurnHoleBall(int ball);
    // turnPocketed of the current player, or null for any other player value.
    std::vector<b2Body*>* getNowTurn_TurnHoleBall();
    void procTurnHoleBall();
    void addInHoleBall(int ball);
    // Table px of rail slot `slot` of player `player` (0 or 1).
    static b2Vec2 getRailSlotPos(int player, int slot);

    // --- Obstacles (table px) ----------------------------------------------
    b2Body* addPenaltyCircleBody(float x, float y, float radius);
    b2Body* addPenaltyBoxBody(float x, float y, float halfWidth, float halfHeight);
    void removePenaltyBody(b2Body* body, bool byHit);
    void removeAllPenaltyBody();
    bool isContainsPenaltyBody(b2Body* body) const;
    bool isContainsBallBody(b2Body* body) const;
    // Hands the engine the hit record of an obstacle (not owned; null detaches).
    // An obstacle without a record is never hit.
    void setPenaltyBlock(b2Body* body, PenaltyBlock* block);
    PenaltyBlock* getPenaltyBlock(b2Body* body) const;

    // --- Placement checks --------------------------------------------------
    // True when the ball's bounding square at (x, y) metres lies inside the play area.
    bool givenPosInTable(float x, float y) const;
    // The same for a box: x, y in metres, half extents in table px.
    bool givenPosInTable(float x, float y, float halfWidth, float halfHeight) const;
    // True when ball number `ball` may NOT be put at (x, y) table px; -1 excludes
    // no body; a number that has no ball answers true.
    bool givenPosCollide(int ball, float x, float y) const;
    // True when a box at (x, y) +- half extents (table px) may NOT be put there.
    bool givenPosCollide(b2Body* exclude, float x, float y, float halfWidth, float halfHeight) const;
    // The place nearest to (x, y) table px where givenPosCollide lets ball `ball`
    // stand: (x, y) itself when it is free, else the closest point of a 1 px grid
    // around it (ties: lower y, then lower x). Tables that hold the same balls
    // find the same floats. False, and `out` untouched, when no place is free.
    bool nearestFreePlace(int ball, float x, float y, b2Vec2* out) const;

    // --- Rule evaluation ---------------------------------------------------
    // A TurnResult (physics/TurnResult.h).
    int checkTurnResult();
    int checkTurnResult_8Ball();
    int checkTurnResult_9Ball();
    int checkBreakShotResult_8Ball();
    int checkBreakShotResult_9Ball();
    int checkEndFoulResult_8Ball();
    int checkEndFoulResult_9Ball();
    int getKind8Ball(int ball) const;
    int getKindBallReverse(TargetBallKind kind) const;
    bool getSameKind8Ball(TargetBallKind kind, int ball) const;
    bool getAllKillKind8Ball(TargetBallKind kind) const;
    bool getAllKillKind9Ball() const;
    bool getAllKill() const;
    bool getAllBallDie() const;
    int getTargetBall() const;
    int getTargetBall_9Ball() const;
    bool isTargetBall_8Ball(int ball) const;

    // --- Aim geometry (any consistent unit) --------------------------------
    static float getDistance(float x1, float y1, float x2, float y2);
    static void closestpointonline(float px, float py, float x1, float y1, float x2, float y2, float r, float len,
                                   b2Vec2* out);
    static void intersection(float px, float py, float R, float x1, float y1, float x2, float y2, b2Vec2* out);
    static float calcPointLineLength(float px, float py, float x1, float y1, float x2, float y2, float R, b2Vec2* out);
    // Positions in metres.
    float check_LineCollide(b2Vec2 dir, b2Body* cue, b2Body* ball, b2Vec2* out) const;
    static bool getCollidePoint(b2Vec2 p1, b2Vec2 p2, b2Vec2 q1, b2Vec2 q2, b2Vec2* out);

    // --- Engine state (read by the match manager) ---------------------------
    uint32_t gameKind = 0;                // 0 8-ball, 1 9-ball
    int32_t currentPlayer = 0;            // whose turn; written by the match manager
    bool shotRunning = false;             // a shot is in progress
    bool ballsMoving = false;             // result of the last stop test
    bool breakShot = false;               // the next evaluated shot is the break
    int32_t nineTarget = 0;               // 9-ball: lowest ball on the table at the strike
    std::vector<b2Body*> railBalls[2];    // balls parked on each player's rail, in order
    std::vector<b2Body*> turnPocketed[2]; // balls captured this turn, not yet processed
    std::vector<b2Body*> penaltyBodies;   // obstacle bodies
    std::vector<b2Body*> doomedBlocks;    // obstacles to destroy after the current step
    PlayerRuleState ruleStates[2];
    // Why the last evaluated shot was a foul or a loss; REASON_NONE otherwise.
    ShotReason lastReason = REASON_NONE;

private:
    // Records the reason and passes the result code through.
    int because(ShotReason reason, int result)
    {
        lastReason = reason;
        return result;
    }
    // The world as a new engine has it: table, rail box, the rack.
    void buildWorld();
    // Destroys the world and every body in it; obstacles are reported removed.
    void tearDownWorld();
    void createTable();
    void createRailBox();
    BallData* ballDataOf(b2Body* body) const;
    bool isBallFixture(const b2Fixture* fixture) const;
    void parkBall(b2Body* body, int player, int slot);
    void clearBallState(BallData* data, bool onTable);
    void applyFollowConversion(b2Body* cue);
    void hitObstacle(b2Body* obstacle);
    bool boxCollides(const b2Body* exclude, const b2AABB& box) const;
    void playSound(const char* key);

    std::unique_ptr<b2World> world;
    StepSettings settings;
    GameEngineListener* listener = nullptr;
    SoundHook soundHook;
    int gameMode = 1;
    int questRuleKind = 0;
    float timeAccumulator = 0.0f;
    StrikeInputs lastStrike;
    b2Body* tableBody = nullptr;
    b2Fixture* cushionFixture = nullptr;
    b2Fixture* pocketFixtures[POCKET_COUNT] = {};
    std::map<int, b2Body*> ballBodies; // ordered by ball number
    std::map<b2Body*, PenaltyBlock*> penaltyBlocks;
};

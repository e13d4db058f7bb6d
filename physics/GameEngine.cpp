/*
 * Builds the Box2D world of the table, with cushions, pocket sensors, a separate rail box and the
 * balls, and puts it back to the start of a game. buildWorld and tearDownWorld form a pair: the
 * constructor and destructor use them, and setBall runs both to begin on a fresh world. A ball's
 * BallData is allocated along with its body and reached through the body's user data, so the two
 * have to be released together. Positions come in as table pixels and are divided by PX_PER_METRE
 * for the solver.
 */
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_common.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <utility>

// The table is laid out for these solver tolerances; a stock Box2D build
// would give balls a visible skin and cap fast shots.
static_assert(b2_linearSlop == 0.001f, "Box2D must be built with linear slop 0.001");
static_assert(b2_maxTranslation == 10.0f, "Box2D must be built with max translation 10");
static_assert(b2_maxRotation == 2.0f * b2_pi, "Box2D must be built with max rotation 2*pi");

namespace {
// Cushion outline, table px, counter-clockwise around the play area.
constexpr float CUSHION_OUTLINE[28][2] = {
    {320.25f, 684.25f}, {364.0f, 721.75f}, {400.75f, 685.0f}, {365.5f, 637.5f},  {365.5f, 400.5f}, {376.0f, 396.0f},
    {412.0f, 394.0f},   {412.0f, 332.5f},  {376.0f, 329.0f},  {365.5f, 323.75f}, {365.5f, 92.0f},  {400.75f, 46.0f},
    {364.0f, 8.5f},     {320.25f, 44.5f},  {94.25f, 44.5f},   {46.0f, 8.5f},     {10.75f, 46.0f},  {48.25f, 92.0f},
    {48.25f, 323.75f},  {37.75f, 329.0f},  {4.0f, 325.0f},    {4.0f, 394.0f},    {37.75f, 396.0f}, {48.25f, 400.5f},
    {48.25f, 637.5f},   {10.75f, 685.0f},  {46.0f, 721.75f},  {94.25f, 684.25f},
};

// Pocket centres by pocket number, table px.
constexpr float POCKET_CENTRES[GameEngine::POCKET_COUNT][2] = {
    {48.25f, 679.0f}, {29.5f, 363.25f}, {361.75f, 679.0f}, {361.75f, 46.0f}, {381.25f, 363.25f}, {48.25f, 46.0f},
};

// Sensors are created in this order; contacts are classified by fixture.
constexpr int POCKET_CREATE_ORDER[GameEngine::POCKET_COUNT] = {0, 2, 3, 5, 1, 4};

// Default rack, table px, balls 1-15.
constexpr float RACK[16][2] = {
    {240.0f, 220.0f}, {205.0f, 563.5f}, {133.0f, 533.5f}, {181.0f, 473.5f}, {229.0f, 533.5f}, {253.0f, 503.5f},
    {301.0f, 563.5f}, {157.0f, 563.5f}, {205.0f, 503.5f}, {205.0f, 443.5f}, {157.0f, 503.5f}, {181.0f, 533.5f},
    {253.0f, 563.5f}, {229.0f, 473.5f}, {277.0f, 533.5f}, {107.5f, 563.5f},
};

// The definition only points to the shape, so the shape must live until CreateFixture has copied
// it. Category 1 with a full mask lets each fixture made here meet the others.
b2FixtureDef makeFixtureDef(const b2Shape* shape, float friction, float restitution, float density, bool sensor)
{
    b2FixtureDef def;
    def.shape = shape;
    def.friction = friction;
    def.restitution = restitution;
    // Restitution applies at every closing speed, however small.
    def.restitutionThreshold = 0.0f;
    def.density = density;
    def.isSensor = sensor;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    return def;
}

// The base listener's callbacks do nothing. The object is static because the world keeps only a
// pointer to it.
b2ContactListener& silentListener()
{
    static b2ContactListener silent;
    return silent;
}
} // namespace

GameEngine::GameEngine(unsigned int kind, GameEngineListener* engineListener) : gameKind(kind), listener(engineListener)
{
    buildWorld();
}

GameEngine::~GameEngine()
{
    tearDownWorld();
}

// The solver switches are taken from the settings as they stand at this moment. Table, rail box
// and balls are created in a fixed order, since Box2D's processing order depends on it and a
// different one could change the last bits of a shot.
void GameEngine::buildWorld()
{
    world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    world->SetAllowSleeping(false);
    world->SetWarmStarting(settings.enableWarmStarting > 0);
    world->SetContinuousPhysics(settings.enableContinuous > 0);
    world->SetSubStepping(settings.enableSubStepping > 0);
    world->SetAutoClearForces(true);
    world->SetContactListener(this);

    createTable();
    createRailBox();
    init_ball();
}

void GameEngine::tearDownWorld()
{
    // Bodies destroyed below end their contacts; nobody is told about that.
    world->SetContactListener(&silentListener());
    if (tableBody != nullptr) {
        for (b2Fixture*& pocket : pocketFixtures) {
            tableBody->DestroyFixture(pocket);
            pocket = nullptr;
        }
        tableBody->DestroyFixture(cushionFixture);
        cushionFixture = nullptr;
        world->DestroyBody(tableBody);
        tableBody = nullptr;
    }
    for (auto& [index, body] : ballBodies) {
        // The data is found through the body, so it has to be deleted before the body goes.
        // Destroying the body then ends its contacts, and the silent listener keeps those
        // callbacks away from the deleted data.
        delete ballDataOf(body);
        world->DestroyBody(body);
    }
    ballBodies.clear();
    // These lists hold plain pointers to the ball bodies, which are no longer valid at this point.
    for (int p = 0; p < 2; ++p) {
        railBalls[p].clear();
        turnPocketed[p].clear();
    }
    // Block bodies belong to the world, so they are removed while it still exists. The rail box is
    // not kept in a member and goes away with the world itself.
    removeAllPenaltyBody();
    doomedBlocks.clear();
    penaltyBlocks.clear();
    world.reset();
}

void GameEngine::createTable()
{
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    tableBody = world->CreateBody(&def);

    b2Vec2 vertices[28];
    for (int i = 0; i < 28; ++i)
        vertices[i].Set(CUSHION_OUTLINE[i][0] / PX_PER_METRE, CUSHION_OUTLINE[i][1] / PX_PER_METRE);
    b2ChainShape chain;
    // CreateLoop joins the last point to the first, so the outline does not repeat its start.
    // Chain segments collide from one side only: reversing the order of the points would let balls
    // pass through the cushions.
    chain.CreateLoop(vertices, 28);
    b2FixtureDef chainDef = makeFixtureDef(&chain, CUSHION_FRICTION, CUSHION_RESTITUTION, CUSHION_DENSITY, false);
    cushionFixture = tableBody->CreateFixture(&chainDef);

    for (int pocket : POCKET_CREATE_ORDER) {
        b2CircleShape circle;
        circle.m_p.Set(POCKET_CENTRES[pocket][0] / PX_PER_METRE, POCKET_CENTRES[pocket][1] / PX_PER_METRE);
        circle.m_radius = POCKET_RADIUS;
        b2FixtureDef sensorDef = makeFixtureDef(&circle, POCKET_FRICTION, 0.0f, 0.0f, true);
        // Stored under the pocket number and not the creation position: the second sensor created
        // is pocket 2 and the fifth is pocket 1.
        pocketFixtures[pocket] = tableBody->CreateFixture(&sensorDef);
    }
}

// A closed box from x = 5 to 38.25 and y = 1024 to 1689, well beyond the cushions, which end at y
// = 721.75. Its edges are two-sided, so they hold a ball from within as well as from outside.
void GameEngine::createRailBox()
{
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    b2Body* box = world->CreateBody(&def);

    const float edges[4][4] = {
        {5.0f, 1024.0f, 38.25f, 1024.0f},
        {5.0f, 1024.0f, 5.0f, 1689.0f},
        {5.0f, 1689.0f, 38.25f, 1689.0f},
        {38.25f, 1024.0f, 38.25f, 1689.0f},
    };
    for (const auto& e : edges) {
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(e[0] / PX_PER_METRE, e[1] / PX_PER_METRE),
                         b2Vec2(e[2] / PX_PER_METRE, e[3] / PX_PER_METRE));
        b2FixtureDef edgeDef = makeFixtureDef(&edge, 1.0f, 1.0f, 1.0f, false);
        box->CreateFixture(&edgeDef);
    }
}

void GameEngine::setGameMode(int mode)
{
    gameMode = mode;
}

int GameEngine::getGameMode() const
{
    return gameMode;
}

void GameEngine::setQuestRuleKind(int kind)
{
    questRuleKind = kind;
}

int GameEngine::getQuestRuleKind() const
{
    return questRuleKind;
}

void GameEngine::setSoundHook(SoundHook hook)
{
    soundHook = std::move(hook);
}

void GameEngine::setListener(GameEngineListener* engineListener)
{
    listener = engineListener;
}

GameEngineListener* GameEngine::getListener() const
{
    return listener;
}

b2World* GameEngine::getWorld() const
{
    return world.get();
}

void GameEngine::playSound(const char* key)
{
    // Calling an empty std::function would throw, so without a hook the sound is skipped.
    if (soundHook)
        soundHook(key);
}

// Returns null and changes nothing if the number is out of range, a coordinate is not finite or
// the world is in the middle of a step, when Box2D allows no new bodies.
b2Body* GameEngine::addBall(float x, float y, int index)
{
    if (index < 0 || index >= BALL_COUNT || !std::isfinite(x) || !std::isfinite(y) || world->IsLocked())
        return nullptr;

    auto old = ballBodies.find(index);
    if (old != ballBodies.end()) {
        // A second ball of the same number replaces the first.
        b2Body* body = old->second;
        // The old body has to leave both players' lists first, or they would keep a pointer to a
        // destroyed body.
        for (int p = 0; p < 2; ++p) {
            std::erase(railBalls[p], body);
            std::erase(turnPocketed[p], body);
        }
        delete ballDataOf(body);
        world->DestroyBody(body);
        ballBodies.erase(old);
    }

    auto* data = new BallData();
    data->index = index;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x / PX_PER_METRE, y / PX_PER_METRE);
    def.angle = 0.0f;
    // Bullets get continuous collision against other moving bodies too, so a fast ball does not
    // jump over another one while continuous physics is on.
    def.bullet = true;
    def.linearDamping = BALL_LINEAR_DAMPING;
    def.angularDamping = BALL_ANGULAR_DAMPING;
    def.fixedRotation = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(data);
    b2Body* body = world->CreateBody(&def);

    b2CircleShape circle;
    circle.m_p.Set(0.0f, 0.0f);
    circle.m_radius = BALL_RADIUS;
    b2FixtureDef fixtureDef = makeFixtureDef(&circle, BALL_FRICTION, BALL_RESTITUTION, BALL_DENSITY, false);
    // Marks the fixture as a ball's; obstacle and table fixtures carry nothing.
    fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(data);
    body->CreateFixture(&fixtureDef);

    ballBodies[index] = body;
    return body;
}

void GameEngine::init_ball()
{
    for (int i = 0; i < BALL_COUNT; ++i)
        addBall(RACK[i][0], RACK[i][1], i);
    ruleStates[0].reset();
    ruleStates[1].reset();
}

b2Body* GameEngine::getBallBody(int index) const
{
    auto it = ballBodies.find(index);
    return it == ballBodies.end() ? nullptr : it->second;
}

BallData* GameEngine::getBallData(int index) const
{
    b2Body* body = getBallBody(index);
    return body == nullptr ? nullptr : ballDataOf(body);
}

BallData* GameEngine::ballDataOf(b2Body* body) const
{
    return reinterpret_cast<BallData*>(body->GetUserData().pointer);
}

// Starts a new game with the cue ball at the given place and the others on the default rack. If
// the world is locked it cannot be rebuilt, and the steps below reset the existing balls instead.
void GameEngine::setBall(float cueX, float cueY)
{
    if (!world->IsLocked()) {
        // A world kept from an earlier game holds that game's contacts, their
        // impulses and a broad-phase tree shaped by its shots, and they steer
        // the solver's order: a new game starts on a world built as a new
        // engine builds it, so both play its shots to the same bits.
        tearDownWorld();
        buildWorld();
        // Time left over from the earlier game would otherwise shift the first steps of the new
        // one.
        timeAccumulator = 0.0f;
    }
    stopAllBalls();
    for (int p = 0; p < 2; ++p) {
        railBalls[p].clear();
        turnPocketed[p].clear();
    }
    setBallPos(0, cueX, cueY);
    for (int i = 1; i < BALL_COUNT; ++i)
        setBallPos(i, RACK[i][0], RACK[i][1]);
    for (int p = 0; p < 2; ++p) {
        railBalls[p].clear();
        turnPocketed[p].clear();
    }
    // A ball potted in an earlier game still carries its capture flags and pocket number when the
    // world was kept.
    for (auto& [index, body] : ballBodies) {
        BallData* data = ballDataOf(body);
        data->onTable = true;
        data->touchedPocket = false;
        data->captured = false;
        data->removePending = false;
        data->pocket = 0;
    }
    breakShot = true;
    ruleStates[0].reset();
    ruleStates[1].reset();
}

b2Fixture* GameEngine::getCushionFixture() const
{
    return cushionFixture;
}

b2Fixture* GameEngine::getPocketFixture(int pocket) const
{
    return pocket >= 0 && pocket < POCKET_COUNT ? pocketFixtures[pocket] : nullptr;
}

// Compares fixture pointers, so a cushion, ball or block fixture gives -1.
int GameEngine::getPocketNumber(const b2Fixture* fixture) const
{
    for (int k = 0; k < POCKET_COUNT; ++k)
        if (pocketFixtures[k] == fixture)
            return k;
    return -1;
}

// Hands out the live settings. The switches that buildWorld copies into the world take effect
// there at the next build.
StepSettings& GameEngine::getStepSettings()
{
    return settings;
}

float GameEngine::getTimeAccumulator() const
{
    return timeAccumulator;
}

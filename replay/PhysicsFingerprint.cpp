/*
 * Feeds both breaks, each struck on its own new engine, into one running hash and keeps its hex
 * form. The strikes and the order of the adds are part of the value: changing either gives another
 * fingerprint even when the physics are the same.
 */
#include "replay/PhysicsFingerprint.h"

#include "physics/GameEngine.h"
#include "replay/Fnv64.h"

#include <cstdint>

namespace {
struct Fnv : Fnv64
{
    using Fnv64::add;
    // Hashes the raw bytes, so even 0.0 and -0.0 count as different.
    void add(float v) { add(&v, sizeof v); }
    void add(int32_t v) { add(&v, sizeof v); }
};

// One break on a fresh rack, every outcome hashed.
void strike(Fnv& hash, unsigned kind, float fx, float fy, float side, float vert)
{
    GameEngine table(kind, nullptr);
    table.setBall(GameEngine::CUE_START_X, GameEngine::CUE_START_Y);
    table.applyForce(0, fx, fy, side, vert);
    int32_t steps = 0;
    // The limit ends a break that never settles; its step count is hashed all the same.
    while (table.shotRunning && steps < 60 * 600) {
        table.tick(GameEngine::STEP_LENGTH);
        ++steps;
    }
    hash.add(steps);
    hash.add(int32_t(table.checkTurnResult()));
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        hash.add(table.getBallPosX(i));
        hash.add(table.getBallPosY(i));
        hash.add(int32_t(table.getBallData(i)->onTable));
    }
}

std::string compute()
{
    Fnv hash;
    strike(hash, 0, 3.0f, 100.0f, 0.0f, 0.0f);
    strike(hash, 0, -20.0f, 80.0f, 4.0f, -6.0f);
    return hash.hex();
}
} // namespace

const std::string& PhysicsFingerprint::current()
{
    static const std::string value = compute();
    return value;
}

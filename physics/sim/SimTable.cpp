/*
 * Sets up a table for 8-ball or 9-ball and steps it until the shot is over. The constructor passes
 * itself to the engine as listener, so Step counts the steps and Hole_TurnEvent collects captures
 * while runShot ticks.
 */
#include "physics/sim/SimTable.h"

namespace {
// 9-ball diamond, balls 1-9, table px.
constexpr float NINE_RACK[10][2] = {
    {0.0f, 0.0f},     {205.0f, 443.5f}, {181.0f, 473.5f}, {229.0f, 533.5f}, {253.0f, 503.5f},
    {229.0f, 473.5f}, {157.0f, 503.5f}, {205.0f, 563.5f}, {181.0f, 533.5f}, {205.0f, 503.5f},
};

// Parking places above the table for balls 10-15 in 9-ball, table px.
constexpr float PARKED[16][2] = {
    {0.0f, 0.0f},      {320.0f, 1610.0f}, {288.0f, 1650.0f}, {352.0f, 1650.0f}, {256.0f, 1690.0f}, {320.0f, 1690.0f},
    {384.0f, 1690.0f}, {224.0f, 1730.0f}, {288.0f, 1730.0f}, {352.0f, 1730.0f}, {416.0f, 1730.0f}, {190.0f, 1770.0f},
    {256.0f, 1770.0f}, {320.0f, 1770.0f}, {384.0f, 1770.0f}, {448.0f, 1770.0f},
};
} // namespace

SimTable::SimTable(unsigned int kind, float cueX, float cueY) : table(std::make_unique<GameEngine>(kind, this))
{
    table->setGameMode(1);
    table->setBall(cueX, cueY);
    if (kind == 1) {
        for (int i = 1; i <= 9; ++i)
            table->setBallPos(i, NINE_RACK[i][0], NINE_RACK[i][1]);
        for (int i = 10; i < GameEngine::BALL_COUNT; ++i) {
            table->setBallPos(i, PARKED[i][0], PARKED[i][1]);
            table->ballRemove(i);
        }
    }
}

int SimTable::runShot(int maxSteps)
{
    // steps runs on over the table's whole life, so maxSteps limits this call alone: starting at
    // 40 with a limit of 100, the loop ends at 140 at the latest.
    const int start = steps;
    while (table->shotRunning && steps - start < maxSteps)
        table->tick(GameEngine::STEP_LENGTH);
    return steps - start;
}

#include "quest/QuestLayout.h"

#include "physics/GameEngine.h"

namespace {
// Parking places far above the table for balls a stage does not use, table px
// (the match manager's own table holds the same places).
constexpr float PARKED[16][2] = {
    {0.0f, 0.0f},      {320.0f, 1610.0f}, {288.0f, 1650.0f}, {352.0f, 1650.0f}, {256.0f, 1690.0f}, {320.0f, 1690.0f},
    {384.0f, 1690.0f}, {224.0f, 1730.0f}, {288.0f, 1730.0f}, {352.0f, 1730.0f}, {416.0f, 1730.0f}, {190.0f, 1770.0f},
    {256.0f, 1770.0f}, {320.0f, 1770.0f}, {384.0f, 1770.0f}, {448.0f, 1770.0f},
};

// Counts a ball put where the placement check refuses it; it is placed anyway.
int place(GameEngine& table, int ball, float x, float y)
{
    const int refused = table.givenPosCollide(ball, x, y) ? 1 : 0;
    table.setBallPos(ball, x, y);
    return refused;
}
} // namespace

int QuestLayout::ballNumber(const QuestData& stage, int i)
{
    return stage.missionKind == 1 && i >= 7 ? i + 2 : i + 1;
}

int QuestLayout::placeBalls(GameEngine& table, const QuestData& stage)
{
    table.currentPlayer = 0;
    table.setBall(stage.cueX, stage.cueY);
    // Everything off the table first, so each ball is checked against the stage only.
    for (int b = 1; b < GameEngine::BALL_COUNT; ++b)
        table.setBallPos(b, PARKED[b][0], PARKED[b][1]);
    table.setBallPos(0, PARKED[1][0], PARKED[1][1] - 300.0f);
    int refused = place(table, 0, stage.cueX, stage.cueY);

    bool used[GameEngine::BALL_COUNT] = {true};
    const int listed = int(stage.ballX.size() < stage.ballY.size() ? stage.ballX.size() : stage.ballY.size());
    for (int i = 0; i < stage.ballCount && i < listed; ++i) {
        const int b = ballNumber(stage, i);
        if (b < GameEngine::BALL_COUNT) {
            refused += place(table, b, stage.ballX[size_t(i)], stage.ballY[size_t(i)]);
            used[b] = true;
        }
    }
    for (int b = 1; b < GameEngine::BALL_COUNT; ++b)
        if (!used[b])
            table.ballRemove(b);
    if (stage.missionKind == 1 && stage.keyBall > 0 && table.getBallBody(stage.keyBall) != nullptr) {
        table.ballAlive(stage.keyBall);
        refused += place(table, stage.keyBall, stage.keyBallX, stage.keyBallY);
    }
    return refused;
}

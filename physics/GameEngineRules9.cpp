// 9-ball evaluation: the break and regular shots on the lowest ball.

#include "physics/GameEngine.h"

#include <algorithm>
#include <vector>

namespace
{
bool holds(const std::vector<int>& balls, int ball)
{
    return std::find(balls.begin(), balls.end(), ball) != balls.end();
}
}  // namespace

int GameEngine::checkTurnResult_9Ball()
{
    if (currentPlayer != 0 && currentPlayer != 1)
        return -100;

    int result = 0;
    if (breakShot)
    {
        result = checkBreakShotResult_9Ball();
    }
    else
    {
        result = checkEndFoulResult_9Ball();
        const bool nothingHappened = result == 0 && turnPocketed[currentPlayer].empty();
        if (result == 0 && !nothingHappened)
            result = 1;
        if (!nothingHappened && getAllKillKind9Ball())
        {
            ruleStates[0].onFinalBall = true;
            ruleStates[1].onFinalBall = true;
        }
    }

    procTurnHoleBall();
    return result;
}

int GameEngine::checkBreakShotResult_9Ball()
{
    breakShot = false;
    if (currentPlayer != 0 && currentPlayer != 1)
        return -100;

    PlayerRuleState& rule = ruleStates[currentPlayer];
    std::vector<int> turn;
    for (b2Body* body : turnPocketed[currentPlayer])
        if (const BallData* data = ballDataOf(body))
            turn.push_back(data->index);
    const bool nineIn = holds(turn, 9);
    const bool cueIn = holds(turn, 0);
    const int firstHit = rule.firstHitBall;

    if (firstHit == 0)
        return because(REASON_NO_HIT, -1);
    if (nineIn && cueIn)
    {
        breakShot = true;
        return -3;
    }
    if (nineIn)
    {
        if (firstHit == 1)
            return 10;
        rule.respotNine = true;
        return because(REASON_WRONG_FIRST, -2);
    }
    if (cueIn)
        return because(REASON_CUE_POTTED, -1);
    if (firstHit != 1)
        return because(REASON_WRONG_FIRST, -1);
    return turn.empty() ? 0 : 1;
}

int GameEngine::checkEndFoulResult_9Ball()
{
    if (currentPlayer != 0 && currentPlayer != 1)
        return -100;

    PlayerRuleState& rule = ruleStates[currentPlayer];
    std::vector<int> turn;
    for (b2Body* body : turnPocketed[currentPlayer])
        if (const BallData* data = ballDataOf(body))
            turn.push_back(data->index);
    const bool nineIn = holds(turn, 9);
    const bool cueIn = holds(turn, 0);
    const int firstHit = rule.firstHitBall;
    const int lowest = nineTarget;

    if (firstHit == 0)
        return because(REASON_NO_HIT, -1);
    if (rule.onFinalBall)
    {
        if (nineIn && !cueIn)
            return 10;
        if (nineIn)
        {
            rule.respotNine = true;
            return because(REASON_CUE_POTTED, -2);
        }
        return cueIn ? because(REASON_CUE_POTTED, -1) : 0;
    }
    if (nineIn)
    {
        if (!cueIn && firstHit == lowest)
            return 10;
        rule.respotNine = true;
        return because(cueIn ? REASON_CUE_POTTED : REASON_WRONG_FIRST, -2);
    }
    if (cueIn)
        return because(REASON_CUE_POTTED, -1);
    if (firstHit != lowest)
        return because(REASON_WRONG_FIRST, -1);
    return 0;
}

// 9-ball evaluation: the break and regular shots on the lowest ball.

#include "physics/GameEngine.h"

#include <algorithm>
#include <vector>

namespace {
bool holds(const std::vector<int>& balls, int ball)
{
    return std::find(balls.begin(), balls.end(), ball) != balls.end();
}
} // namespace

int GameEngine::checkTurnResult_9Ball()
{
    if (currentPlayer != 0 && currentPlayer != 1)
        return TURN_NO_GAME;

    int result = TURN_PASSES;
    if (breakShot) {
        result = checkBreakShotResult_9Ball();
    } else {
        result = checkEndFoulResult_9Ball();
        const bool nothingHappened = result == TURN_PASSES && turnPocketed[currentPlayer].empty();
        // Any potted ball earns another turn once the foul check has passed; there are no groups
        // to compare.
        if (result == TURN_PASSES && !nothingHappened)
            result = TURN_AGAIN;
        // Both players shoot at the same balls, so the flag is set for both. Potting the last of
        // balls 1 to 8 turns it on even with a foul, but only after this shot has been judged.
        if (!nothingHappened && getAllKillKind9Ball()) {
            ruleStates[0].onFinalBall = true;
            ruleStates[1].onFinalBall = true;
        }
    }

    procTurnHoleBall();
    return result;
}

int GameEngine::checkBreakShotResult_9Ball()
{
    // Only the rerack below sets this again, so otherwise the next shot is a regular one.
    breakShot = false;
    if (currentPlayer != 0 && currentPlayer != 1)
        return TURN_NO_GAME;

    PlayerRuleState& rule = ruleStates[currentPlayer];
    std::vector<int> turn;
    for (b2Body* body : turnPocketed[currentPlayer])
        if (const BallData* data = ballDataOf(body))
            turn.push_back(data->index);
    const bool nineIn = holds(turn, 9);
    const bool cueIn = holds(turn, 0);
    const int firstHit = rule.firstHitBall;

    if (firstHit == 0)
        return because(REASON_NO_HIT, TURN_FOUL);
    if (nineIn && cueIn) {
        breakShot = true;
        return TURN_RERACK;
    }
    if (nineIn) {
        // With ball 1 hit first, the 9 wins even on the break. With ball 3 hit first, the 9 is
        // marked for respotting and the shot is TURN_FOUL_NINE.
        if (firstHit == 1)
            return TURN_WIN;
        rule.respotNine = true;
        return because(REASON_WRONG_FIRST, TURN_FOUL_NINE);
    }
    if (cueIn)
        return because(REASON_CUE_POTTED, TURN_FOUL);
    if (firstHit != 1)
        return because(REASON_WRONG_FIRST, TURN_FOUL);
    return turn.empty() ? TURN_PASSES : TURN_AGAIN;
}

int GameEngine::checkEndFoulResult_9Ball()
{
    if (currentPlayer != 0 && currentPlayer != 1)
        return TURN_NO_GAME;

    PlayerRuleState& rule = ruleStates[currentPlayer];
    std::vector<int> turn;
    for (b2Body* body : turnPocketed[currentPlayer])
        if (const BallData* data = ballDataOf(body))
            turn.push_back(data->index);
    const bool nineIn = holds(turn, 9);
    const bool cueIn = holds(turn, 0);
    const int firstHit = rule.firstHitBall;
    // The target fixed at the strike: if 2 was the lowest, hitting it first and potting both 2 and
    // 9 wins, although 2 has left the table by now.
    const int lowest = nineTarget;

    if (firstHit == 0)
        return because(REASON_NO_HIT, TURN_FOUL);
    // Only the 9 is left to hit, so the first hit needs no comparison with the target.
    if (rule.onFinalBall) {
        if (nineIn && !cueIn)
            return TURN_WIN;
        if (nineIn) {
            rule.respotNine = true;
            return because(REASON_CUE_POTTED, TURN_FOUL_NINE);
        }
        return cueIn ? because(REASON_CUE_POTTED, TURN_FOUL) : TURN_PASSES;
    }
    if (nineIn) {
        if (!cueIn && firstHit == lowest)
            return TURN_WIN;
        // checkTurnResult has cleared this flag beforehand, so true refers to the shot being
        // judged.
        rule.respotNine = true;
        return because(cueIn ? REASON_CUE_POTTED : REASON_WRONG_FIRST, TURN_FOUL_NINE);
    }
    // A potted cue ball is reported ahead of a wrong first hit.
    if (cueIn)
        return because(REASON_CUE_POTTED, TURN_FOUL);
    if (firstHit != lowest)
        return because(REASON_WRONG_FIRST, TURN_FOUL);
    return TURN_PASSES;
}

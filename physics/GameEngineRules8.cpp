// 8-ball evaluation: the break, regular shots with groups and the called
// pocket, and the quest missions played on the 8-ball table.

#include "physics/GameEngine.h"

#include <algorithm>
#include <vector>

namespace {
bool holds(const std::vector<int>& balls, int ball)
{
    return std::find(balls.begin(), balls.end(), ball) != balls.end();
}
} // namespace

// Quest play and the break have their own checks. Only regular shots assign groups, so balls
// potted on the break leave the table open. For a regular shot the foul check comes first, and the
// group logic then refines a TURN_PASSES from it.
int GameEngine::checkTurnResult_8Ball()
{
    if (currentPlayer != 0 && currentPlayer != 1)
        return TURN_NO_GAME;

    int result = TURN_PASSES;
    if (getGameMode() == 0) {
        result = checkEndFoulResult_8Ball();
    } else if (breakShot) {
        result = checkBreakShotResult_8Ball();
    } else {
        PlayerRuleState& rule = ruleStates[currentPlayer];
        PlayerRuleState& other = ruleStates[1 - currentPlayer];
        const std::vector<b2Body*>& turn = turnPocketed[currentPlayer];
        result = checkEndFoulResult_8Ball();

        // A foul can still sink the last ball of a group, so once groups are known the final-ball
        // flags are updated after every result except a pass with nothing potted.
        bool finalBallUpdate = result != TURN_PASSES && rule.groupAssigned;
        if (result == TURN_PASSES && !turn.empty()) {
            if (!rule.groupAssigned) {
                // Nothing illegal dropped, so the first ball is an object ball of a group.
                const BallData* first = ballDataOf(turn.front());
                const int kind = first != nullptr ? getKind8Ball(first->index) : KIND_NONE;
                rule.groupAssigned = true;
                // The first ball to drop decides for both players: 11 before 2 gives this player
                // stripes and the other solids.
                rule.targetKind = static_cast<TargetBallKind>(kind);
                other.groupAssigned = true;
                other.targetKind = static_cast<TargetBallKind>(getKindBallReverse(rule.targetKind));
                if (GameEngineListener* l = getListener())
                    l->OnTargetBallDetermined(rule.targetKind, other.targetKind);
                result = TURN_AGAIN;
            } else {
                result = TURN_PASSES;
                // One ball of the player's own group is enough to go on: with solids, potting 12
                // and 4 continues, while potting 12 alone passes the turn.
                for (b2Body* body : turn) {
                    const BallData* data = ballDataOf(body);
                    if (data != nullptr && getSameKind8Ball(rule.targetKind, data->index)) {
                        result = TURN_AGAIN;
                        break;
                    }
                }
            }
            finalBallUpdate = true;
        }

        if (finalBallUpdate) {
            // Set after the verdict, so an 8 that drops together with the player's last group ball
            // has been judged as early and loses. Both players are checked because a shot may
            // clear the opponent's group.
            if (getAllKillKind8Ball(rule.targetKind))
                rule.onFinalBall = true;
            if (getAllKillKind8Ball(static_cast<TargetBallKind>(getKindBallReverse(rule.targetKind))))
                other.onFinalBall = true;
        }
    }

    // Comes after the checks, which read turnPocketed and railBalls, and runs for fouls too.
    procTurnHoleBall();
    return result;
}

int GameEngine::checkBreakShotResult_8Ball()
{
    // Cleared first so that the next shot counts as regular; only a rerack sets it again.
    breakShot = false;
    if (currentPlayer != 0 && currentPlayer != 1)
        return TURN_NO_GAME;

    std::vector<int> turn;
    for (b2Body* body : turnPocketed[currentPlayer])
        if (const BallData* data = ballDataOf(body))
            turn.push_back(data->index);

    if (ruleStates[currentPlayer].firstHitBall == 0)
        return because(REASON_NO_HIT, TURN_FOUL);
    // Tested before the cue ball, so potting both leads to a rerack and not to a foul.
    if (holds(turn, 8)) {
        breakShot = true;
        return TURN_RERACK;
    }
    if (holds(turn, 0))
        return because(REASON_CUE_POTTED, TURN_FOUL);
    return turn.empty() ? TURN_PASSES : TURN_AGAIN;
}

int GameEngine::checkEndFoulResult_8Ball()
{
    if (getGameMode() == 0) {
        // Quest play is single-player: player 0's lists throughout.
        std::vector<int> turn;
        for (b2Body* body : turnPocketed[0])
            if (const BallData* data = ballDataOf(body))
                turn.push_back(data->index);
        const size_t n = turn.size();

        switch (getQuestRuleKind()) {
        case 0:
            if (holds(turn, 0))
                return because(REASON_CUE_POTTED, TURN_LOSS);
            return getAllKill() ? TURN_WIN : TURN_PASSES;
        case 1:
            if (holds(turn, 0))
                return because(REASON_CUE_POTTED, TURN_LOSS);
            // The 8 has to drop alone: with 8 and 3 down, n is 2 and the mission is lost.
            if (holds(turn, 8))
                return n == 1 ? TURN_WIN : because(REASON_FORBIDDEN_BALL, TURN_LOSS);
            return n >= 1 ? because(REASON_FORBIDDEN_BALL, TURN_LOSS) : TURN_PASSES;
        case 2: {
            if (holds(turn, 0))
                return because(REASON_CUE_POTTED, TURN_LOSS);
            if (n == 0)
                return TURN_PASSES;
            // Balls must drop in ascending order across shots. If railBalls ends with 3, then 4 is
            // expected: {4, 5} is accepted and leaves 6 expected, while {5, 4} loses at the 5.
            int expected = 1;
            if (!railBalls[0].empty()) {
                const BallData* last = ballDataOf(railBalls[0].back());
                expected = (last != nullptr ? last->index : 0) + 1;
            }
            for (int ball : turn) {
                if (ball != expected)
                    return because(REASON_FORBIDDEN_BALL, TURN_LOSS);
                ++expected;
            }
            return getAllKill() ? TURN_WIN : TURN_PASSES;
        }
        default:
            return TURN_PASSES;
        }
    }

    if (currentPlayer != 0 && currentPlayer != 1)
        return TURN_NO_GAME;
    const PlayerRuleState& rule = ruleStates[currentPlayer];
    const int firstHit = rule.firstHitBall;
    std::vector<int> turn;
    for (b2Body* body : turnPocketed[currentPlayer])
        if (const BallData* data = ballDataOf(body))
            turn.push_back(data->index);
    const bool eightIn = holds(turn, 8);
    const bool cueIn = holds(turn, 0);

    // 0 means no other ball was hit. This reason takes precedence over a potted cue ball.
    if (firstHit == 0)
        return because(REASON_NO_HIT, TURN_FOUL);
    if (rule.onFinalBall) {
        // Hitting another ball first is a foul, but a loss if the 8 drops on the same shot.
        if (rule.groupAssigned && firstHit != 8)
            return because(REASON_WRONG_FIRST, eightIn ? TURN_LOSS : TURN_FOUL);
        if (eightIn) {
            if (cueIn)
                return because(REASON_EIGHT_WITH_CUE, TURN_LOSS);
            // The win needs the 8 in the called pocket, so calledPocket must be set before the
            // evaluation.
            const BallData* eight = getBallData(8);
            if (eight == nullptr || rule.calledPocket != eight->pocket)
                return because(REASON_EIGHT_WRONG_POCKET, TURN_LOSS);
            return TURN_WIN;
        }
        return cueIn ? because(REASON_CUE_POTTED, TURN_FOUL) : TURN_PASSES;
    }
    // Stands before the first-hit tests so that the loss outranks a mere foul.
    if (eightIn)
        return because(REASON_EIGHT_EARLY, TURN_LOSS);
    if (firstHit == 8)
        return because(REASON_WRONG_FIRST, TURN_FOUL);
    // On an open table any first hit but the 8 is allowed.
    if (rule.groupAssigned && !getSameKind8Ball(rule.targetKind, firstHit))
        return because(REASON_WRONG_FIRST, TURN_FOUL);
    if (cueIn)
        return because(REASON_CUE_POTTED, TURN_FOUL);
    return TURN_PASSES;
}

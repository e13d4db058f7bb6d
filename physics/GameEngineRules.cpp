// Turn evaluation entry point, the 8-ball group helpers and target selection.

#include "physics/GameEngine.h"

#include <box2d/b2_body.h>

namespace {
bool validPlayer(int32_t player)
{
    return player == 0 || player == 1;
}
} // namespace

// Run it once per shot: judging a break normally clears breakShot, so a second call would judge
// the same shot by the regular rules. The resets below keep an earlier turn's reason and respot
// request out of this verdict.
int GameEngine::checkTurnResult()
{
    // The rule records are indexed by the current player; a value the match
    // manager never writes must not reach them.
    if (!validPlayer(currentPlayer))
        return TURN_NO_GAME;
    ruleStates[currentPlayer].respotNine = false;
    lastReason = REASON_NONE;
    if (gameKind == 0)
        return checkTurnResult_8Ball();
    if (gameKind == 1)
        return checkTurnResult_9Ball();
    return TURN_NO_GAME;
}

int GameEngine::getKind8Ball(int ball) const
{
    if (ball >= 1 && ball <= 7)
        return KIND_SOLID;
    if (ball >= 9 && ball <= 15)
        return KIND_STRIPE;
    return KIND_NONE;
}

int GameEngine::getKindBallReverse(TargetBallKind kind) const
{
    if (kind == KIND_SOLID)
        return KIND_STRIPE;
    if (kind == KIND_STRIPE)
        return KIND_SOLID;
    return KIND_NONE;
}

// Without the KIND_NONE test the 8 or the cue ball would match a player whose group is still open.
bool GameEngine::getSameKind8Ball(TargetBallKind kind, int ball) const
{
    const int ballKind = getKind8Ball(ball);
    if (ballKind == KIND_NONE || kind == KIND_NONE)
        return false;
    return ballKind == kind;
}

// True when no ball of the group is left. KIND_NONE also yields true, as each ball from 1 to 15
// except the 8 has a group, so the answer means something only for an assigned group.
bool GameEngine::getAllKillKind8Ball(TargetBallKind kind) const
{
    for (const auto& [index, body] : ballBodies) {
        if (index == 0 || index == 8)
            continue;
        const BallData* data = ballDataOf(body);
        if (data != nullptr && data->onTable && getKind8Ball(index) == kind)
            return false;
    }
    return true;
}

// True when at most the 9 and the cue ball remain, which puts both players on the final ball.
bool GameEngine::getAllKillKind9Ball() const
{
    for (const auto& [index, body] : ballBodies) {
        if (index == 0 || index == 9)
            continue;
        const BallData* data = ballDataOf(body);
        if (data != nullptr && data->onTable)
            return false;
    }
    return true;
}

bool GameEngine::getAllKill() const
{
    for (const auto& [index, body] : ballBodies) {
        if (index == 0)
            continue;
        const BallData* data = ballDataOf(body);
        if (data != nullptr && data->onTable)
            return false;
    }
    return true;
}

bool GameEngine::getAllBallDie() const
{
    return getAllKill();
}

int GameEngine::getTargetBall() const
{
    // Lowest-numbered object ball on the table; 0 when none is left.
    auto lowest = [this]() {
        // Relies on ballBodies being walked in ascending order, as does the tie rule below.
        for (const auto& [index, body] : ballBodies) {
            const BallData* data = ballDataOf(body);
            if (index != 0 && data != nullptr && data->onTable)
                return index;
        }
        return 0;
    };
    // Nearest ball to the cue ball that passes `accept`; ties go to the lower number.
    auto nearest = [this](auto accept) {
        const b2Body* cue = getBallBody(0);
        if (cue == nullptr)
            return 0;
        const b2Vec2 from = cue->GetPosition();
        float best = 100000.0f;
        int found = 0;
        for (const auto& [index, body] : ballBodies) {
            const BallData* data = ballDataOf(body);
            // accept has to turn away ball 0, since the cue ball lies at distance 0 from itself
            // and would win. The group filter does so because getKind8Ball(0) is KIND_NONE.
            if (data == nullptr || !data->onTable || !accept(index))
                continue;
            const float distance = b2Distance(from, body->GetPosition());
            if (distance < best) {
                best = distance;
                found = index;
            }
        }
        return found;
    };

    if (gameKind == 1)
        return lowest();
    if (gameKind != 0)
        return 0;

    // Mode 0 is quest play, where the mission decides: kind 0 allows any object ball, kind 1 wants
    // the 8, kind 2 goes in ascending order.
    if (getGameMode() == 0) {
        switch (getQuestRuleKind()) {
        case 0:
            return nearest([](int index) { return index != 0; });
        case 1:
            return 8;
        case 2:
            return lowest();
        default:
            return 0;
        }
    }

    if (!validPlayer(currentPlayer))
        return 0;
    const PlayerRuleState& rule = ruleStates[currentPlayer];
    if (rule.groupAssigned) {
        if (rule.onFinalBall)
            return 8;
        return nearest([this, &rule](int index) { return getSameKind8Ball(rule.targetKind, index); });
    }
    // While the table is open the 8 is left out, as hitting it first is a foul.
    return nearest([](int index) { return index != 0 && index != 8; });
}

// The lowest ball when the shot was struck, not now: if ball 1 drops during the shot this stays 1,
// while getTargetBall can already give 2.
int GameEngine::getTargetBall_9Ball() const
{
    return nineTarget;
}

bool GameEngine::isTargetBall_8Ball(int ball) const
{
    if (!validPlayer(currentPlayer) || ball == 0)
        return false;
    const PlayerRuleState& rule = ruleStates[currentPlayer];
    // Until the groups are assigned no ball counts as a target.
    if (!rule.groupAssigned)
        return false;
    if (rule.onFinalBall)
        return ball == 8;
    const BallData* data = getBallData(ball);
    return data != nullptr && data->onTable && getSameKind8Ball(rule.targetKind, ball);
}

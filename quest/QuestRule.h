// The quest shot rule: what a finished shot means for the stage, from the
// table's rule result (physics' checkTurnResult), the shots the stage has
// left after it and whether a ball fell into a covered pocket. One rule for
// the game, the stage tools and the solver.
#pragma once

#include "physics/TurnResult.h"

enum QuestShotOutcome : int
{
    QUEST_SHOT_GOES_ON = 0,         // the stage goes on with the next shot
    QUEST_STAGE_CLEARED = TURN_WIN, // the rule result for a win
    QUEST_STAGE_FAILED = TURN_LOSS, // the rule result for a loss
};

// A covered pocket fails the stage whatever else happened; a win clears it;
// otherwise a stage whose shots are used up, or a lost rule result, fails it.
inline QuestShotOutcome questShotOutcome(int ruleResult, int shotsLeft, bool wrongPocket)
{
    if (wrongPocket)
        return QUEST_STAGE_FAILED;
    if (ruleResult == QUEST_STAGE_CLEARED)
        return QUEST_STAGE_CLEARED;
    if (shotsLeft <= 0 || ruleResult == QUEST_STAGE_FAILED)
        return QUEST_STAGE_FAILED;
    return QUEST_SHOT_GOES_ON;
}

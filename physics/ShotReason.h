// Why the last evaluated shot was a foul or ended the game; set by the rule
// evaluation beside its result code, for the messages only.
#pragma once

enum ShotReason : int
{
    REASON_NONE = 0,
    REASON_NO_HIT,             // the cue ball touched no ball
    REASON_WRONG_FIRST,        // the first ball touched was not one the player may hit
    REASON_CUE_POTTED,         // the cue ball fell
    REASON_EIGHT_EARLY,        // the 8 fell before the player's group was cleared
    REASON_EIGHT_WRONG_POCKET, // the 8 fell in another pocket than the called one
    REASON_EIGHT_WITH_CUE,     // the 8 fell together with the cue ball
    REASON_FORBIDDEN_BALL,     // quest: a ball the mission forbids fell
};

#pragma once

#include "physics/TargetBallKind.h"

#include <cstdint>

// Rule record of one player, read and written by the turn evaluation.
struct PlayerRuleState
{
    bool respotNine = false;    // put the 9 back when the captured balls are processed
    bool groupAssigned = false; // 8-ball: the group has been decided
    bool onFinalBall = false;   // on the 8 (8-ball) or the 9 (9-ball)
    TargetBallKind targetKind = KIND_NONE;
    int32_t firstHitBall = 0;  // first object ball touched by the shot; 0 = none
    int32_t calledPocket = -1; // 8-ball: pocket called for the 8; -1 = none

    void reset() { *this = PlayerRuleState(); }
};

// The string key that tells the player why a shot was a foul or ended the
// game; the scene looks it up in its string table.
#pragma once

#include "physics/ShotReason.h"

#include <string>

inline std::string shotWhyKey(ShotReason reason)
{
    switch (reason) {
    case REASON_NO_HIT:
        return "why_nohit";
    case REASON_WRONG_FIRST:
        return "why_wrongfirst";
    case REASON_CUE_POTTED:
        return "why_cuepotted";
    case REASON_EIGHT_EARLY:
        return "why_eightearly";
    case REASON_EIGHT_WRONG_POCKET:
        return "why_eightpocket";
    case REASON_EIGHT_WITH_CUE:
        return "why_eightcue";
    case REASON_FORBIDDEN_BALL:
        return "why_forbidden";
    case REASON_NONE:
        break;
    }
    return "";
}

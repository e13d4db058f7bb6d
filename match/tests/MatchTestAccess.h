// For tests that start from a given match state when the way there is not
// what they check: the state is put in place as the manager would enter it.
#pragma once

#include "match/GameManager.h"

class MatchTestAccess
{
public:
    static void enterState(GameManager& manager, int32_t state) { manager.enterState(state); }
};

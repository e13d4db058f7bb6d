#pragma once

#include <cstdint>

// The part of a quest block's record that the engine reads and writes when
// a ball leaves the obstacle. Owned by the quest code; the engine keeps a
// non-owning pointer per obstacle body (GameEngine::setPenaltyBlock).
struct PenaltyBlock
{
    int32_t hitsLeft = 0;
    bool standing = true;
    bool unbreakable = false;
};

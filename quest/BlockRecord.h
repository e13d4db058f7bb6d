#pragma once

#include "physics/PenaltyBlock.h"

#include <cstdint>

// The record behind one quest block: what the engine counts down when a ball
// leaves the block (hitsLeft, standing, unbreakable, from PenaltyBlock) and
// the block's shape. The block's picture carries it as user data; whoever
// creates the block deletes it when the engine destroys the body.
struct BlockRecord : PenaltyBlock
{
    static constexpr int32_t SHAPE_CIRCLE = 0;
    static constexpr int32_t SHAPE_SQUARE = 1;

    int32_t shape = SHAPE_SQUARE;
    int32_t reserved = 0;
};

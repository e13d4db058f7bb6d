#pragma once

#include <cstdint>

// 8-ball group of a player: solids are balls 1-7, stripes 9-15.
enum TargetBallKind : int32_t
{
    KIND_NONE = -1,
    KIND_SOLID = 0,
    KIND_STRIPE = 1,
};
